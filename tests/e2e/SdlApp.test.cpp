// The loop driver in-process, under the offscreen video driver.
#include "platform/sdl/SdlApp.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "HeadlessWorld.hpp"
#include "platform/Drawable.hpp"
#include "platform/SceneObject.hpp"

using namespace tessaro;

namespace {

struct QuitCounter : Component {
    int updates = 0;
    int quits = 0;
    void Update() override { ++updates; }
    void OnApplicationQuit() override { ++quits; }
};

// Slides its object to the right every frame while `moving`.
struct Slider : Component {
    bool moving = false;
    void Update() override {
        if (moving) transform().SetPosition(transform().position() + Vec3(0.01f, 0.f, 0.f));
    }
};

FrameRoutine QuitAfterRealSeconds(float seconds) {
    co_await WaitForRealSeconds(seconds);
    World::Get().app.Quit();
}

FrameRoutine WaitTwoSeconds() {
    co_await WaitForSeconds(2.f);
}

struct Host : Component {};

// A world with something to draw: a camera and a white square.
Slider& MakeScene(test::HeadlessWorld& hw) {
    hw.MakeCamera();
    SceneObject& square = hw.world().CreateObject("square");
    auto texture = Texture::Create(8, 8);
    for (Color32& p : texture->mutableData()) p = {255, 255, 255, 255};
    texture->Apply();
    square.AddComponent<SpriteDrawable>().sprite =
        Sprite::Create(texture, {0.f, 0.f, 8.f, 8.f}, {0.5f, 0.5f}, 8.f);
    return square.AddComponent<Slider>();
}

sdl::SdlAppOptions RealTimeOptions() {
    sdl::SdlAppOptions options;
    options.width = 320;
    options.height = 200;
    options.collectFrameStats = true;
    return options;
}

}  // namespace

TEST(SdlApp, PresentsNoFrameTwiceAndSleepsUntilWhatIsDueUnlessInputOrMotionComes) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    test::HeadlessWorld hw;
    Slider& slider = MakeScene(hw);
    hw.world().CreateObject("host").AddComponent<Host>().StartRoutine(WaitTwoSeconds());
    sdl::SdlApp app(hw.world(), RealTimeOptions());
    std::string error;
    ASSERT_TRUE(app.Init(error)) << error;
    ASSERT_TRUE(app.sleepsWhenIdle());

    // The first frames are drawn (the window's own events, the components' starts); then the
    // picture stands and the loop may sleep until the routine is due.
    const float step = 1.f / 60.f;
    for (int i = 0; i < 20 && app.SecondsToSleep() == 0.0; ++i) ASSERT_TRUE(app.StepFrame(step));
    const double sleep = app.SecondsToSleep();
    EXPECT_NEAR(sleep, 2.0 - hw.world().time.timeAsDouble(), 1e-6);
    const int drawn = app.frameStats().framesDrawn();
    EXPECT_GE(drawn, 1);
    EXPECT_FALSE(app.presentedLastFrame());

    // Woken when it is due: the routine ends, nothing is drawn, nothing more is due.
    ASSERT_TRUE(app.StepFrame(static_cast<float>(sleep) + 0.01f, static_cast<float>(sleep)));
    EXPECT_FALSE(app.presentedLastFrame());
    EXPECT_EQ(app.SecondsToSleep(), 0.0) << "the frame after the routine's runs first";
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(app.StepFrame(step));
    EXPECT_EQ(app.SecondsToSleep(), FrameDue::kNever);
    EXPECT_EQ(app.frameStats().framesDrawn(), drawn);

    // Motion keeps every frame coming and drawn.
    slider.moving = true;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(app.StepFrame(step));
        EXPECT_TRUE(app.presentedLastFrame());
        EXPECT_EQ(app.SecondsToSleep(), 0.0);
    }
    slider.moving = false;
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(app.StepFrame(step));
    EXPECT_EQ(app.SecondsToSleep(), FrameDue::kNever);

    // So does input, even when it changes nothing on screen.
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = SDL_GetWindowID(app.window());
    motion.motion.x = 10;
    motion.motion.y = 10;
    SDL_PushEvent(&motion);
    ASSERT_TRUE(app.StepFrame(step));
    EXPECT_TRUE(app.presentedLastFrame());
    EXPECT_EQ(app.SecondsToSleep(), 0.0);
    EXPECT_EQ(app.frameStats().framesDrawn(), drawn + 4);
}

TEST(SdlApp, TheLoopSleepsThroughAStillStretchAndCountsItOnTheClock) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    {
        test::HeadlessWorld hw;
        MakeScene(hw);
        hw.world().CreateObject("host").AddComponent<Host>().StartRoutine(QuitAfterRealSeconds(0.6f));
        sdl::SdlApp app(hw.world(), RealTimeOptions());
        ASSERT_TRUE(app.Init(error)) << error;
        EXPECT_EQ(app.Run(), 0);
        // At 60 frames a second the stretch would be 36 frames; asleep, it is the few before the
        // sleep and the one that wakes.
        EXPECT_LT(app.framesRun(), 15);
        EXPECT_LE(app.frameStats().framesDrawn(), 3);
        EXPECT_GE(hw.world().time.timeAsDouble(), 0.6);
    }
    // Runs that count frames never sleep: each frame is drawn.
    test::HeadlessWorld hw;
    MakeScene(hw);
    sdl::SdlAppOptions options = RealTimeOptions();
    options.frameLimit = 20;
    sdl::SdlApp app(hw.world(), std::move(options));
    ASSERT_TRUE(app.Init(error)) << error;
    EXPECT_FALSE(app.sleepsWhenIdle());
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.frameStats().framesDrawn(), 20);
}

TEST(SdlApp, OpensTheWindowAppliesTheCursorSwitchAndEndsOnQuitWithOneNotice) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);  // software drawing, whatever display there is
    test::HeadlessWorld hw;
    auto& counter = hw.world().CreateObject("counter").AddComponent<QuitCounter>();
    std::string error;
    sdl::SdlAppOptions options;
    options.width = 320;
    options.height = 200;
    options.fixedStep = 0.01f;
    options.frameLimit = 100;
    options.script = sdl::SdlEventScript::Parse("3 quit\n", error);
    ASSERT_TRUE(options.script) << error;

    sdl::SdlApp app(hw.world(), std::move(options));
    ASSERT_TRUE(app.Init(error)) << error;
    EXPECT_EQ(hw.world().screen.width, 320);
    EXPECT_EQ(hw.world().screen.height, 200);
    EXPECT_TRUE(app.softwareRenderer());

    hw.world().app.SetCursorConfined(true);
    EXPECT_NE(SDL_GetWindowFlags(app.window()) & SDL_WINDOW_MOUSE_GRABBED, 0u);
    hw.world().app.SetCursorConfined(false);
    EXPECT_EQ(SDL_GetWindowFlags(app.window()) & SDL_WINDOW_MOUSE_GRABBED, 0u);

    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.framesRun(), 3);  // the quit pushed for frame 3 ends the loop before it runs
    EXPECT_EQ(counter.updates, 3);
    EXPECT_EQ(counter.quits, 1);
    EXPECT_NEAR(hw.world().time.time(), 0.03f, 1e-6f);
}
