#pragma once
// Selectable: the common part of the widgets the player presses (Button, Toggle, Slider): whether
// it is interactable and how it looks when normal, hovered, pressed or disabled. The look is a
// colour tint of targetGraphic and, where set, a sprite swap when targetGraphic is an Image.
// A widget is inert when it is not interactable, or a CanvasGroup above it is not.
#include <memory>

#include "platform/Component.hpp"
#include "platform/Drawable.hpp"
#include "platform/Ref.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/PointerEvents.hpp"

namespace tessaro {

enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

struct ColorBlock {
    ColorRGBA normalColor = ColorRGBA::White();
    ColorRGBA highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1.f};
    ColorRGBA pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1.f};
    ColorRGBA disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
};

struct SpriteState {
    std::shared_ptr<Sprite> highlightedSprite;
    std::shared_ptr<Sprite> pressedSprite;
    std::shared_ptr<Sprite> disabledSprite;
};

class Selectable : public Component, public PointerHandler {
  public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;  // none: the first Graphic on this object (found when first needed)
    ColorBlock colors;
    SpriteState spriteState;

    // Interactable here and in every CanvasGroup above.
    bool IsInteractable() const;
    SelectionState currentSelectionState() const;
    bool isPointerInside() const { return pointerInside_; }
    bool isPointerDown() const { return pointerDown_; }

    void OnPointerEnter(const PointerEventData&) override;
    void OnPointerExit(const PointerEventData&) override;
    void OnPointerDown(const PointerEventData&) override;
    void OnPointerUp(const PointerEventData&) override;

  protected:
    Selectable() = default;
    Selectable(const Selectable& other);
    void OnCloned(const CloneMap& map) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    // Applies the look of the current state to targetGraphic.
    void ApplyLook();

  private:
    bool pointerInside_ = false;
    bool pointerDown_ = false;
    std::shared_ptr<Sprite> normalSprite_;  // the target image's own sprite while swapped
    bool swapped_ = false;
};

}  // namespace tessaro
