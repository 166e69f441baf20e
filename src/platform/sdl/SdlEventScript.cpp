/*
 * Turns a plain-text script into a list of timed input steps and replays them as SDL events.
 * Parsing checks each line and appends its steps, a gesture such as a drag giving many, then sorts
 * the list by frame. Replay walks that list once with a forward-only cursor, so it relies on the
 * sort. Pointer position, pressed buttons and held modifiers carry over from one pushed step to
 * the next, which is why steps must go out in order. Screenshots never become events: the caller
 * asks for their paths by frame.
 */
#include "platform/sdl/SdlEventScript.hpp"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/CaseFreeText.hpp"
#include "platform/NumberText.hpp"

namespace tessaro::sdl {

namespace {

// Script lines never hold more than a few words; this keeps a stray binary file from being read whole.
constexpr std::streamsize kMaxScriptBytes = 4 * 1024 * 1024;
// Also keeps frame arithmetic inside an int: the latest step a gesture can make is at 10,000,000 +
// 100,000 + 1.
constexpr int kMaxFrame = 10'000'000;
// Each gesture frame becomes a stored step, so this bounds how much memory one script line can ask
// for.
constexpr int kMaxGestureFrames = 100'000;

// Splits at blanks. The words are views into `line`, not copies; the text and drop commands depend
// on that to find where their words sit in the line. '\r' counts as a blank, so files with Windows
// line ends read the same.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        // Trailing blanks leave i equal to start, and no empty word is stored.
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// Numbers are read without the locale, so a decimal-comma locale does not change a script.
bool ToFloat(std::string_view s, float& out) {
    const std::optional<float> v = numbertext::ParsePlainFloat(s);
    // On failure `out` keeps its old value.
    if (v) out = *v;
    return v.has_value();
}
// The whole word must be the number: "12x" stops early at the x and is refused, as is a leading
// plus sign, which from_chars does not take, or a value too large for the type.
bool ToInt(std::string_view s, long long& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && end == s.data() + s.size();
}

// Button names match in lower case only, unlike modifier names, which ignore case.
bool ToButton(std::string_view s, std::uint8_t& out) {
    if (s == "left")
        out = SDL_BUTTON_LEFT;
    else if (s == "right")
        out = SDL_BUTTON_RIGHT;
    else if (s == "middle")
        out = SDL_BUTTON_MIDDLE;
    else
        return false;
    return true;
}

// The modifier keys a script names: alone ("keydown Shift") or before a key ("keydown Ctrl+Z").
struct ModifierName {
    const char* name;
    SDL_Keycode key;  // the left one
    // The left key's bit, to match `key`; it is what the pushed key events report.
    Uint16 mod;
};
constexpr ModifierName kModifiers[] = {
    {"shift", SDLK_LSHIFT, KMOD_LSHIFT},
    {"ctrl", SDLK_LCTRL, KMOD_LCTRL},
    {"alt", SDLK_LALT, KMOD_LALT},
    {"gui", SDLK_LGUI, KMOD_LGUI},
};

// The result points into the constant table, so it stays valid; null means the name is no
// modifier.
const ModifierName* FindModifier(std::string_view name) {
    for (const ModifierName& m : kModifiers)
        if (text::EqualsNoCase(name, m.name)) return &m;
    return nullptr;
}

// "Z", "Ctrl+Z", "Ctrl+Shift+Tab", "Shift" (the modifier key itself), "Ctrl++" (the plus key).
bool ParseKeyName(std::string_view name, std::int32_t& key, std::uint16_t& mods) {
    mods = 0;
    // Peels one modifier off the front per turn. A plus that ends the name is no separator:
    // "Ctrl++" loses "Ctrl+", and the "+" left over fails the length test and is looked up as a
    // key.
    for (size_t plus = name.find('+'); plus != std::string_view::npos && plus + 1 < name.size();
         plus = name.find('+')) {
        const ModifierName* m = FindModifier(name.substr(0, plus));
        // An unknown prefix ends the peeling, and everything still in `name` is tried as one SDL
        // key name.
        if (!m) break;
        mods = static_cast<std::uint16_t>(mods | m->mod);
        name.remove_prefix(plus + 1);
    }
    // A modifier in last place is the key itself: "Ctrl+Shift" gives the left Shift key with Ctrl
    // in `mods`. Its own bit is not added here, since Push tracks it as held.
    if (const ModifierName* m = FindModifier(name)) {
        key = m->key;
        return true;
    }
    // SDL wants a terminated string, which a view into the script is not.
    key = SDL_GetKeyFromName(std::string(name).c_str());
    return key != SDLK_UNKNOWN;
}

// Gives 0 for a key outside the table, which tells Push to leave the held modifiers alone.
Uint16 ModifierOf(SDL_Keycode key) {
    for (const ModifierName& m : kModifiers)
        if (m.key == key) return m.mod;
    return 0;
}

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
Sint32 Round(float v) {
    return static_cast<Sint32>(std::lround(v));
}

}  // namespace

// Stops at the first bad line and drops the steps gathered so far. `error` is written only on
// failure.
std::optional<SdlEventScript> SdlEventScript::Parse(std::string_view text, std::string& error) {
    SdlEventScript script;
    int lineNumber = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // For a last line without a newline this lands past the end of the text, which ends the
        // loop.
        start = end + 1;
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the one an editor shows.
        ++lineNumber;
        // The cut comes before the split into words, so typed text and paths cannot hold a '#': "5
        // text a#b" types "a".
        if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        std::vector<std::string_view> w = Words(line);
        if (w.empty()) continue;

        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNumber) + ": " + why;
            return std::nullopt;
        };
        long long frame = 0;
        if (!ToInt(w[0], frame) || frame < 0 || frame > kMaxFrame) return fail("a frame number comes first");
        if (w.size() < 2) return fail("a command follows the frame number");
        std::string_view cmd = w[1];
        // Argument i is word i + 2, after the frame and the command.
        const size_t argc = w.size() - 2;
        auto expect = [&](size_t n) { return argc == n; };
        // Indexed like the arguments, so a command whose first argument is a button or finger id
        // has its first coordinate in f[1], and f[0] stays 0.
        std::vector<float> f(argc);
        // Converts from argument `first` to the last one. Callers test expect() first, so the
        // fixed indexes they use afterwards into `w` and `f` exist.
        auto floatsFrom = [&](size_t first) {
            for (size_t i = first; i < argc; ++i)
                if (!ToFloat(w[i + 2], f[i])) return false;
            return true;
        };

        Step s;
        s.frame = static_cast<int>(frame);
        // Takes a copy, so `s` can go on serving as the pattern for further steps.
        auto add = [&](Step step) { script.steps_.push_back(std::move(step)); };

        if (cmd == "mousemove") {
            if (!expect(2) || !floatsFrom(0)) return fail("mousemove X Y");
            s.kind = Kind::MouseMove;
            s.x = f[0], s.y = f[1];
            add(s);
        } else if (cmd == "mousedown" || cmd == "mouseup") {
            if (!expect(3) || !ToButton(w[2], s.button) || !floatsFrom(1))
                return fail(std::string(cmd) + " BUTTON X Y");
            s.kind = cmd == "mousedown" ? Kind::MouseDown : Kind::MouseUp;
            s.x = f[1], s.y = f[2];
            add(s);
        } else if (cmd == "wheel") {
            if (!expect(2) || !floatsFrom(0)) return fail("wheel DX DY");
            s.kind = Kind::Wheel;
            s.x = f[0], s.y = f[1];
            add(s);
        } else if (cmd == "pinch") {
            if (!expect(1) || !floatsFrom(0)) return fail("pinch DDIST");
            s.kind = Kind::Pinch;
            s.x = f[0];
            add(s);
        } else if (cmd == "drag" || cmd == "swipe") {
            // A press, one move per frame along the straight line, and a release after the last.
            const bool mouse = cmd == "drag";
            long long frames = 0;
            // FRAMES is read twice: floatsFrom takes it as a number along with the coordinates,
            // then ToInt insists that it is whole, so 2.5 is refused. At least 1 is needed because
            // the path below divides by it.
            if (!expect(6) || !(mouse ? ToButton(w[2], s.button) : ToInt(w[2], s.finger)) || !floatsFrom(1) ||
                !ToInt(w[7], frames) || frames < 1 || frames > kMaxGestureFrames)
                return fail(mouse ? "drag BUTTON X0 Y0 X1 Y1 FRAMES (FRAMES at least 1)"
                                  : "swipe ID U0 V0 U1 V1 FRAMES (FRAMES at least 1)");
            const int n = static_cast<int>(frames);
            s.kind = mouse ? Kind::MouseDown : Kind::FingerDown;
            s.x = f[1], s.y = f[2];
            add(s);
            // "10 drag left 0 0 100 50 4" presses at frame 10, moves to (25, 12.5) at 11, (50, 25)
            // at 12, (75, 37.5) at 13 and (100, 50) at 14, and releases at 15.
            for (int i = 1; i <= n; ++i) {
                Step m = s;
                m.frame = s.frame + i;
                m.kind = mouse ? Kind::MouseMove : Kind::FingerMove;
                float t = static_cast<float>(i) / static_cast<float>(n);
                m.x = f[1] + (f[3] - f[1]) * t;
                m.y = f[2] + (f[4] - f[2]) * t;
                add(m);
            }
            Step up = s;
            up.frame = s.frame + n + 1;
            up.kind = mouse ? Kind::MouseUp : Kind::FingerUp;
            up.x = f[3], up.y = f[4];
            add(up);
        } else if (cmd == "fingerdown" || cmd == "fingermove" || cmd == "fingerup") {
            if (!expect(3) || !ToInt(w[2], s.finger) || !floatsFrom(1))
                return fail(std::string(cmd) + " ID U V");
            s.kind = cmd == "fingerdown"   ? Kind::FingerDown
                     : cmd == "fingermove" ? Kind::FingerMove
                                           : Kind::FingerUp;
            s.x = f[1], s.y = f[2];
            add(s);
        } else if (cmd == "keydown" || cmd == "keyup" || cmd == "key") {
            if (!expect(1)) return fail(std::string(cmd) + " NAME");
            if (!ParseKeyName(w[2], s.key, s.mods)) return fail("unknown key '" + std::string(w[2]) + "'");
            // "key" starts as a press too; its release is added below.
            s.kind = cmd == "keyup" ? Kind::KeyUp : Kind::KeyDown;
            add(s);
            if (cmd == "key") {  // a tap: up again on the next frame
                // The copy keeps `mods`, so the release of "key Ctrl+Z" still reports Ctrl.
                Step up = s;
                up.frame = s.frame + 1;
                up.kind = Kind::KeyUp;
                add(up);
            }
        } else if (cmd == "text" || cmd == "drop") {
            if (argc == 0) return fail(std::string(cmd) + (cmd == "text" ? " WORDS" : " PATH"));
            // Goes back to the line itself rather than joining the words, so blanks between them
            // survive: "5 text a  b" types both spaces.
            std::string_view rest = line.substr(static_cast<size_t>(w[2].data() - line.data()));
            while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r'))
                rest.remove_suffix(1);
            s.kind = cmd == "text" ? Kind::Text : Kind::Drop;
            s.text = std::string(rest);
            add(s);
        } else if (cmd == "resize") {
            if (!expect(2) || !floatsFrom(0) || f[0] < 1.f || f[1] < 1.f || f[0] > 16384.f || f[1] > 16384.f)
                return fail("resize W H (1 to 16384 pixels)");
            s.kind = Kind::Resize;
            s.x = f[0], s.y = f[1];
            add(s);
        } else if (cmd == "focus") {
            if (!expect(1) || (w[2] != "on" && w[2] != "off")) return fail("focus on|off");
            s.kind = w[2] == "on" ? Kind::FocusGained : Kind::FocusLost;
            add(s);
        } else if (cmd == "minimize" || cmd == "restore" || cmd == "quit") {
            if (!expect(0)) return fail(std::string(cmd) + " takes no arguments");
            s.kind = cmd == "minimize" ? Kind::Minimize : cmd == "restore" ? Kind::Restore : Kind::Quit;
            add(s);
        } else if (cmd == "screenshot") {
            if (!expect(1)) return fail("screenshot PATH (no spaces)");
            s.kind = Kind::Screenshot;
            s.text = std::string(w[2]);
            add(s);
        } else {
            return fail("unknown command '" + std::string(cmd) + "'");
        }
    }
    // Gestures reach past the frames of the lines after them: a 5-frame drag at 0 followed by a
    // line for frame 2 is out of order here. The sort must be stable, or a press and release
    // written for the same frame could swap.
    std::stable_sort(script.steps_.begin(), script.steps_.end(),
                     [](const Step& a, const Step& b) { return a.frame < b.frame; });
    return script;
}

