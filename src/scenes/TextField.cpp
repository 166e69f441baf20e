#include "scenes/TextField.hpp"

#include "platform/World.hpp"

namespace tessaro::scenes {

namespace {
// Removes the last UTF-8 character.
void PopCharacter(std::string& s) {
    while (!s.empty()) {
        unsigned char c = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((c & 0xC0) != 0x80) break;  // stop after the first byte of a character
    }
}
}  // namespace

void TextField::SetText(std::string value) {
    if (value.size() > maxLength) value.resize(maxLength);
    text = std::move(value);
    Refresh();
}

void TextField::OnPointerClick(const PointerEventData&) {
    if (!IsInteractable()) return;
    focused_ = true;
    caretTime_ = 0.f;
    Refresh();
}

void TextField::Update() {
    Input& in = world().input;
    for (const std::string& path : in.droppedFiles()) SetText(path);
    // A press elsewhere takes the keyboard away.
    if (in.GetMouseButtonDown(0) && !isPointerInside()) focused_ = false;
    if (focused_) {
        bool changed = false;
        for (char ch : in.textInput()) {
            if (static_cast<unsigned char>(ch) < 0x20) continue;
            if (text.size() < maxLength) {
                text.push_back(ch);
                changed = true;
            }
        }
        if (in.GetKeyDown(Key::Backspace) && !text.empty()) {
            PopCharacter(text);
            changed = true;
        }
        if (in.GetKeyDown(Key::Return)) {
            focused_ = false;
            onSubmit.Invoke();
        }
        caretTime_ += world().time.unscaledDeltaTime();
        (void)changed;
    }
    Refresh();
}

void TextField::Refresh() {
    Label* l = label.get();
    if (!l) return;
    std::string shown = text.empty() && !focused_ ? placeholder : text;
    if (focused_ && static_cast<int>(caretTime_ * 2.f) % 2 == 0) shown += "|";
    // Long paths show their end, where the file name is.
    constexpr size_t kShown = 48;
    if (shown.size() > kShown) shown = "..." + shown.substr(shown.size() - kShown);
    l->text = shown;
    l->color.a = text.empty() && !focused_ ? 0.6f : 1.f;
}

}  // namespace tessaro::scenes
