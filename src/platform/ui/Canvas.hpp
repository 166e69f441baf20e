#pragma once
// Canvas: the root of a UI. Its children are laid out in reference units (RectTransform) on a
// surface that covers the screen, scaled so that a layout made for `referenceResolution` fits any
// screen: portrait or landscape phones and resizable windows (the scale follows the screen every
// frame). It is a screen layer of the world: drawn after the world, in sortingOrder, and the
// topmost canvas under the pointer takes it, so the world sees the pointer as over the UI.
//
// Scale modes:
//   ConstantPixelSize   one unit is `scaleFactor` pixels.
//   ScaleWithScreenSize by screenMatchMode:
//     Expand            the whole reference area fits on screen (the smaller of width and height
//                       ratios); the surface grows beyond it along the other axis.
//     Shrink            the reference area covers the screen (the larger ratio).
//     MatchWidthOrHeight  a blend of the two ratios in log space by matchWidthOrHeight
//                       (0 follows the width, 1 the height).
#include <vector>

#include "platform/Component.hpp"
#include "platform/Math.hpp"
#include "platform/Ref.hpp"
#include "platform/World.hpp"
#include "platform/ui/PointerEvents.hpp"

namespace tessaro {

class Graphic;
class RectTransform;
class FontRenderer;

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };
enum class ScreenMatchMode { Expand, Shrink, MatchWidthOrHeight };

class Canvas : public Cloneable<Canvas>, public ScreenLayer {
  public:
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1280.f, 720.f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::Expand;
    float matchWidthOrHeight = 0.5f;
    float scaleFactor = 1.f;  // ConstantPixelSize only
    int sortingOrder = 0;

    Canvas() = default;
    Canvas(const Canvas& other);
    ~Canvas() override;

    // Pixels per reference unit for the current screen.
    float ScaleFactor() const;
    // The canvas surface in reference units (origin bottom-left, covers the screen).
    Vec2 size() const;
    Vec2 ScreenToCanvas(Vec2 screenPoint) const { return screenPoint / ScaleFactor(); }

    // Screen rectangle (pixels) of an object under this canvas, and its pixels per unit.
    // An object outside this canvas gives an empty rectangle.
    RectF ScreenRectOf(const SceneObject& object) const;
    RectF ScreenRectOf(const SceneObject& object, float& pixelsPerUnit) const;

    // The topmost raycast-target graphic at a screen point, or nullptr.
    Graphic* Raycast(Vec2 screenPoint) const;
    // The widget (pointer handler) that has the pointer now, if any.
    Component* hovered() const { return hovered_.get(); }

    // ScreenLayer.
    int ScreenOrder() const override { return sortingOrder; }
    void ProcessPointer(Input& input, bool& pointerTaken) override;
    void DrawScreen(DrawList& out) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    struct Placement {
        Vec2 scale{1.f};   // unit → pixel scale of this element's frame
        Vec2 offset{0.f};  // pixel position of the frame's origin
        Vec2 Apply(Vec2 p) const { return p * scale + offset; }
        // The element `o` laid out in its parent's rectangle `parentRect` (reference units) placed
        // by this placement: `rect` becomes the element's rectangle, and its own placement is
        // returned (the element's scale applies about its pivot).
        Placement Child(const SceneObject& o, const RectF& parentRect, RectF& rect) const;
    };
    struct Visit {
        SceneObject* object = nullptr;
        RectF rect;  // pixels
        float pixelsPerUnit = 1.f;
        float alpha = 1.f;
        bool raycastable = true;
    };
    // Lays out the tree in draw order (parents before children, siblings in order).
    void Collect(std::vector<Visit>& out) const;
    void CollectChildren(SceneObject& object, const RectF& unitRect, const Placement& placement, float alpha,
                         bool raycastable, std::vector<Visit>& out) const;
    Component* HandlerFor(Graphic* hit) const;

    Ref<Component> hovered_;
    Ref<Component> pressed_;
    Vec2 pressPosition_{0.f};
    Vec2 lastPointer_{0.f};
    bool registered_ = false;
};

}  // namespace tessaro