std::optional<SdlEventScript> SdlEventScript::Load(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    // One byte more than the limit, so that a file of exactly the limit passes and a longer one
    // shows itself without being read to its end.
    std::string text(static_cast<size_t>(kMaxScriptBytes) + 1, '\0');
    file.read(text.data(), kMaxScriptBytes + 1);
    // A file shorter than the buffer makes read() report failure, which is expected; gcount()
    // tells how much came in.
    text.resize(static_cast<size_t>(file.gcount()));
    if (static_cast<std::streamsize>(text.size()) > kMaxScriptBytes) {
        error = path + " is larger than a script can be";
        return std::nullopt;
    }
    auto script = Parse(text, error);
    if (!script) error = path + ", " + error;
    return script;
}

// Matches the frame exactly and does not touch the replay cursor, so asking twice gives the same
// paths, but a frame the caller skips loses its screenshots.
std::vector<std::string> SdlEventScript::ScreenshotsAt(int frame) const {
    std::vector<std::string> out;
    for (const Step& s : steps_)
        if (s.frame == frame && s.kind == Kind::Screenshot) out.push_back(s.text);
    return out;
}

// Catches up on frames the caller skipped. The cursor only moves forward, so a repeated or earlier
// frame pushes nothing again.
void SdlEventScript::PushDue(int frame, SDL_Window* window) {
    while (next_ < steps_.size() && steps_[next_].frame <= frame) Push(steps_[next_++], window);
}

