/*
 * Checks how a canvas scales, places and hit-tests its elements in a headless world. The scale and
 * layout tests set a screen size, then compare ScaleFactor() or ScreenRectOf() with values worked
 * out by hand, in pixels with y pointing up. The pointer tests share a fixture of two overlapping
 * buttons: they feed in mouse or touch input, step the world so that it is routed, then read the
 * click counters, the hovered widget and IsPointerOverUI().
 */
#include "platform/ui/Canvas.hpp"

#include <gtest/gtest.h>

#include "HeadlessWorld.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "ui/UiBuilders.hpp"

namespace tessaro {
namespace {

using test::HeadlessWorld;
using test::MakeCanvas;
using test::MakeElement;

// Compares with a small tolerance, because scaled positions are float products that need not come
// out exact.
void ExpectRect(const RectF& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.width, w, 1e-3f);
    EXPECT_NEAR(r.height, h, 1e-3f);
}

struct ScaleCase {
    const char* name;
    int screenW, screenH;
    ScreenMatchMode mode;
    // Blend between the axis ratios: 0 follows the width, 1 the height. Expand and Shrink give the
    // same result whatever it holds.
    float match;
    float scale;
};

TEST(CanvasScale, FitsTheReferenceLayoutToAnyScreen) {
    // Each axis has a ratio of screen to reference. Expand takes the smaller: 2400 / 1280 = 1.875
    // and 1080 / 720 = 1.5 give 1.5. Shrink takes the larger. The halfway match blends logarithms:
    // 0.5 and 1 give 2 to the power -0.5, about 0.7071, where a plain average would give 0.75.
    const ScaleCase cases[] = {
        {"same size", 1280, 720, ScreenMatchMode::Expand, 0.5f, 1.f},
        {"landscape phone, wider", 2400, 1080, ScreenMatchMode::Expand, 0.5f, 1.5f},
        {"portrait phone", 1080, 2400, ScreenMatchMode::Expand, 0.5f, 1080.f / 1280.f},
        {"shrink covers", 1080, 2400, ScreenMatchMode::Shrink, 0.5f, 2400.f / 720.f},
        {"match width", 640, 720, ScreenMatchMode::MatchWidthOrHeight, 0.f, 0.5f},
        {"match height", 640, 720, ScreenMatchMode::MatchWidthOrHeight, 1.f, 1.f},
        {"match halfway (log blend)", 640, 720, ScreenMatchMode::MatchWidthOrHeight, 0.5f, 0.70710678f},
    };
    HeadlessWorld hw;
    Canvas& canvas = MakeCanvas(hw.world(), {1280.f, 720.f});
    // One canvas serves all rows with no frame stepped in between, so the scale has to follow the
    // current screen and settings at once.
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        hw.world().screen.width = c.screenW;
        hw.world().screen.height = c.screenH;
        canvas.screenMatchMode = c.mode;
        canvas.matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas.ScaleFactor(), c.scale, 1e-5f);
        // The surface always covers the whole screen.
        EXPECT_NEAR(canvas.size().x * c.scale, static_cast<float>(c.screenW), 1e-2f);
        // In the 2400 x 1080 row the canvas measures 1600 x 720 units: the spare width goes to the
        // canvas instead of stretching the layout.
        EXPECT_NEAR(canvas.size().y * c.scale, static_cast<float>(c.screenH), 1e-2f);
    }
}

