/*
 * Sends pointer clicks and clicks from code through the same check before onClick runs.
 */
#include "platform/ui/Button.hpp"

namespace tessaro {

void Button::OnPointerClick(const PointerEventData&) {
    Press();
}

void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Invoke();
}

void Button::OnCloned(const CloneMap& map) {
    Selectable::OnCloned(map);
    onClick.Remap(map);
}

}  // namespace tessaro
