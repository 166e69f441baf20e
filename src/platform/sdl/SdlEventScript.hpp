#pragma once
// A script of input events for driving the real program in tests. Each line is
//
//     <frame> <command> <arguments...>        # comments run to the end of the line
//
// and its events are pushed with SDL_PushEvent just before that frame's events are read, so they
// travel the same road as a person's input. Frames count from 0. Mouse positions are SDL window
// pixels (origin top-left, as SDL reports them); finger positions are SDL's normalised 0..1.
//
//   mousemove X Y                 mousedown|mouseup left|right|middle X Y
//   wheel DX DY                   drag left|right|middle X0 Y0 X1 Y1 FRAMES
//   pinch DDIST                   (a trackpad pinch at the mouse: the spread's change, > 0 apart)
//   fingerdown|fingermove|fingerup ID U V
//   swipe ID U0 V0 U1 V1 FRAMES   (down at the frame, moves on each of FRAMES frames, then up)
//   keydown|keyup NAME            (an SDL key name: Escape, Space, A, F1 ...; modifiers go before
//                                  it, "Ctrl+Z", "Shift+Tab", or alone, "Shift", held until its keyup)
//   key NAME                      (a tap: down at the frame, up at the next)
//   text WORDS...                 (typed text, the rest of the line)
//   drop PATH                     (a file dropped onto the window, the rest of the line)
//   resize W H    focus on|off    minimize    restore    quit
//   screenshot PATH               (taken by the loop once the frame is drawn)
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Window;

namespace tessaro::sdl {

class SdlEventScript {
  public:
    enum class Kind {
        MouseMove,
        MouseDown,
        MouseUp,
        Wheel,
        Pinch,
        FingerDown,
        FingerMove,
        FingerUp,
        KeyDown,
        KeyUp,
        Text,
        Drop,
        Resize,
        FocusGained,
        FocusLost,
        Minimize,
        Restore,
        Quit,
        Screenshot,
    };
    struct Step {
        int frame = 0;
        Kind kind = Kind::MouseMove;
        std::uint8_t button = 1;  // SDL_BUTTON_LEFT
        long long finger = 0;
        float x = 0.f, y = 0.f;
        std::int32_t key = 0;    // SDL_Keycode
        std::uint16_t mods = 0;  // SDL_Keymod named with the key ("Ctrl+Z")
        std::string text;        // screenshot path, typed text or dropped path
    };

    // Parses a script. On a malformed line returns nothing and sets `error` to "line N: why".
    static std::optional<SdlEventScript> Parse(std::string_view text, std::string& error);
    static std::optional<SdlEventScript> Load(const std::string& path, std::string& error);

    // Pushes every event due up to `frame` that was not pushed yet, addressed to `window`.
    // Resizing needs the window itself (SDL then reports the new size as it does for a person).
    void PushDue(int frame, SDL_Window* window);
    // Screenshot paths due at `frame` (in script order).
    std::vector<std::string> ScreenshotsAt(int frame) const;

    const std::vector<Step>& steps() const { return steps_; }
    int lastFrame() const { return steps_.empty() ? -1 : steps_.back().frame; }

  private:
    void Push(const Step& step, SDL_Window* window);

    std::vector<Step> steps_;  // in frame order; steps of one frame keep their script order
    size_t next_ = 0;
    std::uint32_t mouseButtons_ = 0;  // the state mask scripted motion reports
    int mouseX_ = 0, mouseY_ = 0;
    std::uint16_t heldMods_ = 0;  // modifier keys the script holds down ("keydown Shift")
};

}  // namespace tessaro::sdl
