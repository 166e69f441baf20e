/*
 * Turns pointer events and interactability into one selection state and puts that state's look on
 * the target graphic. The pointer handlers set a flag and call ApplyLook, which derives the state
 * afresh and writes the tint and, for an Image, the sprite. LateUpdate repeats this, so changes to
 * the public fields or to a CanvasGroup above show without any call.
 */
#include "platform/ui/Selectable.hpp"

#include "platform/SceneObject.hpp"
#include "platform/ui/CloneRemap.hpp"
#include "platform/ui/Image.hpp"

namespace tessaro {

// The pointer flags are left out, so a copy made during a press starts neither hovered nor
// pressed.
Selectable::Selectable(const Selectable& other)
    : Component(other),
      PointerHandler(other),
      interactable(other.interactable),
      targetGraphic(other.targetGraphic),
      colors(other.colors),
      spriteState(other.spriteState) {}

void Selectable::OnCloned(const CloneMap& map) {
    Remap(targetGraphic, map);
}

bool Selectable::IsInteractable() const {
    if (!interactable) return false;
    for (const Transform* t = &transform(); t; t = t->parent())
        for (const CanvasGroup* g : t->sceneObject().GetComponents<CanvasGroup>())
            if (g->enabled() && !g->interactable) return false;
    return true;
}

SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    // Pressed needs both flags: dragging off the widget shows Normal, and coming back with the
    // button still down shows Pressed again.
    if (pointerDown_ && pointerInside_) return SelectionState::Pressed;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = Ref<Graphic>(sceneObject().GetComponent<Graphic>());
}

void Selectable::OnEnable() {
    ApplyLook();
}

void Selectable::OnDisable() {
    // Cleared before ApplyLook, so the target is left with its normal or disabled look and no old
    // press shows when the widget is enabled again.
    pointerInside_ = pointerDown_ = false;
    ApplyLook();
}

void Selectable::LateUpdate() {
    ApplyLook();
}

void Selectable::OnPointerEnter(const PointerEventData&) {
    pointerInside_ = true;
    ApplyLook();
}

void Selectable::OnPointerExit(const PointerEventData&) {
    pointerInside_ = false;
    ApplyLook();
}

void Selectable::OnPointerDown(const PointerEventData&) {
    pointerDown_ = true;
    ApplyLook();
}

void Selectable::OnPointerUp(const PointerEventData&) {
    pointerDown_ = false;
    ApplyLook();
}

void Selectable::ApplyLook() {
    Graphic* g = targetGraphic.get();
    if (!g) return;
    SelectionState state = currentSelectionState();
    switch (state) {
        case SelectionState::Normal:
            g->stateTint = colors.normalColor;
            break;
        case SelectionState::Highlighted:
            g->stateTint = colors.highlightedColor;
            break;
        case SelectionState::Pressed:
            g->stateTint = colors.pressedColor;
            break;
        case SelectionState::Disabled:
            g->stateTint = colors.disabledColor;
            break;
    }
    auto* image = dynamic_cast<Image*>(g);
    if (!image) return;
    std::shared_ptr<Sprite> wanted;
    if (state == SelectionState::Highlighted) wanted = spriteState.highlightedSprite;
    if (state == SelectionState::Pressed) wanted = spriteState.pressedSprite;
    if (state == SelectionState::Disabled) wanted = spriteState.disabledSprite;
    if (wanted) {
        // Only the first swap saves the sprite; going from Highlighted to Pressed would otherwise
        // store the highlighted sprite as the normal one.
        if (!swapped_) {
            normalSprite_ = image->sprite;
            swapped_ = true;
        }
        image->sprite = wanted;
    } else if (swapped_) {
        // Also reached when the new state has no sprite of its own; the image's saved one is shown
        // then.
        image->sprite = normalSprite_;
        normalSprite_.reset();
        swapped_ = false;
    }
}

}  // namespace tessaro
