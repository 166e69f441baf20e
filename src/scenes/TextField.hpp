#pragma once
// TextField: a one-line text the player types into: a click or tap gives it the keyboard, typed
// text is added at the end, Backspace removes the last character, Return runs onSubmit. A file
// dropped onto the window while the field is shown fills it with the file's path.
#include <string>

#include "platform/ui/Label.hpp"
#include "platform/ui/PointerEvents.hpp"
#include "platform/ui/Selectable.hpp"
#include "platform/ui/UiEvent.hpp"

namespace tessaro::scenes {

class TextField : public Cloneable<TextField, Selectable> {
  public:
    Ref<Label> label;
    std::string text;
    std::string placeholder;
    size_t maxLength = 2048;
    UiEvent<> onSubmit;

    bool focused() const { return focused_; }
    void SetText(std::string value);
    void OnPointerClick(const PointerEventData&) override;

  protected:
    void Update() override;

  private:
    void Refresh();
    bool focused_ = false;
    float caretTime_ = 0.f;
};

}  // namespace tessaro::scenes
