// SDL events into the engine's input and notifications, without a window: events are built by hand.
#include "platform/sdl/SdlEventTranslator.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "HeadlessWorld.hpp"

using namespace tessaro;
using tessaro::sdl::SdlEventTranslator;

namespace {

// Writes each focus or pause callback as a word in order of arrival, so one comparison of the
// vector checks which callbacks came, their order and that none came twice.
struct Notifications : Component {
    std::vector<std::string> seen;
    void OnApplicationFocus(bool f) override { seen.push_back(f ? "focus" : "blur"); }
    void OnApplicationPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
};

// Coordinates are SDL's, in window points counted from the top left. The default `which` of 0
// stands for a real mouse; SDL_TOUCH_MOUSEID marks an event SDL made from a finger.
SDL_Event MouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}
SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    return e;
}
// Here u and v are fractions of the window from its top left, not pixels, and the id ties the
// later events of one finger to its first.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float u, float v) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = u;
    e.tfinger.y = v;
    return e;
}
// A size change carries its width and height in a and b; the other window events used here leave
// them 0.
SDL_Event Window(Uint8 event, int a = 0, int b = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.data1 = a;
    e.window.data2 = b;
    return e;
}

class TranslatorTest : public ::testing::Test {
  protected:
    // An odd size keeps the expected numbers whole: the last column is 800 and the last row 600,
    // so a fraction of 0.25 lands on exactly 200.
    TranslatorTest()
        : hw_(test::HeadlessOptions{.screenWidth = 801, .screenHeight = 601}), tr_(hw_.world()) {}
    Input& input() { return hw_.input(); }
    // Must stay above tr_, which is built from this world: members are constructed in declaration
    // order and destroyed in reverse.
    test::HeadlessWorld hw_;
    SdlEventTranslator tr_;
};

}  // namespace

TEST_F(TranslatorTest, MouseIsFlippedToBottomLeftAndButtonsMapLeftRightMiddle) {
    tr_.Handle(MouseMotion(10, 0));
    EXPECT_EQ(input().mousePosition(), Vec3(10.f, 600.f, 0.f));  // SDL's top row is our row 600

    // SDL numbers the middle button 2 and the right one 3, while the engine has right as 1 and
    // middle as 2, so subtracting one would swap them.
    const struct {
        Uint8 sdlButton;
        int button;
    } cases[] = {{SDL_BUTTON_LEFT, 0}, {SDL_BUTTON_RIGHT, 1}, {SDL_BUTTON_MIDDLE, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // No step has run yet: a press shows at once as both newly down and held. The event also
        // moves the pointer, and SDL row 600 becomes 600 - 600 = 0.
        tr_.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, c.sdlButton, 20, 600));
        EXPECT_TRUE(input().GetMouseButtonDown(c.button));
        EXPECT_TRUE(input().GetMouseButton(c.button));
        EXPECT_EQ(input().mousePosition(), Vec3(20.f, 0.f, 0.f));
        // Even a press and release within one frame must be reported, so the up edge shows while
        // the button already counts as not held.
        tr_.Handle(MouseButton(SDL_MOUSEBUTTONUP, c.sdlButton, 20, 600));
        EXPECT_TRUE(input().GetMouseButtonUp(c.button));
        EXPECT_FALSE(input().GetMouseButton(c.button));
        hw_.Step();
    }
    // An extra button moves the pointer but presses nothing.
    tr_.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 5, 5));
    EXPECT_EQ(input().mousePosition(), Vec3(5.f, 595.f, 0.f));
    for (int b = 0; b < Input::kMouseButtons; ++b) EXPECT_FALSE(input().GetMouseButton(b));
}

