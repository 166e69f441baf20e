#pragma once
// Toggle: an on/off switch. A click flips it; `graphic` (the check mark) is shown while it is on.
// onValueChanged runs with the new state whenever SetIsOn changes it (clicks included).
#include "platform/ui/Selectable.hpp"
#include "platform/ui/UiEvent.hpp"

namespace tessaro {

class Toggle : public Cloneable<Toggle, Selectable> {
  public:
    Ref<Graphic> graphic;
    UiEvent<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);
    // Changes the state and its look without running onValueChanged.
    void SetIsOnWithoutNotify(bool on);

    void OnPointerClick(const PointerEventData&) override;

  protected:
    void OnCloned(const CloneMap& map) override;
    void OnEnable() override;

  private:
    void ShowGraphic();
    bool isOn_ = true;
};

}  // namespace tessaro
