#pragma once
// Graphic: a UI element that draws into its RectTransform's rectangle (Image, Label). The
// element's final colour is `color` × the tint its Selectable sets × the alpha of its CanvasGroups.
// A graphic with raycastTarget takes the pointer: clicks go to the topmost such graphic and from
// there to the nearest pointer handler among its parents (a button under a label still clicks).
#include "platform/Component.hpp"
#include "platform/DrawList.hpp"
#include "platform/Math.hpp"

namespace tessaro {

class RectTransform;
class FontRenderer;

// What a graphic needs to draw itself.
struct UiDrawContext {
    RectF rect;               // screen pixels, bottom-left origin
    float pixelsPerUnit = 1;  // screen pixels per reference unit at this element (canvas and element scale)
    ColorRGBA multiply = ColorRGBA::White();  // tints and group alphas above the graphic's own colour
    FontRenderer* fonts = nullptr;
};

class Graphic : public Component {
  public:
    ColorRGBA color = ColorRGBA::White();
    bool raycastTarget = true;

    // Set by a Selectable's colour transition (hover, pressed, disabled); white otherwise.
    ColorRGBA stateTint = ColorRGBA::White();

    virtual void DrawGraphic(DrawList& out, const UiDrawContext& context) = 0;
    // Whether the pointer at `screenPoint` hits this graphic (default: inside its rectangle).
    virtual bool HitTest(Vec2 screenPoint, const RectF& screenRect) const {
        return screenRect.Contains(screenPoint);
    }

    RectTransform* rectTransform() const;

  protected:
    Graphic() = default;
    Graphic(const Graphic& other) = default;
};

// Multiplies the alpha of every graphic below it, and can make its subtree ignore the pointer
// (blocksRaycasts false) or its widgets inert (interactable false).
class CanvasGroup : public Cloneable<CanvasGroup> {
  public:
    float alpha = 1.f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

}  // namespace tessaro