TEST_F(TranslatorTest, OnAHighDensityScreenTheMouseNamesRendererPixels) {
    // Two renderer pixels a window point, as a browser with a device pixel ratio of 2 has them.
    tr_.SetPixelScale(2.f, 2.f);
    tr_.Handle(MouseMotion(10, 0));
    EXPECT_EQ(input().mousePosition(), Vec3(20.f, 600.f, 0.f));
    // Scaling comes before the flip: row 150 becomes 300, then 600 - 300 = 300. Flipping first
    // would give (600 - 150) * 2 = 900.
    tr_.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 150));
    EXPECT_EQ(input().mousePosition(), Vec3(200.f, 300.f, 0.f));
    // Nonsense scales are taken as 1.
    tr_.SetPixelScale(0.f, -1.f);
    // The same motion gave x = 20 under the scale of 2; now it gives 10, so a refused scale does
    // not leave the previous one in force.
    tr_.Handle(MouseMotion(10, 0));
    EXPECT_EQ(input().mousePosition(), Vec3(10.f, 600.f, 0.f));
}

TEST_F(TranslatorTest, MouseEventsSynthesisedFromTouchAreIgnored) {
    // A real motion sets a position to compare with, (100, 500) after the flip. Had the touch-made
    // events below been taken, it would have become (300, 300).
    tr_.Handle(MouseMotion(100, 100));
    tr_.Handle(MouseMotion(300, 300, SDL_TOUCH_MOUSEID));
    tr_.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 300, 300, SDL_TOUCH_MOUSEID));
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.which = SDL_TOUCH_MOUSEID;
    wheel.wheel.preciseY = 3.f;
    tr_.Handle(wheel);
    EXPECT_EQ(input().mousePosition(), Vec3(100.f, 500.f, 0.f));
    EXPECT_FALSE(input().GetMouseButton(1));
    EXPECT_EQ(input().mouseScrollDelta(), Vec2(0.f));
}

TEST_F(TranslatorTest, WheelFollowsTheDirectionFlag) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseX = 0.5f;
    e.wheel.preciseY = 2.f;
    tr_.Handle(e);
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;  // "natural" scrolling reports the other way round
    // preciseX is still 0.5 from the first event. Without a step between them the two events add
    // up, and the flag negates both axes: 0.5 - 0.5 = 0 across and 2 - 3 = -1 down.
    e.wheel.preciseY = 3.f;
    tr_.Handle(e);
    EXPECT_EQ(input().mouseScrollDelta(), Vec2(0.f, -1.f));
}

TEST_F(TranslatorTest, ATrackpadPinchReachesTheInputFrameByFrame) {
    SDL_Event e{};
    e.type = SDL_MULTIGESTURE;
    e.mgesture.touchId = 3;  // no touch screen
    e.mgesture.numFingers = 2;
    e.mgesture.dDist = 0.05f;
    tr_.Handle(e);
    // Pinches within one frame add up with their signs, 0.05 - 0.02 = 0.03; the comparison allows
    // for float rounding.
    e.mgesture.dDist = -0.02f;
    tr_.Handle(e);
    EXPECT_NEAR(input().pinchDelta(), 0.03f, 1e-6f);
    EXPECT_EQ(input().touchCount(), 0);
    // The sum belongs to one frame: the step clears it, or a finished pinch would go on zooming.
    hw_.Step();
    EXPECT_EQ(input().pinchDelta(), 0.f);
}

