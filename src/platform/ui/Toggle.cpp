/*
 * Keeps the state, the graphic and the listeners in step, updating them in that order.
 */
#include "platform/ui/Toggle.hpp"

namespace tessaro {

void Toggle::SetIsOn(bool on) {
    // Setting the current state again runs no listeners, so a listener that repeats the value
    // starts no loop.
    if (on == isOn_) return;
    SetIsOnWithoutNotify(on);
    onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    ShowGraphic();
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

void Toggle::ShowGraphic() {
    if (Graphic* g = graphic.get()) g->SetEnabled(isOn_);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    ShowGraphic();
}

void Toggle::OnCloned(const CloneMap& map) {
    Selectable::OnCloned(map);
    Remap(graphic, map);
    onValueChanged.Remap(map);
}

}  // namespace tessaro