TEST(CanvasLayout, AnchorsPivotAndPositionPlaceElements) {
    HeadlessWorld hw({.screenWidth = 800, .screenHeight = 600});
    Canvas& canvas = MakeCanvas(hw.world(), {800.f, 600.f});
    Transform& root = canvas.transform();

    // Pinned to the centre: the anchored position moves the pivot (the centre) off the middle.
    SceneObject& centred = MakeElement(hw.world(), "centred", root, {-150.f, 20.f}, {100.f, 50.f});
    ExpectRect(canvas.ScreenRectOf(centred), 400.f - 150.f - 50.f, 300.f + 20.f - 25.f, 100.f, 50.f);

    // Top-right corner with its pivot at its own top-right: it hangs inside the corner.
    SceneObject& corner = MakeElement(hw.world(), "corner", root, {-10.f, -10.f}, {80.f, 40.f}, {1.f, 1.f});
    // The anchored position places the pivot, here at (790, 590). With the pivot left at the
    // centre, the 80 wide element would reach x = 830, past the screen edge.
    test::Get<RectTransform>(corner).pivot = {1.f, 1.f};
    ExpectRect(canvas.ScreenRectOf(corner), 800.f - 10.f - 80.f, 600.f - 10.f - 40.f, 80.f, 40.f);

    // Stretched with an inset, and a child pinned to its bottom-left.
    SceneObject& panel = MakeElement(hw.world(), "panel", root, {0.f, 0.f}, {0.f, 0.f});
    // Replaces the centre anchor and zero size from MakeElement: 50 units off every side leave 700
    // x 500 of the 800 x 600 canvas.
    test::Get<RectTransform>(panel).Stretch(50.f);
    ExpectRect(canvas.ScreenRectOf(panel), 50.f, 50.f, 700.f, 500.f);
    SceneObject& inner =
        MakeElement(hw.world(), "inner", panel.transform(), {30.f, 30.f}, {20.f, 20.f}, {0.f, 0.f});
    // The child's centre lies 30 units from the panel's corner at (50, 50), and half its size of
    // 20 comes off again: 50 + 30 - 10 = 70.
    ExpectRect(canvas.ScreenRectOf(inner), 50.f + 20.f, 50.f + 20.f, 20.f, 20.f);

    // Half the local scale shrinks the panel about its pivot, its child with it.
    panel.transform().SetLocalScale({0.5f, 0.5f, 1.f});
    // The centre (400, 300) stays put while 700 x 500 becomes 350 x 250, so the corner moves to
    // (225, 175). The child's offset of 20 and size of 20 both halve to 10.
    ExpectRect(canvas.ScreenRectOf(panel), 400.f - 175.f, 300.f - 125.f, 350.f, 250.f);
    ExpectRect(canvas.ScreenRectOf(inner), 225.f + 10.f, 175.f + 10.f, 10.f, 10.f);
}

TEST(CanvasLayout, FollowsALiveResize) {
    HeadlessWorld hw({.screenWidth = 1280, .screenHeight = 720});
    Canvas& canvas = MakeCanvas(hw.world(), {1280.f, 720.f});
    SceneObject& bottomRight =
        MakeElement(hw.world(), "bar", canvas.transform(), {-50.f, 50.f}, {100.f, 100.f}, {1.f, 0.f});
    ExpectRect(canvas.ScreenRectOf(bottomRight), 1280.f - 100.f, 0.f, 100.f, 100.f);
    // Turned to portrait: scale 720 / 1280 and the element stays in the bottom-right corner.
    hw.world().screen.width = 720;
    hw.world().screen.height = 1280;
    float s = 720.f / 1280.f;
    // The 100 unit element is now 56.25 pixels wide and starts at 663.75. No frame is stepped
    // after the resize, so the rectangle must come from the current screen size.
    ExpectRect(canvas.ScreenRectOf(bottomRight), 720.f - 100.f * s, 0.f, 100.f * s, 100.f * s);
}

// Two overlapping buttons and a panel: who gets the pointer.
class PointerRouting : public ::testing::Test {
  protected:
    // Members are initialised in declaration order, and this order matters: the canvas needs the
    // world, and the buttons need both the canvas and their counters.
    HeadlessWorld hw{{.screenWidth = 800, .screenHeight = 600}};
    Canvas& canvas = MakeCanvas(hw.world(), {800.f, 600.f});
    int lowerClicks = 0, upperClicks = 0;
    // On screen this button covers x 350 to 450 and the upper one 400 to 500, both y 250 to 350.
    // They share x 400 to 450.
    Button& lower = MakeButton("lower", {0.f, 0.f}, lowerClicks);
    Button& upper = MakeButton("upper", {50.f, 0.f}, upperClicks);  // drawn later: on top

    Button& MakeButton(const char* name, Vec2 pos, int& counter) {
        SceneObject& o = MakeElement(hw.world(), name, canvas.transform(), pos, {100.f, 100.f});
        o.AddComponent<Image>();
        Button& b = o.AddComponent<Button>();
        // The listener keeps a reference to the counter, so the counter must live as long as the
        // button can be clicked.
        b.onClick.AddListener([&counter] { ++counter; });
        return b;
    }
    // Press and release both arrive before a single step, so a click that fits within one frame
    // has to count too.
    void Click(Vec2 p) {
        hw.MouseDown(p);
        hw.MouseUp(p);
        hw.Step();
    }
};

TEST_F(PointerRouting, ClickGoesToTheTopmostWidgetOnly) {
    Click({420.f, 300.f});  // both buttons cover this point
    EXPECT_EQ(upperClicks, 1);
    EXPECT_EQ(lowerClicks, 0);
    Click({360.f, 300.f});  // only the lower one
    EXPECT_EQ(lowerClicks, 1);
    Click({700.f, 100.f});  // nothing
    EXPECT_EQ(lowerClicks + upperClicks, 2);
}

