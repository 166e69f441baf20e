/*
 * Resolves anchors, pivot and offset against a parent rectangle, and finds the canvas to ask for
 * the screen rectangle.
 */
#include "platform/ui/RectTransform.hpp"

#include "platform/SceneObject.hpp"
#include "platform/ui/Canvas.hpp"

namespace tessaro {

void RectTransform::Stretch(float inset) {
    anchorMin = {0.f, 0.f};
    anchorMax = {1.f, 1.f};
    anchoredPosition = {0.f, 0.f};
    sizeDelta = {-2.f * inset, -2.f * inset};
}

Vec2 RectTransform::SizeIn(Vec2 parentSize) const {
    // With anchors 0 and 1, a parent 200 wide and a sizeDelta of -20, the width is 180.
    return (anchorMax - anchorMin) * parentSize + sizeDelta;
}

RectF RectTransform::RectIn(const RectF& parentRect) const {
    Vec2 parentMin{parentRect.x, parentRect.y};
    Vec2 parentSize{parentRect.width, parentRect.height};
    Vec2 anchorLow = parentMin + anchorMin * parentSize;
    Vec2 anchorHigh = parentMin + anchorMax * parentSize;
    Vec2 size = SizeIn(parentSize);
    // The pivot sits at the anchors' rectangle taken at the pivot's proportions, plus the offset.
    Vec2 pivotPoint = anchorLow + (anchorHigh - anchorLow) * pivot + anchoredPosition;
    // For a parent at 0 and 200 wide, both anchors 0.5, offset 10 and size 50, the pivot point is
    // 110: pivot 0 puts the left edge at 110, pivot 1 at 60.
    Vec2 low = pivotPoint - pivot * size;
    return {low.x, low.y, size.x, size.y};
}

Canvas* RectTransform::canvas() const {
    // Starts at this object, so a Canvas on the element itself is found before one further up.
    for (Transform* t = &transform(); t; t = t->parent())
        if (Canvas* c = t->sceneObject().GetComponent<Canvas>()) return c;
    return nullptr;
}

RectF RectTransform::screenRect() const {
    Canvas* c = canvas();
    return c ? c->ScreenRectOf(sceneObject()) : RectF{};
}

}  // namespace tessaro
