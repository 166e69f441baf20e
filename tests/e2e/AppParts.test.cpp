// The program's own parts, in the headless world: its command line and the sprite dragging.
#include <gtest/gtest.h>

#include "HeadlessWorld.hpp"
#include "app/AppOptions.hpp"
#include "app/PointerDrag.hpp"
#include "app/TestScene.hpp"
#include "platform/SceneObject.hpp"

using namespace tessaro;
using tessaro::app::AppOptions;

namespace {

// Taking a vector lets each test write its arguments as a braced list. The views point at string
// literals, so the text outlives the call.
bool Parse(std::vector<std::string_view> args, AppOptions& out, std::string& error) {
    return app::ParseArguments(args, out, error);
}

}  // namespace

TEST(AppOptions, ReadsEveryOptionInBothForms) {
    AppOptions o;
    std::string error;
    // The list mixes "--name value" with "--name=value". It is an ASSERT because the field checks
    // below mean nothing after a failed parse.
    ASSERT_TRUE(Parse({"--fullscreen", "--windowed", "640x360", "--frames=12", "--fixed-step", "0.02",
                       "--no-vsync", "--screenshot", "out.png", "--script=s.txt", "--data-dir", "/tmp/d",
                       "--assets-dir=/tmp/a", "--debug", "--seed=-7", "--frame-stats"},
                      o, error))
        << error;
    EXPECT_FALSE(o.fullscreen);  // the later --windowed wins
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 360);
    EXPECT_EQ(o.frames, 12);
    EXPECT_FLOAT_EQ(o.fixedStep, 0.02f);
    EXPECT_FALSE(o.vsync);
    EXPECT_EQ(o.screenshotPath, "out.png");
    EXPECT_EQ(o.scriptPath, "s.txt");
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.assetsDir, "/tmp/a");
    EXPECT_TRUE(o.debug);
    EXPECT_EQ(o.seed, -7);
    EXPECT_TRUE(o.frameStats);
    EXPECT_FALSE(o.help);
    EXPECT_FALSE(AppOptions{}.seed.has_value()) << "the clock's seed unless one is given";

    AppOptions h;
    EXPECT_TRUE(Parse({"-h"}, h, error));
    EXPECT_TRUE(h.help);
    EXPECT_NE(app::UsageText("tessaro").find("--windowed WxH"), std::string::npos);
}

TEST(AppOptions, RefusesBadArguments) {
    // Each row breaks one rule, such as a missing or empty value, a number out of range, a value
    // given to a plain switch, an unknown option or a stray word.
    const std::vector<std::vector<std::string_view>> cases = {
        {"--frames"},           {"--frames", "0"},       {"--frames", "ten"},
        {"--windowed", "640"},  {"--windowed", "0x10"},  {"--windowed", "99999x10"},
        {"--fixed-step", "-1"}, {"--fixed-step", "inf"}, {"--screenshot="},
        {"--debug=yes"},        {"--colour", "blue"},    {"stray"},
        {"--seed", "x"},        {"--frame-stats=1"},
    };
    for (const auto& args : cases) {
        // Fresh for each row, so a message left by an earlier row cannot satisfy the check for a
        // non-empty error.
        AppOptions o;
        std::string error;
        EXPECT_FALSE(Parse(args, o, error)) << args[0];
        EXPECT_FALSE(error.empty()) << args[0];
    }
}

class TestSceneDrag : public ::testing::Test {
  protected:
    TestSceneDrag() : hw_(test::HeadlessOptions{.screenWidth = 640, .screenHeight = 360}) {
        hw_.world().scenes().AddScene(app::kTestSceneName, app::BuildTestScene);
        // Index 0 stands for the scene added just above, so the order of these two calls matters.
        hw_.world().scenes().LoadSceneNow(0);
        hw_.Step();
    }
    // The result of Find is used unchecked, so the name must exist in the scene. The reference is
    // to the live transform and shows later moves.
    Transform& Object(const char* name) { return hw_.world().Find(name)->transform(); }
    Vec2 Screen(const char* name) { return hw_.ToScreen(Object(name).position()); }
    test::HeadlessWorld hw_;
};

TEST_F(TestSceneDrag, ASpriteFollowsThePointerFromWhereItWasGrabbed) {
    Vec2 start = Screen("Red") + Vec2(10.f, -5.f);  // off centre: the grab point stays under the pointer
    hw_.MouseDrag(start, start + Vec2(100.f, -80.f), 5);
    hw_.Step();
    // Taking the grab offset (10, -5) back off start gives the old centre, so the sprite must move
    // by exactly the pointer's (100, -80).
    EXPECT_NEAR(Screen("Red").x, start.x - 10.f + 100.f, 0.01f);
    EXPECT_NEAR(Screen("Red").y, start.y + 5.f - 80.f, 0.01f);
    EXPECT_FLOAT_EQ(Object("Red").position().z, 0.f);
    // An unmoved camera shows that the sprite took the drag and that it did not pan the view.
    EXPECT_EQ(hw_.world().Find("Main Camera")->transform().position(), Vec3(0.f, 0.f, app::kTestCameraZ));

    // A finger drags the same way.
    Vec2 green = Screen("Green");
    hw_.TouchDown(1, green);
    // A step after each touch event puts press, move and release in separate frames.
    hw_.Step();
    hw_.TouchMove(1, green + Vec2(0.f, 50.f));
    hw_.Step();
    hw_.TouchUp(1, green + Vec2(0.f, 50.f));
    hw_.Step();
    EXPECT_NEAR(Screen("Green").y, green.y + 50.f, 0.01f);
}

TEST_F(TestSceneDrag, PicksTheTopmostSpriteAndRespectsItsTurn) {
    // Blue dropped on Green: a press there takes Blue, which was raised to the front.
    hw_.MouseDrag(Screen("Blue"), Screen("Green"), 3);
    hw_.Step();
    // Stored before the second drag, as both sprites are now centred here and the checks need the
    // old place.
    Vec2 greenAt = Screen("Green");
    hw_.MouseDrag(greenAt, greenAt + Vec2(0.f, -100.f), 3);
    hw_.Step();
    EXPECT_NEAR(Screen("Blue").y, greenAt.y - 100.f, 0.01f);
    EXPECT_NEAR(Screen("Green").y, greenAt.y, 0.01f);

    // Yellow is turned 30 degrees: the corner of its bounding box lies outside the sprite itself,
    // so a press there pans the camera instead of taking Yellow.
    auto* yellow = hw_.world().Find("Yellow")->GetComponent<SpriteDrawable>();
    ASSERT_NE(yellow, nullptr);
    Box3 box = yellow->bounds();
    // The inset of 0.05 units, about 2 pixels at 36 pixels a unit, keeps the press inside the
    // bounding box while still off the turned sprite.
    Vec2 corner = hw_.ToScreen(box.max() - Vec3(0.05f, 0.05f, 0.f));
    Vec3 yellowBefore = Object("Yellow").position();
    hw_.MouseDrag(corner, corner + Vec2(-36.f, 0.f), 2);
    hw_.Step();
    EXPECT_EQ(Object("Yellow").position(), yellowBefore);
    // The camera moves against the pointer: 36 pixels to the left shifts it by +1 in x, so the
    // scene appears to follow the drag.
    EXPECT_NEAR(hw_.world().Find("Main Camera")->transform().position().x, 1.f, 1e-4f);  // 36 px = 1 unit
}