TEST_F(PointerRouting, ReportsPointerOverUiForTheGame) {
    hw.MouseMove({360.f, 300.f});
    hw.Step();
    EXPECT_TRUE(hw.input().IsPointerOverUI());
    EXPECT_EQ(canvas.hovered(), &lower);
    hw.MouseMove({700.f, 100.f});
    // Hover is read only after a step, once the new mouse position has been processed.
    hw.Step();
    EXPECT_FALSE(hw.input().IsPointerOverUI());
    EXPECT_EQ(canvas.hovered(), nullptr);
}

TEST_F(PointerRouting, PressAndReleaseMustBeOnTheSameWidget) {
    hw.MouseDown({360.f, 300.f});
    hw.Step();
    hw.MouseMove({700.f, 100.f});
    hw.Step();
    hw.MouseUp({700.f, 100.f});
    hw.Step();
    EXPECT_EQ(lowerClicks, 0);
    // Pressed on the lower one, released over the upper one: nobody clicks.
    hw.MouseDown({360.f, 300.f});
    hw.Step();
    // x = 470 lies beyond the lower button's right edge at 450, so only the upper one is under the
    // release.
    hw.MouseUp({470.f, 300.f});
    hw.Step();
    EXPECT_EQ(lowerClicks + upperClicks, 0);
}

TEST_F(PointerRouting, APanelOnTopBlocksTheButtonsBelow) {
    // Created after the buttons, so it is drawn over them and meets the pointer first.
    SceneObject& panel = MakeElement(hw.world(), "panel", canvas.transform(), {0.f, 0.f}, {0.f, 0.f});
    test::Get<RectTransform>(panel).Stretch();
    Image& shade = panel.AddComponent<Image>();
    shade.color = {0.f, 0.f, 0.f, 0.5f};
    Click({360.f, 300.f});
    EXPECT_EQ(lowerClicks, 0);
    // The panel has no button, yet its image alone counts as UI under the pointer.
    EXPECT_TRUE(hw.input().IsPointerOverUI());
    // A panel that lets the pointer through (no raycast target) does not block.
    shade.raycastTarget = false;
    Click({360.f, 300.f});
    EXPECT_EQ(lowerClicks, 1);
    // Hidden, it blocks nothing either.
    shade.raycastTarget = true;
    panel.SetActive(false);
    Click({360.f, 300.f});
    EXPECT_EQ(lowerClicks, 2);
}

TEST_F(PointerRouting, AHigherCanvasTakesThePointerFirst) {
    // Sorting order 10 puts this canvas above the fixture's, which has order 0. Its button covers
    // x 310 to 410, so both buttons lie under x = 360.
    Canvas& overlay = MakeCanvas(hw.world(), {800.f, 600.f}, 10, "Overlay");
    int overlayClicks = 0;
    SceneObject& o =
        MakeElement(hw.world(), "overlayButton", overlay.transform(), {-40.f, 0.f}, {100.f, 100.f});
    o.AddComponent<Image>();
    o.AddComponent<Button>().onClick.AddListener([&] { ++overlayClicks; });
    Click({360.f, 300.f});
    EXPECT_EQ(overlayClicks, 1);
    EXPECT_EQ(lowerClicks, 0);
}

TEST_F(PointerRouting, ATapOnATouchScreenClicks) {
    hw.TouchDown(7, {360.f, 300.f});
    hw.Step();
    EXPECT_TRUE(hw.input().IsPointerOverUI());
    hw.TouchUp(7, {360.f, 300.f});
    hw.Step();
    EXPECT_EQ(lowerClicks, 1);
    // With no finger down, nothing is hovered.
    hw.Step();
    EXPECT_EQ(canvas.hovered(), nullptr);
    EXPECT_FALSE(hw.input().IsPointerOverUI());
}

// The child covers the whole button and has no Button of its own, so the click it receives must
// pass up to its parent.
TEST_F(PointerRouting, ALabelOverAButtonStillClicksIt) {
    SceneObject& text = MakeElement(hw.world(), "text", lower.transform(), {0.f, 0.f}, {100.f, 100.f});
    auto& img = text.AddComponent<Image>();  // a raycast target child, such as an icon
    img.color = ColorRGBA::Red();
    Click({360.f, 300.f});
    EXPECT_EQ(lowerClicks, 1);
}

}  // namespace
}  // namespace tessaro
