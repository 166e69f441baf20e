// Pan, pinch and double-click zoom of the camera controller, and the background fitting of the
// game controller.
#include <gtest/gtest.h>

#include "GameFixture.hpp"

namespace tessaro::test {
namespace {

class CameraTest : public ::testing::Test {
  protected:
    HeadlessWorld hw{{.screenWidth = 800, .screenHeight = 600}};  // 60 pixels per unit at size 5
    World& world = hw.world();
    Camera& camera = hw.MakeCamera(5.f);
    CameraController& cc = camera.sceneObject().AddComponent<CameraController>();

    void SetUp() override { hw.Step(); }
    float size() const { return camera.orthographicSize; }
    Vec3 position() const { return camera.transform().position(); }
    void Tap(Vec2 p) {
        hw.MouseDown(p);
        hw.MouseUp(p);
        hw.Step();
    }
    // Two fingers `gap` pixels apart; the second moves along x by `pixelsPerFrame` each frame.
    void Pinch(float pixelsPerFrame, int frames, float gap = 200.f) {
        hw.TouchDown(1, {100.f, 300.f});
        hw.TouchDown(2, {100.f + gap, 300.f});
        hw.Step();
        Vec2 second{100.f + gap, 300.f};
        for (int i = 0; i < frames; ++i) {
            second.x += pixelsPerFrame;
            hw.TouchMove(2, second);
            hw.Step();
        }
        hw.TouchUp(2, second);
        hw.TouchUp(1, {100.f, 300.f});
        hw.Step();
    }
};

TEST_F(CameraTest, PinchingZoomsWithinTheLimits) {
    EXPECT_FLOAT_EQ(cc.initialZoom(), 5.f);
    Pinch(20.f, 1);  // fingers 20 px further apart: zoom in by 0.2
    EXPECT_NEAR(size(), 4.8f, 1e-5f);
    Pinch(50.f, 20);
    EXPECT_FLOAT_EQ(size(), 2.f);
    Pinch(-10.f, 65, 680.f);
    EXPECT_FLOAT_EQ(size(), 8.f);
    EXPECT_EQ(position(), Vec3(0.f, 0.f, -10.f)) << "a pinch does not pan";
}

TEST_F(CameraTest, DoubleTapZoomsInOnTheSpotAndBackOut) {
    const Vec2 spot{700.f, 500.f};  // world (5, 3.333)
    Tap(spot);
    hw.Step();
    Tap(spot);
    EXPECT_FLOAT_EQ(size(), 2.f);
    EXPECT_NEAR(position().x, 5.f, 1e-4f);
    EXPECT_NEAR(position().y, 10.f / 3.f, 1e-4f);
    EXPECT_FLOAT_EQ(position().z, -10.f);

    const Vec3 zoomed = position();
    Tap({100.f, 100.f});
    Tap({100.f, 100.f});
    EXPECT_FLOAT_EQ(size(), 5.f);
    EXPECT_EQ(position(), zoomed) << "zooming back out leaves the camera where it is";
}

TEST_F(CameraTest, TheDoubleTapSpotIsClampedToThePanArea) {
    cc.panLimits = {1.f, 2.f};
    Tap({790.f, 10.f});
    Tap({790.f, 10.f});
    EXPECT_FLOAT_EQ(position().x, 1.f);
    EXPECT_FLOAT_EQ(position().y, -2.f);
}

TEST_F(CameraTest, ReleasesFurtherApartThanTheDelayAreTwoFirstClicks) {
    Tap({400.f, 300.f});
    hw.StepSeconds(0.35f);
    Tap({400.f, 300.f});
    EXPECT_FLOAT_EQ(size(), 5.f);
    hw.StepSeconds(0.1f);
    Tap({400.f, 300.f});  // within 0.3 s of the one before
    EXPECT_FLOAT_EQ(size(), 2.f);
}

TEST_F(CameraTest, DraggingTheTableMovesTheCameraTheOtherWayWithinThePanArea) {
    hw.MouseDrag({400.f, 300.f}, {580.f, 300.f}, 9);  // 3 units to the right
    EXPECT_NEAR(position().x, -3.f, 1e-4f);
    EXPECT_NEAR(position().y, 0.f, 1e-4f);
    EXPECT_FLOAT_EQ(size(), 5.f);

    hw.MouseDown({100.f, 100.f});
    hw.Step();
    for (int i = 0; i < 30; ++i) {
        hw.MouseMove({100.f + 25.f * static_cast<float>(i), 100.f + 25.f * static_cast<float>(i)});
        hw.Step();
        EXPECT_TRUE(cc.IsCameraMoved());
        EXPECT_GE(position().x, -10.f);
        EXPECT_GE(position().y, -8.f);
    }
    EXPECT_FLOAT_EQ(position().x, -10.f);
    EXPECT_FLOAT_EQ(position().y, -8.f);
    hw.MouseUp({825.f, 825.f});
    hw.Step();
    EXPECT_FALSE(cc.IsCameraMoved());
}

TEST_F(CameraTest, JitterBelowAThousandthOfAUnitMovesNothingButIsNotForgotten) {
    hw.MouseDown({400.f, 300.f});
    hw.Step();
    hw.MouseMove({400.05f, 300.f});  // 0.00083 units
    hw.Step();
    EXPECT_EQ(position(), Vec3(0.f, 0.f, -10.f));
    EXPECT_TRUE(cc.IsCameraMoved()) << "a held pointer is a pan gesture, moved or not";
    hw.MouseMove({400.1f, 300.f});  // 0.00167 units from the point still held
    hw.Step();
    EXPECT_NEAR(position().x, -0.1f / 60.f, 1e-5f);
}

TEST_F(CameraTest, WhilePausedDoubleTapsDoNothingButPanAndPinchWork) {
    world.time.SetTimeScale(0.f);
    Tap({700.f, 500.f});
    Tap({700.f, 500.f});
    EXPECT_FLOAT_EQ(size(), 5.f);
    hw.MouseDrag({400.f, 300.f}, {460.f, 300.f}, 4);
    EXPECT_NEAR(position().x, -1.f, 1e-4f);
    Pinch(50.f, 2);
    EXPECT_NEAR(size(), 4.f, 1e-4f);
}

TEST_F(CameraTest, DisabledZoomingNeitherZoomsNorClamps) {
    cc.disableZooming = true;
    camera.orthographicSize = 20.f;
    Pinch(50.f, 5);
    Tap({700.f, 500.f});
    Tap({700.f, 500.f});
    EXPECT_FLOAT_EQ(size(), 20.f);
}

TEST_F(CameraTest, ReturnCameraGoesBackToTheInitialPlacement) {
    hw.MouseDrag({400.f, 300.f}, {520.f, 420.f}, 4);
    camera.orthographicSize = 3.f;
    cc.ReturnCamera(false);
    EXPECT_EQ(position(), Vec3(0.f, 0.f, -10.f));
    EXPECT_FLOAT_EQ(size(), 3.f);
    cc.ReturnCamera(true);
    EXPECT_FLOAT_EQ(size(), 5.f);
}

TEST(CameraControllerSetUp, TakesTheMainCameraWithAWarningOrReportsThereIsNone) {
    HeadlessWorld hw;
    SceneObject& rig = hw.world().CreateObject("Rig");
    rig.AddComponent<CameraController>();
    hw.Step();
    EXPECT_TRUE(hw.LogContains(LogLevel::Error, "We can't find any camera in scene - please add it"));

    Camera& main = hw.MakeCamera(4.f);
    SceneObject& other = hw.world().CreateObject("Other");
    CameraController& cc = other.AddComponent<CameraController>();
    hw.Step();
    EXPECT_TRUE(
        hw.LogContains(LogLevel::Warning,
                       "There's no <i>camera</i> attached/assigned for <b>CameraController<b> component of "
                       "Other. We'll use first found Main Camera."));
    EXPECT_EQ(cc.controlledCamera(), &main);
    EXPECT_FLOAT_EQ(cc.initialZoom(), 4.f);
    hw.Step(3);  // the rig without a camera keeps running quietly
}

// ---- the background --------------------------------------------------------------------------

class BackgroundFit : public GameTest {};

TEST_F(BackgroundFit, AlignCameraWithBackgroundSizesTheViewToItsWidth) {
    PuzzleController& puzzle = MakePuzzle(world);
    SceneObject& bgObject = world.CreateObject("Picture");
    auto& bg = bgObject.AddComponent<SpriteDrawable>();
    bg.sprite = Sprite::Create(PlainTexture(1600, 900), {0.f, 0.f, 1600.f, 900.f}, {0.5f, 0.5f});  // 16 units
    GameController& gc = MakeGame([&](GameController& g) {
        g.puzzle = &puzzle;
        g.background = &bg;
    });
    Settle();
    hw.MouseDrag({400.f, 300.f}, {450.f, 300.f}, 3);  // the camera is off its initial spot
    ASSERT_NE(camera.transform().position().x, 0.f);

    const std::pair<float, float> cases[] = {{16.f / 9.f, 4.5f + 0.25f}, {9.f / 16.f, 15.4375f + 0.25f}};
    for (const auto& [aspect, expected] : cases) {
        camera.aspectOverride = aspect;
        gc.AlignCameraWithBackground(0.25f);
        EXPECT_NEAR(camera.orthographicSize, expected, 1e-4f) << aspect;
        EXPECT_FLOAT_EQ(cameraController.initialZoom(), camera.orthographicSize);
        EXPECT_EQ(camera.transform().position(), cameraController.initialPosition());
        EXPECT_TRUE(cameraController.enabled());
    }
}

struct AdjustCase {
    const char* name;
    Vec2 pivot;
};

class AdjustBackground : public GameTest, public ::testing::WithParamInterface<AdjustCase> {};

TEST_P(AdjustBackground, StretchesThePictureOverThePuzzle) {
    PuzzleController& puzzle = MakePuzzle(world, {.cols = 3, .rows = 2, .origin = {2.f, 3.f, 0.f}});
    SceneObject& bgObject = world.CreateObject("Picture");
    bgObject.transform().SetPosition({-4.f, 7.f, 1.f});
    auto& bg = bgObject.AddComponent<SpriteDrawable>();
    bg.sprite = Sprite::Create(PlainTexture(400, 300), {0.f, 0.f, 400.f, 300.f}, GetParam().pivot);
    GameController& gc = MakeGame([&](GameController& g) {
        g.puzzle = &puzzle;
        g.backgroundTransparency = 1.f;
    });
    gc.background = &bg;
    gc.AdjustBackground();

    EXPECT_EQ(bgObject.transform().parent(), &puzzle.transform());
    EXPECT_EQ(bgObject.transform().GetSiblingIndex(), 0);
    EXPECT_NEAR(bgObject.transform().localPosition().z, 0.2f, 1e-6f);
    const Box3 drawn = bg.bounds();
    const Box3& target = puzzle.puzzleBounds;
    EXPECT_NEAR(drawn.min().x, target.min().x, 1e-4f);
    EXPECT_NEAR(drawn.max().x, target.max().x, 1e-4f);
    EXPECT_NEAR(drawn.min().y, target.min().y, 1e-4f);
    EXPECT_NEAR(drawn.max().y, target.max().y, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Cases, AdjustBackground,
                         ::testing::Values(AdjustCase{"TopLeftPivot", {0.f, 1.f}},
                                           AdjustCase{"CentrePivot", {0.5f, 0.5f}}),
                         CaseName());

}  // namespace
}  // namespace tessaro::test
