/*
 * Every way in, typed or dropped or set by code, ends in Append, which enforces the length limit,
 * while Refresh alone writes the label. Update takes dropped files first, then decides the focus,
 * then reads the keys, and rebuilds the label on every frame. The caret's phase comes from
 * caretTime_, which AddFrameDue also reads to ask for the next frame.
 */
#include "scenes/TextField.hpp"

#include <cmath>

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

// The length of the longest start of `s` no longer than `limit` bytes that ends between characters.
size_t WholeCharacters(std::string_view s, size_t limit) {
    // Past this return s[n] is in range. For a two-byte character and a limit of 1, s[1] is a
    // continuation byte, so n steps back to 0.
    if (s.size() <= limit) return s.size();
    size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return n;
}

std::string WithThousands(size_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where a multiple of three digits remains: 32768 gets one at i = 2,
        // giving "32,768".
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}
}  // namespace

std::string TextField::CutMessage() const {
    return "That text is longer than " + WithThousands(maxLength) + " characters: only its start was kept.";
}

void TextField::SetText(std::string value) {
    text.clear();
    cut_ = false;
    Append(value);
    Refresh();
}

void TextField::Append(std::string_view more) {
    // maxLength is public and may drop below the current size; the test keeps the unsigned
    // subtraction from wrapping.
    const size_t room = text.size() < maxLength ? maxLength - text.size() : 0;
    const size_t taken = WholeCharacters(more, room);
    text.append(more.substr(0, taken));
    if (taken == more.size()) return;
    cut_ = true;
    if (Label* n = notice.get()) n->text = CutMessage();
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
        // Control bytes are dropped; the unsigned comparison lets the bytes of multi-byte
        // characters through.
        std::string typed;
        for (char ch : in.textInput())
            if (static_cast<unsigned char>(ch) >= 0x20) typed.push_back(ch);
        if (!typed.empty()) Append(typed);
        if (in.GetKeyDown(Key::Backspace) && !text.empty()) {
            PopCharacter(text);
            if (text.empty()) cut_ = false;
        }
        if (in.GetKeyDown(Key::Return)) {
            focused_ = false;
            onSubmit.Invoke();
        }
        caretTime_ += world().time.unscaledDeltaTime();
    }
    Refresh();
}

void TextField::AddFrameDue(FrameDue& due) const {
    if (!focused_) return;
    const double half = 0.5;
    // At caretTime_ 1.2 the phase is 0.2 s old, so the next blink is due in 0.3 s.
    const double intoHalf = std::fmod(static_cast<double>(caretTime_), half);
    due.AtRealTime(world().time.realtimeAsDouble() + (half - intoHalf));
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