TEST_F(TranslatorTest, FingersUseNormalisedPositionsAndTheFirstActsAsTheMouse) {
    // Fractions span the last column and row: x is 0.25 * 800 = 200 and y, flipped, is 0.75 * 600
    // = 450. SDL's id 7 is found at touch index 0.
    tr_.Handle(Finger(SDL_FINGERDOWN, 7, 0.25f, 0.25f));
    ASSERT_EQ(input().touchCount(), 1);
    EXPECT_EQ(input().GetTouch(0).position, Vec2(200.f, 450.f));
    EXPECT_EQ(input().GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(input().GetMouseButtonDown(0));
    EXPECT_EQ(input().mousePosition(), Vec3(200.f, 450.f, 0.f));
    hw_.Step();

    tr_.Handle(Finger(SDL_FINGERDOWN, 9, 1.f, 1.f));  // a second finger leaves the mouse alone
    // Finger 7 goes from (200, 450) to (400, 300), hence the delta of (200, -150). The mouse
    // follows it although finger 9 was the last to go down.
    tr_.Handle(Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f));
    ASSERT_EQ(input().touchCount(), 2);
    EXPECT_EQ(input().GetTouch(0).deltaPosition, Vec2(200.f, -150.f));
    EXPECT_EQ(input().GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(input().GetTouch(1).position, Vec2(800.f, 0.f));
    EXPECT_EQ(input().mousePosition(), Vec3(400.f, 300.f, 0.f));
    hw_.Step();

    // The lifted finger stays readable at index 0 for this frame, so its end can be seen. Finger 9
    // has not moved since the step and is therefore stationary.
    tr_.Handle(Finger(SDL_FINGERUP, 7, 0.5f, 0.5f));
    EXPECT_TRUE(input().GetMouseButtonUp(0));
    EXPECT_EQ(input().GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(input().GetTouch(1).phase, TouchPhase::Stationary);
}

TEST(SdlKeys, KnownKeysMapAndOthersAreUnknown) {
    // Both Enter keys give the same Key, and letters can also be named by their character. Shift
    // and Caps Lock are no keys here; held modifiers are read from the event's mod field instead.
    const struct {
        SDL_Keycode sdl;
        Key key;
    } cases[] = {
        {SDLK_a, Key::A},
        {SDLK_d, Key('d')},
        {SDLK_0, Key::Digit0},
        {SDLK_ESCAPE, Key::Escape},
        {SDLK_RETURN, Key::Return},
        {SDLK_KP_ENTER, Key::Return},
        {SDLK_SPACE, Key::Space},
        {SDLK_LEFT, Key::Left},
        {SDLK_F1, Key::F1},
        {SDLK_F12, Key::F12},
        {SDLK_AC_BACK, Key::AppBack},
        {SDLK_CAPSLOCK, Key::Unknown},
        {SDLK_LSHIFT, Key::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SdlEventTranslator::TranslateKey(c.sdl), c.key) << SDL_GetKeyName(c.sdl);
}

TEST_F(TranslatorTest, KeysReachTheInputAndRepeatsAreNotNewPresses) {
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.keysym.sym = SDLK_ESCAPE;
    tr_.Handle(down);
    EXPECT_TRUE(input().GetKeyDown(Key::Escape));
    hw_.Step();
    // The step ended the first press's down edge. A repeat must not raise it again, yet the key
    // still counts as held.
    down.key.repeat = 1;
    tr_.Handle(down);
    EXPECT_FALSE(input().GetKeyDown(Key::Escape));
    EXPECT_TRUE(input().GetKey(Key::Escape));
    SDL_Event up = down;
    up.type = SDL_KEYUP;
    // The event is a copy of the repeated press, so the flag has to be cleared by hand.
    up.key.repeat = 0;
    tr_.Handle(up);
    EXPECT_TRUE(input().GetKeyUp(Key::Escape));
    EXPECT_FALSE(input().GetKey(Key::Escape));
}

TEST_F(TranslatorTest, KeysBringTheModifiersHeldWithThem) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_LCTRL;  // a modifier alone is no key of the game's
    e.key.keysym.mod = KMOD_LCTRL | KMOD_NUM;
    tr_.Handle(e);
    EXPECT_EQ(input().modifiers(), KeyMods::Ctrl) << "lock keys are no modifiers";
    e.key.keysym.sym = SDLK_z;
    // Left and right variants fold into one modifier, and each key event replaces the whole set.
    e.key.keysym.mod = KMOD_RCTRL | KMOD_LSHIFT;
    tr_.Handle(e);
    EXPECT_TRUE(input().GetKeyDown(Key('z'), KeyMods::Ctrl | KeyMods::Shift));
    // With modifiers given, the match is exact: Ctrl+Shift+Z is not Ctrl+Z. Without them, any held
    // modifiers are accepted.
    EXPECT_FALSE(input().GetKeyDown(Key('z'), KeyMods::Ctrl));
    EXPECT_TRUE(input().GetKeyDown(Key('z')));
    e.type = SDL_KEYUP;
    e.key.keysym.sym = SDLK_LSHIFT;
    // The set is taken from a release too, even of a key that maps to Unknown: Ctrl and Shift give
    // way to Gui and Alt.
    e.key.keysym.mod = KMOD_LGUI | KMOD_LALT;
    tr_.Handle(e);
    EXPECT_EQ(input().modifiers(), KeyMods::Gui | KeyMods::Alt);
    tr_.Handle(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_EQ(input().modifiers(), KeyMods::None) << "nothing is held once the window is away";
}

TEST_F(TranslatorTest, TypedTextAndDroppedFilesReachTheInput) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "Grü");
    tr_.Handle(text);
    // Text events of one frame are appended, not replaced, so the pieces join to one word.
    std::strcpy(text.text.text, "n");
    tr_.Handle(text);
    SDL_Event drop{};
    drop.type = SDL_DROPFILE;
    // Ownership passes with the event, so the path has to come from SDL's allocator; a string
    // literal here could not be freed.
    drop.drop.file = SDL_strdup("/home/me/Pictures/lake.jpg");  // the translator frees it
    tr_.Handle(drop);
    EXPECT_EQ(input().textInput(), "Grün");
    EXPECT_EQ(input().droppedFiles(), std::vector<std::string>{"/home/me/Pictures/lake.jpg"});
}

TEST_F(TranslatorTest, WindowEventsResizeNotifyAndReleaseHeldInput) {
    auto& notes = hw_.world().CreateObject("notes").AddComponent<Notifications>();

    tr_.Handle(Window(SDL_WINDOWEVENT_SIZE_CHANGED, 1024, 768));
    EXPECT_EQ(hw_.world().screen.width, 1024);
    EXPECT_EQ(hw_.world().screen.height, 768);
    tr_.Handle(Window(SDL_WINDOWEVENT_SIZE_CHANGED, 0, 0));  // nonsense sizes are not taken
    EXPECT_EQ(hw_.world().screen.width, 1024);

    tr_.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1));
    tr_.Handle(Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f));
    // Puts the press and the touch into an earlier frame, so losing focus acts on input that is
    // already held.
    hw_.Step();
    tr_.Handle(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_FALSE(input().GetMouseButton(0));  // the release happened where we could not see it
    EXPECT_EQ(input().GetTouch(0).phase, TouchPhase::Canceled);
    tr_.Handle(Window(SDL_WINDOWEVENT_FOCUS_GAINED));

    // Minimising pauses once, however often it is reported; restoring resumes.
    tr_.Handle(Window(SDL_WINDOWEVENT_MINIMIZED));
    tr_.Handle(Window(SDL_WINDOWEVENT_MINIMIZED));
    tr_.Handle(Window(SDL_WINDOWEVENT_RESTORED));
    tr_.Handle(Window(SDL_WINDOWEVENT_RESTORED));
    // Going to the background pauses just as minimising does, which accounts for the second pause
    // and resume in the list below.
    SDL_Event background{};
    background.type = SDL_APP_DIDENTERBACKGROUND;
    tr_.Handle(background);
    background.type = SDL_APP_DIDENTERFOREGROUND;
    tr_.Handle(background);
    EXPECT_EQ(notes.seen, (std::vector<std::string>{"blur", "focus", "pause", "resume", "pause", "resume"}));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // The return value tells the caller whether to go on: false for a quit, true for an ordinary
    // event.
    EXPECT_FALSE(tr_.Handle(quit));
    EXPECT_TRUE(tr_.Handle(Window(SDL_WINDOWEVENT_EXPOSED)));
}
