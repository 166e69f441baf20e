// The loop driver in-process, under the offscreen video driver.
#include "platform/sdl/SdlApp.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "HeadlessWorld.hpp"

using namespace tessaro;

namespace {

struct QuitCounter : Component {
    int updates = 0;
    int quits = 0;
    void Update() override { ++updates; }
    void OnApplicationQuit() override { ++quits; }
};

}  // namespace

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
