// Placement on the screen, the background picture and the debug overlay.
#include "PuzzleTestKit.hpp"

using namespace tessaro;
using namespace tessaro::test;

using PuzzlePlacement = PuzzleTest;

TEST_F(PuzzlePlacement, BackgroundIsTheFirstChildStretchedOverThePuzzle) {
    PuzzleController& p = MakePuzzle(8, 6);
    // At 400 x 300 pixels the picture measures 4 x 3 units, as the unadjusted background further
    // down shows, so covering 8 x 6 units takes a scale of 2 in both directions.
    auto image = Texture::Create(400, 300);
    image->name = "lake";
    SpriteDrawable* bg = p.GenerateBackground(image);
    ASSERT_NE(bg, nullptr);
    SceneObject& o = bg->sceneObject();
    EXPECT_EQ(o.name(), "lake_background");
    EXPECT_EQ(o.tag(), "Puzzle_Background");
    EXPECT_EQ(p.transform().GetChild(0), &o.transform());
    EXPECT_TRUE(Near(o.transform().localScale(), {2, 2, 1}));
    EXPECT_TRUE(Near(o.transform().localPosition(), {0, 0, 0.2f}));
    EXPECT_TRUE(bg->sprite->pivot == Vec2(0.5f, 0.5f));
    // Preparing again skips it.
    p.Prepare();
    // The background is a child of the puzzle like the pieces, so a Prepare that took every child
    // would end with 49 pieces here instead of 8 x 6 = 48.
    EXPECT_EQ(p.pieces.size(), 48u);

    // Not adjusted: at the world origin at its natural size, pivot at the top-left corner.
    PuzzleController& q = MakePuzzle(2, 2, true, false, "Other");
    // With the puzzle moved off the origin, a background left at the world origin can be told from
    // one that follows its puzzle.
    q.transform().SetPosition({3, 3, 0});
    SpriteDrawable* plain = q.GenerateBackground(image, false, false);
    EXPECT_TRUE(Near(plain->transform().position(), {0, 0, 0}));
    EXPECT_TRUE(Near(plain->bounds().size(), {4, 3, SpriteDrawable::kDepth}));
    EXPECT_TRUE(Near(plain->bounds().min(), {0, -3, -0.1f}));

    EXPECT_EQ(q.GenerateBackground(nullptr), nullptr);
    EXPECT_TRUE(hw.LogContains(LogLevel::Info, "There's no source image passed (or puzzle generated)"));
}

TEST_F(PuzzlePlacement, SetAnchorMovesPiecesAndBackgroundByHalfThePicture) {
    PuzzleController& p = MakePuzzle(8, 6);
    SpriteDrawable* bg = p.GenerateBackground(Texture::Create(800, 600), true, false);
    const Vec3 bgAt = bg->transform().position();
    EXPECT_EQ(p.SetAnchor(PuzzleAnchor::TopLeft), PuzzleAnchor::TopLeft);  // already in force
    EXPECT_TRUE(Near(T(p, 0).position(), {0, 0, 0}));
    EXPECT_EQ(p.SetAnchor(PuzzleAnchor::Center), PuzzleAnchor::Center);
    // Half of 8 x 6 is 4 x 3, so the centred picture has its top-left corner at (-4, 3). Piece 47
    // sits in column 7, row 5: (7, -5) plus the shift gives (3, -2).
    EXPECT_TRUE(Near(T(p, 0).position(), {-4, 3, 0}));
    EXPECT_TRUE(Near(T(p, 47).position(), {3, -2, 0}));
    EXPECT_TRUE(Near(bg->transform().position(), bgAt + Vec3(-4, 3, 0)));
    EXPECT_EQ(p.anchoring, PuzzleAnchor::Center);
    EXPECT_EQ(p.SetAnchor(PuzzleAnchor::TopLeft), PuzzleAnchor::TopLeft);
    EXPECT_TRUE(Near(T(p, 0).position(), {0, 0, 0}));

    PuzzleController& unprepared = MakePuzzle(2, 2, false, false, "Unprepared");
    // The return value is the anchor in force, not the one asked for, so a refused call shows as a
    // difference between the two.
    EXPECT_EQ(unprepared.SetAnchor(PuzzleAnchor::Center), PuzzleAnchor::TopLeft);
    EXPECT_TRUE(hw.LogContains(LogLevel::Info, "<b>PuzzleController: </b> <i> Can't set puzzle anchor</i>."));
}

