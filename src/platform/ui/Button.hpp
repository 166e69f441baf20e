#pragma once
// Button: runs onClick when the player clicks or taps it (press and release over it) while it is
// interactable.
#include "platform/ui/Selectable.hpp"
#include "platform/ui/UiEvent.hpp"

namespace tessaro {

class Button : public Cloneable<Button, Selectable> {
  public:
    UiEvent<> onClick;

    void OnPointerClick(const PointerEventData&) override;
    // Clicks the button from code, as a press would (only while interactable).
    void Press();

  protected:
    void OnCloned(const CloneMap& map) override;
};

}  // namespace tessaro
