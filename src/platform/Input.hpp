#pragma once
// Pointer, touch and key state of the current frame. Screen coordinates are pixels with the origin
// at the bottom-left, y up. The first finger on a touch screen also counts as mouse button 0 and
// as the mouse position. The backend (or a test script) feeds events between frames; the frame
// loop calls BeginFrame first, which clears last frame's edges.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.hpp"

namespace tessaro {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    long long fingerId = 0;
    Vec2 position{0.f};       // pixels, bottom-left origin
    Vec2 deltaPosition{0.f};  // movement since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

// Keys the game reacts to; letters and digits are their lower-case ASCII codes (Key('d')).
enum class Key : int {
    Unknown = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Plus = '+',
    Minus = '-',
    Digit0 = '0',
    Equals = '=',  // `+` on keyboards where `+` is the shifted `=`
    A = 'a',
    Left = 1001,
    Right,
    Up,
    Down,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    AppBack,  // the phone's back button
};

// Modifier keys held with a key, as a set: KeyMods::Ctrl | KeyMods::Shift. Lock keys (Caps Lock,
// Num Lock) are no modifiers here; left and right count alike. Gui is the Windows / Command key.
enum class KeyMods : unsigned { None = 0, Shift = 1, Ctrl = 2, Alt = 4, Gui = 8 };
constexpr KeyMods operator|(KeyMods a, KeyMods b) {
    return static_cast<KeyMods>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr KeyMods operator&(KeyMods a, KeyMods b) {
    return static_cast<KeyMods>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
// Whether `mods` holds every modifier of `of`.
constexpr bool HasMods(KeyMods mods, KeyMods of) {
    return (mods & of) == of;
}

class Input {
  public:
    static constexpr int kMouseButtons = 3;

    // Queries of the current frame.
    bool GetMouseButton(int button) const { return Valid(button) && held_[Index(button)]; }
    bool GetMouseButtonDown(int button) const { return Valid(button) && down_[Index(button)]; }
    bool GetMouseButtonUp(int button) const { return Valid(button) && up_[Index(button)]; }
    Vec3 mousePosition() const { return {mousePosition_, 0.f}; }
    // Wheel movement this frame in notches (fractions from smooth wheels and trackpads); y > 0
    // when the wheel turns away from the user (or two fingers slide up a trackpad).
    Vec2 mouseScrollDelta() const { return scroll_; }
    // Trackpad pinch this frame: the relative change of the spread of the fingers, > 0 apart.
    // (Touch-screen pinches arrive as touches instead.)
    float pinchDelta() const { return pinch_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& GetTouch(int index) const { return touches_.at(static_cast<size_t>(index)); }
    const std::vector<Touch>& touches() const { return touches_; }
    bool GetKeyUp(Key key) const;
    // Whether `key` went down this frame (with any modifiers held).
    bool GetKeyDown(Key key) const;
    // Whether `key` went down this frame with exactly the modifiers `mods` held: Ctrl+Z is
    // GetKeyDown(Key('z'), KeyMods::Ctrl), and a plain Z is GetKeyDown(Key('z'), KeyMods::None).
    bool GetKeyDown(Key key, KeyMods mods) const;
    bool GetKey(Key key) const;
    // The modifiers held now, as the latest key event told them.
    KeyMods modifiers() const { return mods_; }
    // Whether the pointer lies over a UI widget this frame (set by the UI layer).
    bool IsPointerOverUI() const { return pointerOverUI_; }
    void SetPointerOverUI(bool over) { pointerOverUI_ = over; }
    // Text typed this frame (UTF-8), and files dropped onto the window this frame.
    const std::string& textInput() const { return text_; }
    const std::vector<std::string>& droppedFiles() const { return dropped_; }
    // Whether the last pointer event came from a finger.
    bool lastPointerWasTouch() const { return lastPointerTouch_; }

    // Feeding, between frames.
    void BeginFrame();
    void MouseMoved(Vec2 position);
    void MouseButton(int button, bool pressed, Vec2 position);
    void MouseWheel(Vec2 delta) { scroll_ += delta; }
    void TrackpadPinch(float amount) { pinch_ += amount; }
    void FingerDown(long long fingerId, Vec2 position);
    void FingerMoved(long long fingerId, Vec2 position);
    void FingerUp(long long fingerId, Vec2 position);
    void TextTyped(std::string_view utf8) { text_ += utf8; }
    void FileDropped(std::string path) { dropped_.push_back(std::move(path)); }
    // A key went down or up with the modifiers held at that moment (which also become the ones
    // held now). Pressing or letting go of a modifier alone only sets the modifiers.
    void KeyPressed(Key key, KeyMods mods = KeyMods::None);
    void KeyReleased(Key key, KeyMods mods = KeyMods::None);
    void SetModifiers(KeyMods mods) { mods_ = mods; }
    // Drops every held button, touch and key (focus lost).
    void ReleaseAll();
    // The rest of this frame reports no presses, releases, wheel, pinch, text, dropped files or keys, and
    // the keys held now end silently: a layer that covers the whole screen (a full-screen advert)
    // keeps the frame's input from everything below it. Held buttons and touches stay held.
    void Withhold();

  private:
    // This frame's presses, releases, keys, wheel, pinch, text and drops forgotten.
    void ClearEdges();
    static bool Valid(int b) { return b >= 0 && b < kMouseButtons; }
    static size_t Index(int b) { return static_cast<size_t>(b); }
    Touch* FindTouch(long long fingerId);
    void SetButton(int button, bool pressed);

    std::array<bool, kMouseButtons> held_{};
    std::array<bool, kMouseButtons> down_{};
    std::array<bool, kMouseButtons> up_{};
    Vec2 mousePosition_{0.f};
    Vec2 scroll_{0.f};
    float pinch_ = 0.f;
    std::vector<Touch> touches_;
    long long primaryFinger_ = -1;
    std::vector<Key> keysHeld_, keysDown_, keysUp_;
    std::vector<KeyMods> keysDownMods_;  // the modifiers held with each of keysDown_
    KeyMods mods_ = KeyMods::None;
    std::vector<Key> keysWithheld_;  // held while input was withheld: their release is not reported
    std::string text_;
    std::vector<std::string> dropped_;
    bool pointerOverUI_ = false;
    bool lastPointerTouch_ = false;
};

}  // namespace tessaro
