#pragma once
// Slider: a value between minValue and maxValue chosen by pressing or dragging along the slider's
// rectangle (left to right, or bottom to top). fillRect's anchorMax and handleRect's anchors
// follow the normalised value along the slider's axis.
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Selectable.hpp"
#include "platform/ui/UiEvent.hpp"

namespace tessaro {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Cloneable<Slider, Selectable> {
  public:
    float minValue = 0.f;
    float maxValue = 1.f;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    UiEvent<float> onValueChanged;

    float value() const { return value_; }
    // Clamps (and rounds with wholeNumbers); runs onValueChanged when the value changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    void OnPointerDown(const PointerEventData&) override;
    void OnPointerDrag(const PointerEventData&) override;

  protected:
    void OnCloned(const CloneMap& map) override;
    void OnEnable() override;

  private:
    float Clamped(float v) const;
    void UpdateVisuals();
    void SetFromPointer(Vec2 screenPoint);
    void Set(float v, bool notify);
    float value_ = 0.f;
};

}  // namespace tessaro