// Cases that end in `break` fill `e`, which is pushed at the bottom; those that return have pushed
// their own events or have none to push.
void SdlEventScript::Push(const Step& s, SDL_Window* window) {
    const Uint32 windowId = window ? SDL_GetWindowID(window) : 0;
    SDL_Event e{};
    switch (s.kind) {
        case Kind::MouseMove:
            e.type = SDL_MOUSEMOTION;
            e.motion.windowID = windowId;
            e.motion.which = 0;
            e.motion.state = mouseButtons_;
            e.motion.x = Round(s.x);
            e.motion.y = Round(s.y);
            // Measured from the last scripted position, so it must come before that is
            // overwritten. The position starts at (0, 0): a first move to (100, 50) reports a
            // motion of 100 and 50.
            e.motion.xrel = e.motion.x - mouseX_;
            e.motion.yrel = e.motion.y - mouseY_;
            mouseX_ = e.motion.x;
            mouseY_ = e.motion.y;
            break;
        case Kind::MouseDown:
        case Kind::MouseUp:
            e.type = s.kind == Kind::MouseDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.windowID = windowId;
            e.button.which = 0;
            e.button.button = s.button;
            e.button.state = s.kind == Kind::MouseDown ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            // A press or release moves the remembered position too: after a click at (10, 10), a
            // move to (15, 12) reports 5 and 2.
            e.button.x = mouseX_ = Round(s.x);
            e.button.y = mouseY_ = Round(s.y);
            // SDL_BUTTON gives each button its own bit, left 1 and right 4, so motion with both
            // held reports 5.
            if (s.kind == Kind::MouseDown)
                mouseButtons_ |= static_cast<Uint32>(SDL_BUTTON(s.button));
            else
                mouseButtons_ &= ~static_cast<Uint32>(SDL_BUTTON(s.button));
            break;
        case Kind::Wheel:
            e.type = SDL_MOUSEWHEEL;
            e.wheel.windowID = windowId;
            e.wheel.which = 0;
            e.wheel.x = Round(s.x);
            e.wheel.y = Round(s.y);
            // The whole-number fields round a small turn such as 0.4 to 0; these keep it.
            e.wheel.preciseX = s.x;
            e.wheel.preciseY = s.y;
            e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
            break;
        case Kind::Pinch:
            // As a trackpad reports it, from a touch device that is no touch screen.
            e.type = SDL_MULTIGESTURE;
            e.mgesture.touchId = 1;
            e.mgesture.numFingers = 2;
            e.mgesture.dDist = s.x;
            break;
        case Kind::FingerDown:
        case Kind::FingerMove:
        case Kind::FingerUp:
            e.type = s.kind == Kind::FingerDown   ? SDL_FINGERDOWN
                     : s.kind == Kind::FingerMove ? SDL_FINGERMOTION
                                                  : SDL_FINGERUP;
            e.tfinger.touchId = 1;
            e.tfinger.fingerId = s.finger;
            e.tfinger.x = s.x;
            e.tfinger.y = s.y;
            e.tfinger.pressure = s.kind == Kind::FingerUp ? 0.f : 1.f;
            e.tfinger.windowID = windowId;
            break;
        case Kind::KeyDown:
        case Kind::KeyUp: {
            // As SDL tells it: a modifier key's own press already carries it, its release no more.
            const bool down = s.kind == Kind::KeyDown;
            // Must run before the event's mask is built below. After "keydown Shift", a "keydown
            // A" reports Shift until "keyup Shift"; the Ctrl of "Ctrl+Z" comes from the step alone
            // and is never held.
            if (const Uint16 own = ModifierOf(s.key))
                heldMods_ = static_cast<std::uint16_t>(down ? (heldMods_ | own) : (heldMods_ & ~own));
            e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.windowID = windowId;
            e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
            e.key.keysym.sym = s.key;
            e.key.keysym.scancode = SDL_GetScancodeFromKey(s.key);
            e.key.keysym.mod = static_cast<Uint16>(heldMods_ | s.mods);
            break;
        }
        case Kind::Text: {
            // An event holds a few bytes of text: longer text goes in pieces, whole characters each.
            const size_t room = sizeof(e.text.text) - 1;
            // Takes as much as fits, then steps back while the byte after the cut is a UTF-8
            // continuation byte (10xxxxxx). With room for 31 bytes, 30 plain letters and a
            // two-byte letter would be cut inside that letter, so it moves to the next piece.
            for (size_t at = 0; at < s.text.size();) {
                size_t n = std::min(room, s.text.size() - at);
                while (n > 0 && at + n < s.text.size() &&
                       (static_cast<unsigned char>(s.text[at + n]) & 0xC0) == 0x80)
                    --n;
                // Zeroed, and `room` leaves one byte over, so the copied text always ends in a
                // terminator.
                SDL_Event piece{};
                piece.type = SDL_TEXTINPUT;
                piece.text.windowID = windowId;
                std::memcpy(piece.text.text, s.text.data() + at, n);
                SDL_PushEvent(&piece);
                at += n;
            }
            return;
        }
        case Kind::Drop:
            e.type = SDL_DROPFILE;
            e.drop.windowID = windowId;
            e.drop.file = SDL_strdup(s.text.c_str());  // the reader frees it with SDL_free
            break;
        case Kind::Resize:
            // Without a window the step does nothing. No event is made up here, because SDL
            // reports the size change itself.
            if (window) SDL_SetWindowSize(window, Round(s.x), Round(s.y));
            return;
        case Kind::FocusGained:
        case Kind::FocusLost:
        case Kind::Minimize:
        case Kind::Restore:
            e.type = SDL_WINDOWEVENT;
            e.window.windowID = windowId;
            e.window.event = static_cast<Uint8>(s.kind == Kind::FocusGained ? SDL_WINDOWEVENT_FOCUS_GAINED
                                                : s.kind == Kind::FocusLost ? SDL_WINDOWEVENT_FOCUS_LOST
                                                : s.kind == Kind::Minimize  ? SDL_WINDOWEVENT_MINIMIZED
                                                                            : SDL_WINDOWEVENT_RESTORED);
            break;
        case Kind::Quit:
            e.type = SDL_QUIT;
            break;
        case Kind::Screenshot:
            // Still uses up its place in the list, so the cursor moves past it.
            return;
    }
    SDL_PushEvent(&e);
}

}  // namespace tessaro::sdl
