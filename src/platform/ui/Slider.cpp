/*
 * Keeps a number within its limits and ties it to the pointer and to the anchors of the fill and
 * the handle. A pointer position becomes a fraction of the slider's screen rectangle and then a
 * value. Set stores it, moves the visuals and runs the listeners in that order, so a listener
 * already reads the new value.
 */
#include "platform/ui/Slider.hpp"

#include <algorithm>
#include <cmath>

#include "platform/SceneObject.hpp"

namespace tessaro {

float Slider::Clamped(float v) const {
    // The limits may be given in either order, while std::clamp needs the lower one first. NaN and
    // infinities become the lower limit.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

float Slider::normalizedValue() const {
    // Equal limits would otherwise divide by zero.
    if (maxValue == minValue) return 0.f;
    return Clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float t) {
    SetValue(minValue + (maxValue - minValue) * Clamp01(t));
}

void Slider::SetValue(float v) {
    Set(v, true);
}
void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

void Slider::Set(float v, bool notify) {
    v = Clamped(v);
    bool changed = v != value_;
    value_ = v;
    // Runs even for an unchanged value, as the limits or the direction may have changed since.
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(v);
}

void Slider::UpdateVisuals() {
    float t = normalizedValue();
    bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    int axis = vertical ? 1 : 0;
    if (RectTransform* fill = fillRect.get()) {
        // A reversed fill grows from the far end: at t 0.25 its anchors are 0.75 and 1. The
        // anchors of the other axis are left alone.
        fill->anchorMin[axis] = reversed ? 1.f - t : 0.f;
        fill->anchorMax[axis] = reversed ? 1.f : t;
    }
    if (RectTransform* handle = handleRect.get()) {
        float at = reversed ? 1.f - t : t;
        handle->anchorMin[axis] = handle->anchorMax[axis] = at;
    }
}

void Slider::SetFromPointer(Vec2 screenPoint) {
    const RectTransform* rt = sceneObject().GetComponent<RectTransform>();
    if (!rt) return;
    RectF r = rt->screenRect();
    bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    float length = vertical ? r.height : r.width;
    // Without a canvas the rectangle is empty, and the value stays as it is.
    if (length <= 0.f) return;
    // With x 100, width 200 and the pointer at 150, t is 0.25; RightToLeft turns that into 0.75.
    float t = vertical ? (screenPoint.y - r.y) / length : (screenPoint.x - r.x) / length;
    t = Clamp01(t);
    SetNormalizedValue(reversed ? 1.f - t : t);
}

void Slider::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (isActiveAndEnabled() && IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnPointerDrag(const PointerEventData& e) {
    if (isActiveAndEnabled() && IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    // The limits are plain fields that may have changed since the value was set; this fits the
    // value to them without running onValueChanged.
    value_ = Clamped(value_);
    UpdateVisuals();
}

void Slider::OnCloned(const CloneMap& map) {
    Selectable::OnCloned(map);
    Remap(fillRect, map);
    Remap(handleRect, map);
    onValueChanged.Remap(map);
}

}  // namespace tessaro
