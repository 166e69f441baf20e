#pragma once
// TextField: a one-line text the player types into: a click or tap gives it the keyboard, typed
// text is added at the end, Backspace removes the last character, Return runs onSubmit. A file
// dropped onto the window while the field is shown fills it with the file's path.
//
// The field holds up to maxLength bytes, more than any file path or web address the game opens.
// Text beyond that is not taken silently: the field keeps its start (whole characters), wasCut()
// is true until the text is replaced or emptied, and `notice`, when set, says so.
#include <string>

#include "platform/ui/Label.hpp"
#include "platform/ui/PointerEvents.hpp"
#include "platform/ui/Selectable.hpp"
#include "platform/ui/UiEvent.hpp"

namespace tessaro::scenes {

class TextField : public Cloneable<TextField, Selectable> {
  public:
    Ref<Label> label;
    Ref<Label> notice;
    std::string text;
    std::string placeholder;
    size_t maxLength = 32 * 1024;
    UiEvent<> onSubmit;

    bool focused() const { return focused_; }
    bool wasCut() const { return cut_; }
    // The notice's text when something was cut.
    std::string CutMessage() const;
    void SetText(std::string value);
    void OnPointerClick(const PointerEventData&) override;

  protected:
    void Update() override;
    // The caret blinks twice a second while the field has the keyboard.
    void AddFrameDue(FrameDue& due) const override;

  private:
    void Append(std::string_view more);
    void Refresh();
    bool focused_ = false;
    bool cut_ = false;
    float caretTime_ = 0.f;
};

}  // namespace tessaro::scenes