TEST_F(PuzzlePlacement, AlignWithCameraCenterMovesThePuzzleAndSizesTheCamera) {
    Camera& camera = hw.MakeCamera(5.f);
    camera.transform().SetPosition({2, 1, -10});
    PuzzleController& p = MakePuzzle(10, 4);
    p.horizontalAreasSize.x = 5;
    p.horizontalAreaOffset.x = 1;
    // A null camera stands for the one in the scene. The puzzle's origin takes the camera's x and
    // y and keeps its own z of 0 rather than the camera's -10.
    p.AlignWithCameraCenter(nullptr, true);
    EXPECT_TRUE(Near(p.transform().position(), {2, 1, 0}));
    EXPECT_FLOAT_EQ(camera.orthographicSize, 6.f);  // ceil((10 + (5 + 1) * 2) * 0.25)

    p.AlignWithCameraCenter(&camera, false, true, 1.5f);
    // With the second argument false the middle of the picture goes to the camera: half of 10 x 4
    // is (5, 2), so the origin lands at (-3, 3). The size is the earlier 6 plus the 1.5 passed
    // last.
    EXPECT_TRUE(Near(p.transform().position(), {2 - 5, 1 + 2, 0}));
    EXPECT_FLOAT_EQ(camera.orthographicSize, 7.5f);
    p.AlignWithCameraCenter(&camera, false, false, 4.f);
    EXPECT_FLOAT_EQ(camera.orthographicSize, 7.5f);
}

TEST_F(PuzzlePlacement, FitToScreenFillsTheWidthAndAlignsTheTop) {
    Camera& camera = hw.MakeCamera(5.f);  // 800 x 600
    // Filling a width of 8 on an 800 x 600 screen shows 8 * 600 / 800 = 6 units of height, twice
    // the puzzle's 3. The spare half is what makes top, centre and bottom alignment give different
    // views.
    PuzzleController& p = MakePuzzle(8, 3);
    p.FitToScreen(&camera, ScreenAnchor::None);
    EXPECT_TRUE(Near(camera.transform().position(), {0, 0, -10}));
    EXPECT_FLOAT_EQ(camera.orthographicSize, 5.f);

    p.FitToScreen(&camera, ScreenAnchor::TopLeft);
    const Vec3 topLeft = camera.WorldToViewportPoint({0, 0, 0});
    const Vec3 right = camera.WorldToViewportPoint({8, -3, 0});
    EXPECT_NEAR(topLeft.x, 0.f, 1e-4f);
    EXPECT_NEAR(right.x, 1.f, 1e-4f);
    EXPECT_NEAR(topLeft.y, 1.f, 1e-4f);

    // Centre and bottom for a puzzle whose top edge lies at y = 0.
    p.FitToScreen(&camera, ScreenAnchor::Center);
    EXPECT_NEAR(camera.WorldToViewportPoint({4, -1.5f, 0}).y, 0.5f, 1e-4f);
    p.FitToScreen(&camera, ScreenAnchor::BottomLeft);
    EXPECT_NEAR(camera.WorldToViewportPoint({4, -3, 0}).y, 0.f, 1e-4f);
}

TEST_F(PuzzlePlacement, NoCameraOnlyLogs) {
    PuzzleController& p = MakePuzzle(2, 2);
    p.AlignWithCameraCenter(nullptr, true);
    EXPECT_TRUE(hw.LogContains(LogLevel::Info, "Please ensure that <i>_camera</i> exists"));
    EXPECT_TRUE(Near(p.transform().position(), {0, 0, 0}));
}

TEST_F(PuzzlePlacement, FitToScreenLeavesTheCameraAloneWhenThereIsNothingToFit) {
    // No anchor; a puzzle not prepared yet (no box: the size would collapse to zero).
    Camera& camera = hw.MakeCamera(5.f);
    // Both cases use this one camera, so a change made by the first would also fail the second.
    camera.transform().SetPosition({1.f, 2.f, -10.f});
    PuzzleController& unprepared = MakePuzzle(3, 2, false, false, "Unprepared");
    PuzzleController& prepared = MakePuzzle(3, 2, true, false, "Prepared");
    struct Case {
        const char* name;
        PuzzleController* puzzle;
        ScreenAnchor anchor;
    };
    for (const Case& c : {Case{"no anchor", &prepared, ScreenAnchor::None},
                          Case{"unprepared", &unprepared, ScreenAnchor::Center}}) {
        SCOPED_TRACE(c.name);
        c.puzzle->FitToScreen(&camera, c.anchor);
        EXPECT_FLOAT_EQ(camera.orthographicSize, 5.f);
        EXPECT_TRUE(Near(camera.transform().position(), {1.f, 2.f, -10.f}));
    }
}

