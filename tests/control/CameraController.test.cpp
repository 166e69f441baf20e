// Pan, pinch and double-click zoom of the camera controller, and the background fitting of the
// game controller.
#include <gtest/gtest.h>

#include <cmath>

#include "GameFixture.hpp"

namespace tessaro::test {
namespace {

class CameraTest : public ::testing::Test {
  protected:
    HeadlessWorld hw{{.screenWidth = 800, .screenHeight = 600}};  // 60 pixels per unit at size 5
    World& world = hw.world();
    Camera& camera = hw.MakeCamera(5.f);
    // The controller sits on the camera's own object, so it does not have to look for a camera.
    CameraController& cc = camera.sceneObject().AddComponent<CameraController>();

    // The controller takes the camera's placement as its initial view during this frame. A test
    // that changes the camera afterwards leaves that view as it was.
    void SetUp() override { hw.Step(); }
    float size() const { return camera.orthographicSize; }
    Vec3 position() const { return camera.transform().position(); }
    Vec3 WorldAt(Vec2 screen) const { return camera.ScreenToWorldPoint({screen, 0.f}); }
    // Lets a gliding zoom arrive.
    void Arrive() {
        EXPECT_TRUE(hw.StepUntil([&] { return !cc.gliding(); }, 120));
    }
    // Press and release come in the same frame, so two Taps in a row are only a few frames apart
    // and count as a double tap. Arrive returns at once when nothing is gliding.
    void Tap(Vec2 p) {
        hw.MouseDown(p);
        hw.MouseUp(p);
        hw.Step();
        Arrive();
    }
    // Two fingers `gap` pixels apart on either side of `centre`; each moves outwards along x by
    // half of `pixelsPerFrame` each frame.
    void Pinch(float pixelsPerFrame, int frames, float gap = 200.f, Vec2 centre = {400.f, 300.f}) {
        Vec2 first = centre - Vec2(gap * 0.5f, 0.f), second = centre + Vec2(gap * 0.5f, 0.f);
        hw.TouchDown(1, first);
        hw.TouchDown(2, second);
        // This frame lets the controller see both fingers at their starting distance; the zoom is
        // then measured from there.
        hw.Step();
        for (int i = 0; i < frames; ++i) {
            // Each finger takes half of the change, so the midpoint stays at the centre and the
            // gap changes by exactly pixelsPerFrame.
            first.x -= pixelsPerFrame * 0.5f;
            second.x += pixelsPerFrame * 0.5f;
            hw.TouchMove(1, first);
            hw.TouchMove(2, second);
            hw.Step();
        }
        hw.TouchUp(2, second);
        hw.TouchUp(1, first);
        hw.Step();
    }
    void Wheel(Vec2 at, float notches) {
        // The pointer is moved first because the wheel zooms about the spot under it.
        hw.MouseMove(at);
        hw.input().MouseWheel({0.f, notches});
        hw.Step();
    }
};

TEST_F(CameraTest, PinchingZoomsWithinTheLimits) {
    EXPECT_FLOAT_EQ(cc.initialZoom(), 5.f);
    Pinch(20.f, 1);  // fingers 20 px further apart: zoom in by 0.2
    EXPECT_NEAR(size(), 4.8f, 1e-5f);
    // 50 pixels over 20 frames are 1000, worth 10 units of size at 0.01 a pixel. That is far more
    // than is left, so the size stops at the lower limit of 2.
    Pinch(50.f, 20);
    EXPECT_FLOAT_EQ(size(), 2.f);
    // Closing the gap by 650 pixels asks for 2 + 6.5 = 8.5, which the upper limit cuts to 8. The
    // starting gap of 680 leaves 30 pixels, so the fingers do not cross.
    Pinch(-10.f, 65, 680.f);
    EXPECT_FLOAT_EQ(size(), 8.f);
    EXPECT_TRUE(Equal(position(), Vec3(0.f, 0.f, -10.f))) << "a pinch about the centre does not pan";
}

TEST_F(CameraTest, APinchKeepsTheSpotBetweenTheFingersBetweenThem) {
    const Vec2 between{600.f, 450.f};
    const Vec3 spot = WorldAt(between);
    // Five frames of 30 pixels are 150, so the size falls by 1.5 to 3.5. The midpoint is off the
    // centre of the screen, so the camera has to pan along to keep the spot in place.
    Pinch(30.f, 5, 100.f, between);
    EXPECT_NEAR(size(), 3.5f, 1e-4f);
    EXPECT_NEAR(WorldAt(between).x, spot.x, 1e-3f);
    EXPECT_NEAR(WorldAt(between).y, spot.y, 1e-3f);
}

TEST_F(CameraTest, TheWheelZoomsSmoothlyAboutThePointerWithinTheLimits) {
    const Vec2 pointer{650.f, 180.f};
    const Vec3 spot = WorldAt(pointer);
    // One notch divides the size by 1.15, so two aim at 5 / 1.3225, about 3.78. A single frame
    // later the size must lie between that and 5.
    Wheel(pointer, 2.f);  // two notches away from the user: in
    EXPECT_LT(size(), 5.f);
    EXPECT_GT(size(), 5.f / (1.15f * 1.15f)) << "a glide, not a jump";
    EXPECT_TRUE(cc.gliding());
    for (int i = 0; i < 30 && cc.gliding(); ++i) {
        hw.Step();
        EXPECT_NEAR(WorldAt(pointer).x, spot.x, 1e-3f) << "the spot stays under the pointer all the way";
        EXPECT_NEAR(WorldAt(pointer).y, spot.y, 1e-3f);
    }
    Arrive();
    EXPECT_NEAR(size(), 5.f / (1.15f * 1.15f), 1e-4f);

    // Twenty notches would divide the size by about 16, and the forty back would multiply it by
    // over 260, so both glides end on a limit.
    Wheel(pointer, 20.f);
    Arrive();
    EXPECT_FLOAT_EQ(size(), 2.f);
    Wheel(pointer, -40.f);
    Arrive();
    EXPECT_FLOAT_EQ(size(), 8.f);
    EXPECT_LE(std::abs(position().x), cc.panLimits.x);

    // A trackpad pinch takes the same road: fingers apart zoom in.
    Wheel(pointer, 0.f);
    hw.input().TrackpadPinch(0.1f);
    hw.Step();
    Arrive();
    // The size is scaled by an exponential of the pinch, so equal pinches give equal ratios
    // whatever the size.
    EXPECT_NEAR(size(), 8.f * std::exp(-0.1f * cc.trackpadPinchSpeed), 1e-3f);
}

TEST_F(CameraTest, PlusAndMinusZoomAboutTheCentreAndCtrlArrowsPanWithinTheLimits) {
    // A key press changes the size by a factor of 1.25: 5 / 1.25 = 4.
    hw.KeyTap(Key::Plus);
    hw.Step();
    Arrive();
    EXPECT_NEAR(size(), 4.f, 1e-4f);
    EXPECT_TRUE(Equal(position(), Vec3(0.f, 0.f, -10.f)));
    hw.KeyTap(Key::Minus);
    hw.Step();
    // The second tap comes while the first may still be gliding, so it must build on the size
    // aimed at and not on the current one. 4 * 1.25 * 1.25 gives the 6.25 below.
    hw.KeyTap(Key::Minus);
    hw.Step();
    Arrive();
    EXPECT_NEAR(size(), 6.25f, 1e-4f);
    hw.KeyTap(Key::Equals);  // the unshifted `+`
    hw.Step();
    Arrive();
    EXPECT_NEAR(size(), 5.f, 1e-4f);

    // The arrows alone move the keyboard cursor, not the view.
    hw.input().KeyPressed(Key::Right);
    hw.StepSeconds(0.5f);
    hw.input().KeyReleased(Key::Right);
    hw.Step();
    EXPECT_FLOAT_EQ(position().x, 0.f);

    hw.input().KeyPressed(Key::Right, KeyMods::Ctrl);
    hw.StepSeconds(0.5f);
    hw.input().KeyReleased(Key::Right, KeyMods::Ctrl);
    hw.Step();
    // 0.75 view heights (7.5 units) a second for half a second.
    EXPECT_NEAR(position().x, 3.75f, 0.2f);
    hw.input().KeyPressed(Key::Down, KeyMods::Ctrl);
    // Three seconds at this speed would go 22.5 units down, so the view stops at the pan limit of
    // -8.
    hw.StepSeconds(3.f);
    hw.input().KeyReleased(Key::Down, KeyMods::Ctrl);
    hw.Step();
    EXPECT_FLOAT_EQ(position().y, -8.f);
}

TEST_F(CameraTest, DoubleTapZoomsInOnTheSpotAndBackToTheFittedCentredView) {
    const Vec2 spot{700.f, 500.f};  // world (5, 3.333)
    Tap(spot);
    hw.Step();
    // The second tap close by and soon after zooms to the smallest size and centres the view on
    // the spot.
    Tap(spot);
    EXPECT_FLOAT_EQ(size(), 2.f);
    EXPECT_NEAR(position().x, 5.f, 1e-4f);
    EXPECT_NEAR(position().y, 10.f / 3.f, 1e-4f);
    EXPECT_FLOAT_EQ(position().z, -10.f);

    // On the way back the place does not matter: a double tap anywhere restores both the size and
    // the position of the fitted view.
    Tap({100.f, 100.f});
    Tap({100.f, 100.f});
    EXPECT_FLOAT_EQ(size(), 5.f);
    EXPECT_TRUE(Equal(position(), Vec3(0.f, 0.f, -10.f))) << "back where the view was fitted";
}

TEST_F(CameraTest, TheDoubleTapSpotIsClampedToThePanArea) {
    cc.panLimits = {1.f, 2.f};
    // The spot lies at world (6.5, -4.83), outside the narrowed area on both axes, and each axis
    // is clamped by itself.
    Tap({790.f, 10.f});
    Tap({790.f, 10.f});
    EXPECT_FLOAT_EQ(position().x, 1.f);
    EXPECT_FLOAT_EQ(position().y, -2.f);
}

TEST_F(CameraTest, ClicksApartInTimeOrOnTheScreenOrAfterAPanAreNoDoubleClick) {
    Tap({400.f, 300.f});
    // Longer than the 0.3 seconds allowed between two taps.
    hw.StepSeconds(0.35f);
    Tap({400.f, 300.f});
    EXPECT_FLOAT_EQ(size(), 5.f);
    Tap({500.f, 300.f});  // quick, but 100 pixels away
    EXPECT_FLOAT_EQ(size(), 5.f);
    // The two drags bring the pointer and the camera back to where they began. Comparing only the
    // places of press and release would take this for a click.
    hw.MouseDrag({500.f, 300.f}, {540.f, 300.f}, 2);  // a pan ends on the same spot as a click
    hw.MouseDrag({540.f, 300.f}, {500.f, 300.f}, 2);
    EXPECT_FLOAT_EQ(size(), 5.f);
    // Lets the earlier clicks run out, so the next pair is judged by itself.
    hw.StepSeconds(0.35f);
    Tap({400.f, 300.f});
    hw.StepSeconds(0.1f);
    Tap({400.f, 300.f});  // within 0.3 s of the one before
    EXPECT_FLOAT_EQ(size(), 2.f);
}

TEST_F(CameraTest, DraggingTheTableMovesTheCameraTheOtherWayWithinThePanArea) {
    // At 60 pixels a unit, 180 pixels are 3 units. The table follows the pointer, so the camera
    // goes to -3.
    hw.MouseDrag({400.f, 300.f}, {580.f, 300.f}, 9);  // 3 units to the right
    EXPECT_NEAR(position().x, -3.f, 1e-4f);
    EXPECT_NEAR(position().y, 0.f, 1e-4f);
    EXPECT_FLOAT_EQ(size(), 5.f);

    hw.MouseDown({100.f, 100.f});
    hw.Step();
    // The pointer travels 725 pixels on each axis, about 12 units, which is beyond both limits.
    // The first round moves it nowhere, and IsCameraMoved must be true even then.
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
    // The step that was too small must not shift the point the pan is measured from. If it did, a
    // slow drag of such steps would be dropped piece by piece and the camera would never follow.
    hw.MouseMove({400.1f, 300.f});  // 0.00167 units from the point still held
    hw.Step();
    EXPECT_NEAR(position().x, -0.1f / 60.f, 1e-5f);
}

TEST_F(CameraTest, WhilePausedDoubleTapsDoNothingButPanAndPinchWork) {
    // With the clock at a scale of 0 the taps start no zoom, while a drag of 60 pixels still pans
    // one unit and a pinch of 100 pixels still takes 1 off the size.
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
    // 20 lies far outside the limits of 2 and 8. If one of the gestures below still ran the clamp,
    // the size would be pulled to 8 even without a zoom.
    camera.orthographicSize = 20.f;
    Pinch(50.f, 5);
    Tap({700.f, 500.f});
    Tap({700.f, 500.f});
    Wheel({700.f, 500.f}, 3.f);
    hw.KeyTap(Key::Plus);
    hw.Step(5);
    EXPECT_FLOAT_EQ(size(), 20.f);
}

TEST_F(CameraTest, ReturnCameraGoesBackToTheInitialPlacement) {
    hw.MouseDrag({400.f, 300.f}, {520.f, 420.f}, 4);
    camera.orthographicSize = 3.f;
    // With false only the position goes back and the size of 3 stays; with true the size returns
    // to its initial value as well.
    cc.ReturnCamera(false);
    EXPECT_EQ(position(), Vec3(0.f, 0.f, -10.f));
    EXPECT_FLOAT_EQ(size(), 3.f);
    cc.ReturnCamera(true);
    EXPECT_FLOAT_EQ(size(), 5.f);
}

TEST(CameraControllerSetUp, TakesTheMainCameraWithAWarningOrReportsThereIsNone) {
    HeadlessWorld hw;
    SceneObject& rig = hw.world().CreateObject("Rig");
    // There is no camera in the world yet, so the first frame logs an error instead of failing.
    rig.AddComponent<CameraController>();
    hw.Step();
    EXPECT_TRUE(hw.LogContains(LogLevel::Error, "We can't find any camera in scene - please add it"));

    // This camera sits on an object of its own, so the second controller has to find it. The
    // warning names the object that lacks one, "Other".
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
    // 1600 pixels make 16 units, so 100 pixels a unit.
    bg.sprite = Sprite::Create(PlainTexture(1600, 900), {0.f, 0.f, 1600.f, 900.f}, {0.5f, 0.5f});  // 16 units
    GameController& gc = MakeGame([&](GameController& g) {
        g.puzzle = &puzzle;
        g.background = &bg;
    });
    Settle();
    hw.MouseDrag({400.f, 300.f}, {450.f, 300.f}, 3);  // the camera is off its initial spot
    ASSERT_NE(camera.transform().position().x, 0.f);

    // A view 16 units wide at 16:9 is 9 high, and the orthographic size is half of that, 4.5. The
    // margin of 0.25 comes on top in both cases.
    const std::pair<float, float> cases[] = {{16.f / 9.f, 4.5f + 0.25f}, {9.f / 16.f, 15.4375f + 0.25f}};
    for (const auto& [aspect, expected] : cases) {
        camera.aspectOverride = aspect;
        gc.AlignCameraWithBackground(0.25f);
        EXPECT_NEAR(camera.orthographicSize, expected, 1e-4f) << aspect;
        // The new framing also becomes the controller's initial view, so zooming back out returns
        // to the fitted picture and not to the view before it.
        EXPECT_FLOAT_EQ(cameraController.initialZoom(), camera.orthographicSize);
        EXPECT_EQ(camera.transform().position(), cameraController.initialPosition());
        EXPECT_TRUE(cameraController.enabled());
    }
}

struct AdjustCase {
    const char* name;
    // The drawable's position refers to this point of the picture, so the placement has to allow
    // for it if the edges are to meet the puzzle's.
    Vec2 pivot;
};

class AdjustBackground : public GameTest, public ::testing::WithParamInterface<AdjustCase> {};

TEST_P(AdjustBackground, StretchesThePictureOverThePuzzle) {
    // Neither the puzzle nor the picture starts at the world's origin, so a placement that ignored
    // one of the offsets would show up in the bounds.
    PuzzleController& puzzle = MakePuzzle(world, {.cols = 3, .rows = 2, .origin = {2.f, 3.f, 0.f}});
    SceneObject& bgObject = world.CreateObject("Picture");
    bgObject.transform().SetPosition({-4.f, 7.f, 1.f});
    auto& bg = bgObject.AddComponent<SpriteDrawable>();
    bg.sprite = Sprite::Create(PlainTexture(400, 300), {0.f, 0.f, 400.f, 300.f}, GetParam().pivot);
    GameController& gc = MakeGame([&](GameController& g) {
        g.puzzle = &puzzle;
        g.backgroundTransparency = 1.f;
    });
    // The picture is handed over only after the game has been made, and the stretching is then
    // asked for directly.
    gc.background = &bg;
    gc.AdjustBackground();

    // As a child of the puzzle the picture moves along with it, and it comes first among its
    // siblings.
    EXPECT_EQ(bgObject.transform().parent(), &puzzle.transform());
    EXPECT_EQ(bgObject.transform().GetSiblingIndex(), 0);
    EXPECT_NEAR(bgObject.transform().localPosition().z, 0.2f, 1e-6f);
    // Comparing all four edges in world space checks scale and position at once, whichever pivot
    // the case uses.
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
