#pragma once
// RectTransform: where a UI element sits inside its parent's rectangle, in the canvas's reference
// units (see Canvas). Anchors are normalised points of the parent's rectangle: equal anchors pin
// the element to one point, different anchors stretch it with the parent. The pivot is the
// element's own normalised reference point; anchoredPosition is the pivot's offset from the
// anchor point (the anchors' rectangle at the pivot's proportions), and sizeDelta is the size
// (for stretched axes: the size beyond the anchors' span).
//
// The object's Transform contributes only its local scale (x, y), applied about the pivot to the
// element and its children (animations use it). Its position and rotation are not used by the UI,
// so an element re-parented under another canvas keeps its own layout values.
#include "platform/Component.hpp"
#include "platform/Math.hpp"

namespace tessaro {

class Canvas;

class RectTransform : public Cloneable<RectTransform> {
  public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.f, 0.f};
    Vec2 sizeDelta{100.f, 100.f};

    // Pins the element to one normalised point of its parent (anchorMin = anchorMax = point).
    void SetAnchor(Vec2 point) { anchorMin = anchorMax = point; }
    // Fills the parent, inset by `inset` units on every side.
    void Stretch(float inset = 0.f);
    // Width and height in reference units (before scale) for a parent rectangle of `parentSize`.
    Vec2 SizeIn(Vec2 parentSize) const;
    // The element's rectangle relative to the parent's rectangle origin (bottom-left), in units.
    RectF RectIn(const RectF& parentRect) const;

    // The element's rectangle in screen pixels on its canvas (empty without one).
    RectF screenRect() const;
    // The canvas this element is drawn by (the nearest Canvas among its parents), or nullptr.
    Canvas* canvas() const;
};

}  // namespace tessaro