TEST_F(PuzzlePlacement, FitToScreenWithoutAnyCameraOnlyLogs) {
    PuzzleController& p = MakePuzzle(2, 2);
    p.FitToScreen(nullptr, ScreenAnchor::TopLeft);
    EXPECT_TRUE(hw.LogContains(LogLevel::Info, "Please ensure that <i>_camera</i> exists"));
}

TEST_F(PuzzlePlacement, DebugOverlayDrawsTheBoxesInTheirColours) {
    PuzzleController& p = MakePuzzle(2, 2);
    p.decomposeToTop = true;
    Loosen(p, 1, {-4, 0, 0});
    Loosen(p, 2, {-6, 0, 0});
    hw.Step();
    // The press is not released, so one of the two loose pieces is held while the overlay draws,
    // and their boxes differ in colour.
    p.ProcessPuzzle(Centre(p, 2), true, 0.f);
    DebugDraw& debug = world().debug;
    debug.enabled = true;
    PuzzleController::debugDraw = true;
    hw.Step();
    // The flag is static and shared by every controller, so it goes off before the first ASSERT,
    // which could leave the test early and keep the overlay on for later tests.
    PuzzleController::debugDraw = false;
    // Two pieces, the picture, three areas: four lines each.
    ASSERT_EQ(debug.lines().size(), 24u);
    EXPECT_EQ(debug.lines()[0].color, ColorRGBA::White());
    EXPECT_EQ(debug.lines()[4].color, ColorRGBA::Green());
    EXPECT_EQ(debug.lines()[8].color, ColorRGBA::Gray());
    EXPECT_EQ(debug.lines()[12].color, ColorRGBA(0.5f, 0.5f, 0.5f, 0.3f));
    // The left area ends half a piece left of the picture.
    float leftAreaMaxX = -1e9f;
    for (size_t i = 12; i < 16; ++i) leftAreaMaxX = std::max(leftAreaMaxX, debug.lines()[i].from.x);
    EXPECT_NEAR(leftAreaMaxX, -0.5f, 1e-5f);
}

TEST_F(PuzzlePlacement, DebugOverlayDrawsEachScatterAreaAtItsPlaceAndSize) {
    PuzzleController& p = MakePuzzle(6, 5, false);
    // Turned off before Prepare, so that the areas keep the offsets written here.
    p.autoHorizontalAreaOffset = p.autoVerticalAreaOffset = false;
    p.horizontalAreasSize = {3, 6, 5};
    p.horizontalAreaOffset = {0.7f, 0.4f, 1};
    p.verticalAreasSize = {8, 2.5f, 5};
    p.verticalAreaOffset = {0.3f, 0.6f, 2};
    p.Prepare();
    p.decomposeToTop = p.decomposeToBottom = true;
    DebugDraw& debug = world().debug;
    debug.enabled = true;
    p.DrawDebug();
    // The picture (x 0..6, y -5..0), then left, right, top and bottom: min x, max x, min y, max y, z.
    const float expected[5][5] = {
        {0, 6, -5, 0, 0},
        {-3.7f, -0.7f, -2.5f + 0.4f - 3, -2.5f + 0.4f + 3, 1},
        {6.7f, 9.7f, -2.5f + 0.4f - 3, -2.5f + 0.4f + 3, 1},
        {3.3f - 4, 3.3f + 4, 0.6f, 0.6f + 2.5f, 2},
        {3.3f - 4, 3.3f + 4, -5.6f - 2.5f, -5.6f, 2},
    };
    // For the left area, x ends 0.7 short of the picture at -0.7 and starts 3 further out at -3.7;
    // y is centred at -2.5 + 0.4 = -2.1 and reaches 3 both ways, -5.1 to 0.9. Offsets away from
    // the picture mirror between opposite sides, those along it do not.
    ASSERT_EQ(debug.lines().size(), 20u);
    for (size_t box = 0; box < 5; ++box) {
        SCOPED_TRACE(box);
        // The extremes over both ends of all four lines give the box whatever corner the drawing
        // starts at and whichever way round it goes.
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (size_t i = box * 4; i < box * 4 + 4; ++i) {
            const DebugDraw::Line& l = debug.lines()[i];
            minX = std::min({minX, l.from.x, l.to.x});
            maxX = std::max({maxX, l.from.x, l.to.x});
            minY = std::min({minY, l.from.y, l.to.y});
            maxY = std::max({maxY, l.from.y, l.to.y});
            EXPECT_NEAR(l.from.z, expected[box][4], 1e-5f);
        }
        EXPECT_NEAR(minX, expected[box][0], 1e-5f);
        EXPECT_NEAR(maxX, expected[box][1], 1e-5f);
        EXPECT_NEAR(minY, expected[box][2], 1e-5f);
        EXPECT_NEAR(maxY, expected[box][3], 1e-5f);
    }
}
