// The game controller's set-up and frame loop, played through the headless world.
#include <gtest/gtest.h>

#include "GameFixture.hpp"
#include "platform/ads/HouseAdSdk.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "ui/UiBuilders.hpp"

namespace tessaro::test {
namespace {

// Plays the game controller through simulated input and stepped frames, and checks the results on
// the camera, the puzzle, the sounds, the clocks and the panels. The fixture owns one prepared 3 ×
// 2 puzzle, which Start hands to a controller before enabling it, because enabling runs the set-up
// that scatters the pieces. A test then sends input and steps a frame so that the controllers act
// on it. Play counts add up from the start of a test, so an expected number includes earlier
// gestures. The catalogue and hand-over tests build their own puzzles and check which one the
// controller ends up playing.
class FrameLoop : public GameTest {
  protected:
    PuzzleController& puzzle = MakePuzzle(world, {.cols = 3, .rows = 2});

    // The puzzle is assigned before configure runs, so a test can still override it, and both
    // happen while the controller's object is inactive. Settle then lets the scatter end; a
    // position read earlier could belong to a piece still gliding.
    GameController& Start(const std::function<void(GameController&)>& configure = {}) {
        GameController& gc = MakeGame([&](GameController& g) {
            g.puzzle = &puzzle;
            if (configure) configure(g);
        });
        Settle();
        return gc;
    }
    // The index counts through the list of loose pieces and is not a piece id. The `at` call
    // throws when fewer pieces are loose than the test assumes.
    Vec3 LooseCentre(int listIndex = 0) {
        const int id = puzzle.GetMovedPieces().at(static_cast<size_t>(listIndex));
        return CentreOf(puzzle.pieces[static_cast<size_t>(id)]);
    }
};

TEST_F(FrameLoop, APressOnEmptyTablePansAndNeverPicks) {
    Start();
    cameraController.panLimits = {0.5f, 0.5f};  // the pan stops soon, so the pointer reaches a piece
    const Vec3 cameraStart = camera.transform().position();
    const Vec3 empty{0.5f, 0.f, 0.f};  // inside the picture: every piece lies scattered beside it
    ASSERT_EQ(puzzle.GetPointedPieceId(empty, true), -1);
    const Vec3 piece = LooseCentre();

    hw.MouseDown(Screen(empty));
    hw.Step();
    EXPECT_TRUE(cameraController.enabled());
    EXPECT_TRUE(cameraController.IsCameraMoved());
    // Both ends are projected again in each round because the pan moves the camera, which shifts
    // where a world point appears on the screen. At i = 12 the fraction is 1, so the pointer lands
    // on the piece as the camera sees it at that moment.
    for (int i = 1; i <= 12; ++i) {
        hw.MouseMove(Screen(empty) + (Screen(piece) - Screen(empty)) * (static_cast<float>(i) / 12.f));
        hw.Step();
        EXPECT_EQ(puzzle.GetCurrentPiece(), nullptr) << "frame " << i;
    }
    // Without this check the test could pass merely because the pointer missed the piece. Here a
    // pick would have been possible, and only the press having begun on the table prevents it.
    EXPECT_NE(puzzle.GetPointedPieceId(GameController::GetPointerPosition(&camera), true), -1)
        << "the pointer ends over a loose piece";
    // Releasing at the pointer's present position adds no last movement to the gesture.
    hw.MouseUp(Vec2(hw.input().mousePosition()));
    hw.Step();

    EXPECT_EQ(puzzle.GetCurrentPiece(), nullptr);
    EXPECT_EQ(audio.PlayCount("grab"), 0);
    EXPECT_NE(camera.transform().position(), cameraStart);
}

TEST_F(FrameLoop, APressOnAPieceSwitchesPanningOffInTheSameFrame) {
    Start();
    const Vec3 cameraStart = camera.transform().position();
    const Vec3 from = LooseCentre();

    hw.MouseDown(Screen(from));
    // A single frame must both pick the piece and switch panning off. If panning stopped one frame
    // later, the camera could already have slipped under the held piece.
    hw.Step();
    ASSERT_NE(puzzle.GetCurrentPiece(), nullptr);
    EXPECT_FALSE(cameraController.enabled());
    EXPECT_EQ(audio.PlayCount("grab"), 1);

    // The piece is carried upwards in steps of 0.25, two units in total, which is enough movement
    // to shift the camera if panning were still on.
    for (int i = 1; i <= 8; ++i) {
        hw.MouseMove(Screen(from + Vec3(0.f, 0.25f * static_cast<float>(i), 0.f)));
        hw.Step();
        EXPECT_FALSE(cameraController.enabled());
    }
    EXPECT_EQ(camera.transform().position(), cameraStart);

    hw.MouseUp(Vec2(hw.input().mousePosition()));
    hw.Step();
    EXPECT_EQ(puzzle.GetCurrentPiece(), nullptr);
    EXPECT_TRUE(cameraController.enabled()) << "enabled again in the frame of the release";
    EXPECT_EQ(audio.PlayCount("drop"), 1);
}

TEST_F(FrameLoop, APressThatStartsOnAButtonNeverPicksPansOrCountsAsAClickButAHeldPieceCrossesButtons) {
    Start();
    // The fixture switches this off for its other tests. It has to be on here, or two quick taps
    // could not zoom even if they were wrongly counted as clicks of the table.
    cameraController.doubleClickZooming = true;
    // The loose pieces where the test wants them: 0 under the button, 1 away from it.
    const std::vector<int> loose = puzzle.GetMovedPieces();
    ASSERT_EQ(loose.size(), 6u);
    // The six pieces go to x = -5, -3, -1, 1, 3 and 5. Being one unit wide and two apart, they do
    // not touch, so a press finds only the intended piece.
    for (size_t i = 0; i < loose.size(); ++i)
        puzzle.MovePiece(loose[i], {-5.f + 2.f * static_cast<float>(i), -3.5f, 0.f}, false, 0.f);
    Canvas& canvas = MakeCanvas(world, {800.f, 600.f});
    const Vec3 covered = CentreOf(puzzle.pieces[static_cast<size_t>(loose[0])]);
    const Vec2 button = Screen(covered);
    // Element positions count from the middle of the canvas, so half of 800 × 600 is taken off the
    // screen point. The button then sits exactly over piece loose[0], and a press there would pick
    // that piece if the button did not take it.
    SceneObject& buttonObject =
        MakeElement(world, "Button", canvas.transform(), button - Vec2(400.f, 300.f), {80.f, 80.f});
    buttonObject.AddComponent<Image>();
    int clicks = 0;
    buttonObject.AddComponent<Button>().onClick.AddListener([&] { ++clicks; });
    hw.Step();
    const Vec3 cameraStart = camera.transform().position();

    // Two quick taps (the rotate button pressed twice): two clicks, no double click, no pick.
    for (int tap = 0; tap < 2; ++tap) {
        hw.MouseDown(button);
        hw.Step();
        hw.MouseUp(button);
        hw.Step();
    }
    // The extra frames give a wrongly started zoom time to show in the camera size before it is
    // checked.
    hw.Step(10);
    EXPECT_EQ(clicks, 2);
    EXPECT_FLOAT_EQ(camera.orthographicSize, 5.f) << "taps on a button never zoom";
    // A press on the button slid off it: it neither picks nor pans.
    hw.MouseDrag(button, button + Vec2(120.f, 60.f), 6);
    EXPECT_EQ(audio.PlayCount("grab"), 0) << "the press began over the button";
    EXPECT_EQ(camera.transform().position(), cameraStart) << "nor does it pan";

    const Vec3 start = CentreOf(puzzle.pieces[static_cast<size_t>(loose[1])]);
    hw.MouseDown(Screen(start));
    hw.Step();
    ASSERT_NE(puzzle.GetCurrentPiece(), nullptr);
    // The pointer is kept so that the loop can tell this same piece from another one picked up on
    // the way.
    const PuzzlePiece* held = puzzle.GetCurrentPiece();
    // The path runs from the piece (a) to the middle of the button (b) and then on in the same
    // direction by half that distance (c).
    const Vec2 a = Screen(start), b = button, c = b + (b - a) * 0.5f;
    for (int i = 1; i <= 20; ++i) {
        const float t = static_cast<float>(i) / 20.f;
        // The first leg takes about two thirds of the steps. At i = 13, t is 0.65 and the pointer
        // has covered 97% of the way to b; at i = 14, t is 0.70 and it is already 9% along the leg
        // from b to c. The held piece therefore passes over the button in mid-drag.
        hw.MouseMove(t < 0.67f ? a + (b - a) * (t / 0.67f) : b + (c - b) * ((t - 0.67f) / 0.33f));
        hw.Step();
        ASSERT_EQ(puzzle.GetCurrentPiece(), held) << "step " << i;
    }
    hw.MouseUp(c);
    hw.Step();
    EXPECT_EQ(puzzle.GetCurrentPiece(), nullptr);
    // The count covers the whole test, so one grab also confirms that the taps and the slide off
    // the button picked nothing.
    EXPECT_EQ(audio.PlayCount("grab"), 1);
    EXPECT_EQ(clicks, 2) << "a drop over the button is no click of it";
}

TEST_F(FrameLoop, APiecesPickAndDropAreNoClicksOfTheTableAndTheWheelOverAWidgetDoesNotZoom) {
    Start();
    cameraController.doubleClickZooming = true;
    const std::vector<int> loose = puzzle.GetMovedPieces();
    for (size_t i = 0; i < loose.size(); ++i)
        puzzle.MovePiece(loose[i], {-5.f + 2.f * static_cast<float>(i), -3.5f, 0.f}, false, 0.f);
    // This piece is set apart from the row so that the table point two units below it is free,
    // which the assertion below confirms.
    puzzle.MovePiece(loose[0], {-4.f, 3.f, 0.f}, false, 0.f);
    const Vec2 piece = Screen({-4.f, 3.f, 0.f}), table = Screen({-4.f, 1.f, 0.f});
    ASSERT_EQ(puzzle.GetPointedPieceId({-4.f, 1.f, 0.f}, true), -1);
    // A tap on a piece (it is picked and dropped in place), then one on the table at once.
    for (const Vec2& at : {piece, table}) {
        hw.MouseDown(at);
        hw.Step();
        hw.MouseUp(at);
        hw.Step();
    }
    hw.Step(20);
    EXPECT_EQ(audio.PlayCount("grab"), 1);
    EXPECT_FLOAT_EQ(camera.orthographicSize, 5.f);

    Canvas& canvas = MakeCanvas(world, {800.f, 600.f});
    // The panel has an Image but no Button, so a plain picture is enough to keep the wheel from
    // the table. Centred and 200 wide and high, it covers 300 to 500 across and 200 to 400
    // upright: (400, 300) is over it and (700, 100) is beside it.
    MakeElement(world, "Panel", canvas.transform(), {0.f, 0.f}, {200.f, 200.f}).AddComponent<Image>();
    hw.Step();
    hw.MouseMove({400.f, 300.f});
    hw.input().MouseWheel({0.f, 3.f});
    hw.Step(20);
    EXPECT_FLOAT_EQ(camera.orthographicSize, 5.f);
    hw.MouseMove({700.f, 100.f});
    hw.input().MouseWheel({0.f, 3.f});
    hw.Step(20);
    EXPECT_LT(camera.orthographicSize, 5.f) << "beside the widget the wheel zooms";
}

TEST_F(FrameLoop, TheTwoFingerTwistGivesTheSignedChangeOfTheAngleSeenFromTheOrigin) {
    GameController& gc = Start();
    hw.MouseDown({300.f, 200.f});
    // The direction is read before the next step, while the move still differs from the position
    // of the last frame. After a step that difference would be gone.
    hw.MouseMove({350.f, 240.f});
    EXPECT_EQ(gc.GetRotationDirection(), 0.f) << "a mouse never turns";
    hw.MouseUp({350.f, 240.f});
    hw.Step();

    hw.TouchDown(1, {100.f, 0.f});
    hw.Step();
    // This finger's own angle changes from 0 to about 26.6 degrees, so the zero below comes from
    // the number of fingers and not from a lack of movement.
    hw.TouchMove(1, {100.f, 50.f});
    EXPECT_EQ(gc.GetRotationDirection(), 0.f) << "one finger never turns";

    hw.TouchDown(2, {0.f, 100.f});
    hw.Step();
    // Seen from the screen origin the second finger goes from 90 to 135 degrees, the first stays.
    hw.TouchMove(2, {-100.f, 100.f});
    // The line between the two fingers turns by only about 12.5 degrees here, so the 45 can only
    // come from angles measured at the origin.
    EXPECT_NEAR(gc.GetRotationDirection(), 45.f, 1e-3f);
    hw.Step();
    // The step before made the 135 degree position the starting point, so moving back gives the
    // same amount with the opposite sign.
    hw.TouchMove(2, {0.f, 100.f});
    EXPECT_NEAR(gc.GetRotationDirection(), -45.f, 1e-3f);
}

struct WinCase {
    // CaseName turns this into part of the test's name, so it must be unique within the suite and
    // hold only letters, digits or underscores.
    const char* name;
    bool background;
    bool invertRules;
    bool piecesHidden;
};

class Win : public GameTest, public ::testing::WithParamInterface<WinCase> {};

TEST_P(Win, HidesThePiecesOnlyWithABackgroundAndNormalRules) {
    const WinCase& c = GetParam();
    PuzzleController& puzzle = MakePuzzle(world, {.cols = 2, .rows = 2, .background = c.background});
    GameController& gc = MakeGame([&](GameController& g) {
        g.puzzle = &puzzle;
        g.invertRules = c.invertRules;
    });
    Settle();
    ASSERT_FALSE(puzzle.GetMovedPieces().empty());
    if (c.background) {
        ASSERT_NE(gc.background.get(), nullptr);
        // The test sets neither the background nor its transparency, so this checks what the
        // controller's own set-up found and applied.
        EXPECT_NEAR(Live(gc.background).tint().a, 0.1f, 1e-6f);
    }

    if (c.invertRules) {
        // Every release completes the piece (or group) where it lies.
        for (int guard = 0; guard < 10 && !puzzle.GetMovedPieces().empty(); ++guard) {
            // The list is read anew in each round because a completed piece leaves it. The guard
            // allows ten rounds for four pieces, so a release that completes nothing ends in the
            // failed assertion below and not in an endless loop.
            const Vec3 at = CentreOf(puzzle.pieces[static_cast<size_t>(puzzle.GetMovedPieces().back())]);
            Drag(at, at, 1);
            Settle();
        }
    } else {
        SolveByHand(puzzle);
    }
    ASSERT_TRUE(puzzle.IsAssembled());
    hw.Step();

    EXPECT_TRUE(gc.gameFinished());
    EXPECT_TRUE(Live(gc.winUI).activeSelf());
    EXPECT_EQ(audio.PlayCount("win"), 1);
    EXPECT_FALSE(audio.IsClipPlaying("main"));
    EXPECT_EQ(Live(puzzle.pieces[0].transform).sceneObject().activeSelf(), !c.piecesHidden);

    if (c.background) {
        // The picture comes back whatever holds the game's clock (a pause, a win advert).
        gc.Pause();
        ASSERT_EQ(world.time.timeScale(), 0.f);
        // The scale is 0 from here on, so a fade tied to game time would stay at this value. The
        // later readings, after one and five seconds of frames, show whether it advances
        // regardless.
        const float before = Live(gc.background).tint().a;
        hw.StepSeconds(1.f);
        const float after1s = Live(gc.background).tint().a;
        hw.StepSeconds(4.f);
        if (c.invertRules) {
            EXPECT_EQ(after1s, before) << "no fade under inverted rules";
        } else {
            EXPECT_GT(after1s, before);
            EXPECT_EQ(Live(gc.background).tint().a, 1.f) << "the fade ends at the full picture";
        }
    }
}

// Only the first case meets both conditions for hiding the pieces. Each of the others takes one
// condition away, so a rule that looked at just one of them would fail.
INSTANTIATE_TEST_SUITE_P(Cases, Win,
                         ::testing::Values(WinCase{"Background", true, false, true},
                                           WinCase{"NoBackground", false, false, false},
                                           WinCase{"InvertedRules", true, true, false}),
                         CaseName());

TEST_F(FrameLoop, PauseHoldsThroughItsAdvertAndOneResumeResumes) {
    // The advertising services are in place before the controller is set up.
    TestAdSdk& sdk = Ads();
    GameController& gc = Start([](GameController& g) { g.timer = 60.f; });
    sdk.interstitialReady = true;

    hw.KeyTap(Key::Escape);
    hw.Step();
    // Both clocks are read after the frame that handled the pause, so exact equality can be
    // demanded later.
    const float gameTime = world.time.time();
    const float left = gc.timeLeft();
    EXPECT_EQ(world.time.timeScale(), 0.f);
    EXPECT_TRUE(Live(gc.pauseUI).activeSelf());
    EXPECT_FALSE(world.app.cursorConfined());
    ASSERT_EQ(sdk.interstitialShows.size(), 1u);
    ASSERT_TRUE(sdk.fullScreenShowing);

    hw.KeyTap(Key::Escape);  // pressed while the advert covers the game: not the game's
    hw.Step();
    EXPECT_TRUE(gc.paused());
    // The closing is scheduled for the next frame of the SDK, and the three seconds stepped
    // afterwards include it.
    sdk.CloseInterstitial(sdk.frame() + 1);
    hw.StepSeconds(3.f);
    ASSERT_FALSE(sdk.fullScreenShowing);
    EXPECT_EQ(world.time.time(), gameTime) << "the game clock stands while paused, advert or not";
    EXPECT_EQ(gc.timeLeft(), left);
    EXPECT_TRUE(Live(gc.pauseUI).activeSelf());

    // One resume resumes, and asks for no advert.
    sdk.interstitialReady = true;
    hw.KeyTap(Key::Escape);
    hw.Step();
    EXPECT_EQ(world.time.timeScale(), 1.f);
    EXPECT_FALSE(gc.paused());
    EXPECT_FALSE(Live(gc.pauseUI).activeSelf());
    EXPECT_TRUE(world.app.cursorConfined());
    EXPECT_EQ(sdk.interstitialShows.size(), 1u);
}

// With the house SDK: its interstitial closes behind the pause panel, and the clock keeps standing.
TEST_F(FrameLoop, AClosedHouseAdvertLeavesAPausedGamePaused) {
    HouseAdSettings settings;
    settings.loadDelaySeconds = 0.1f;
    settings.interstitialFirstSeconds = settings.interstitialIntervalSeconds = 0.f;
    HouseAdSdk& house = InstallHouseAds(world, settings);
    EnsureAdsManager(world);
    GameController& gc = Start([](GameController& g) { g.timer = 60.f; });
    // The advert needs its load delay of 0.1 seconds first. Pausing before it is ready would show
    // none, and the rest of the test would have nothing to close.
    ASSERT_TRUE(hw.StepUntil([&] { return house.IsInterstitialReady(); }, 200));

    hw.KeyTap(Key::Escape);
    hw.Step();
    ASSERT_EQ(house.showing(), HouseAdSdk::FullScreen::Interstitial);
    const float left = gc.timeLeft();
    hw.KeyTap(Key::Escape);  // taken by the advert
    hw.Step();
    hw.MouseDown(house.CloseButtonRect().center());
    hw.Step();
    hw.MouseUp(house.CloseButtonRect().center());
    hw.Step();
    ASSERT_EQ(house.showing(), HouseAdSdk::FullScreen::None);
    hw.Step(300);
    EXPECT_EQ(world.time.timeScale(), 0.f);
    EXPECT_EQ(gc.timeLeft(), left) << "the countdown does not run behind the pause panel";
    EXPECT_TRUE(Live(gc.pauseUI).activeSelf());
    // Pause is a toggle: called on a paused game, it resumes it. A single call is enough only if
    // the Escape pressed during the advert changed nothing.
    gc.Pause();
    hw.Step(60);
    EXPECT_LT(gc.timeLeft(), left - 0.5f) << "one resume resumes";
}

TEST_F(FrameLoop, TheCountdownStandsWhileAFullScreenAdvertCoversTheGameAndRunsAfter) {
    TestAdSdk& sdk = Ads();
    GameController& gc = Start([](GameController& g) { g.timer = 60.f; });
    sdk.rewardedVideoAvailable = true;
    gc.CheckHint();  // a rewarded video covers the game
    hw.Step();
    // Read one frame after the video was requested, once it covers the game.
    const float left = gc.timeLeft();
    hw.StepSeconds(2.f);
    EXPECT_EQ(gc.timeLeft(), left);
    EXPECT_FALSE(cameraController.enabled()) << "the table does not pan under the advert";
    sdk.DeliverReward(sdk.frame() + 1);  // the video closes with its reward
    hw.Step(2);
    EXPECT_EQ(world.time.timeScale(), 1.f);
    hw.StepSeconds(1.f);
    EXPECT_LT(gc.timeLeft(), left - 0.5f);
    EXPECT_TRUE(cameraController.enabled());
}

TEST_F(FrameLoop, NoPuzzleAnywhereWarnsAndSwitchesTheControllerOff) {
    // The fixture's puzzle exists in the world, but without Start nobody assigns it. The
    // controller does not pick it up on its own.
    GameController& gc = MakeGame();
    EXPECT_FALSE(gc.enabled());
    EXPECT_FALSE(gc.StartPuzzle(nullptr));
    EXPECT_TRUE(
        hw.LogContains(LogLevel::Warning,
                       "<b>Tessaro::GameController:</b> <i>PuzzleController</i> should be assigned to "
                       "<i>puzzle</i> property - please check GameController"));
}

TEST_F(FrameLoop, StoredPositionsAreRestoredInsteadOfAFreshScatter) {
    PrefStore& prefs = world.prefs();
    // The key is the name of the puzzle's root object. The value lists the assembled pieces, each
    // id closed by a bar; 0 is absent and therefore stays loose. Both entries must be stored
    // before Start, because the set-up reads them.
    prefs.SetString("Puzzle_Test", "1|2|3|4|5|");
    // The entry begins with the piece id, followed by x and y: piece 0 lies at (5, -2).
    prefs.SetString("Puzzle_Test_Positions", "0/5/-2/0|");
    Start();
    ASSERT_EQ(puzzle.GetMovedPieces(), std::vector<int>{0});
    const Vec3 p = Live(puzzle.pieces[0].transform).position();
    EXPECT_NEAR(p.x, 5.f, 1e-5f);
    EXPECT_NEAR(p.y, -2.f, 1e-5f);
    for (size_t id = 1; id < puzzle.pieces.size(); ++id)
        EXPECT_TRUE(puzzle.IsPieceInPlace(static_cast<int>(id), 1e-4f, 1.f)) << id;
}

TEST_F(FrameLoop, ADropAwayAndADropThatJoinsSoundTheDropAndADropInPlaceTheSnap) {
    Start();
    // Three loose pieces on the empty table left of the picture (which spans x -1..2, y -1..1;
    // piece 2's place is its top-right cell).
    for (int id = 3; id < 6; ++id) puzzle.ReturnPiece(id, 0.f);
    puzzle.MovePiece(0, {-6.f, 3.f, 0.f}, false, 0.f);
    puzzle.MovePiece(1, {-3.f, 3.f, 0.f}, false, 0.f);
    puzzle.MovePiece(2, {-6.f, -3.f, 0.f}, false, 0.f);
    struct Case {
        const char* what;
        int piece;
        Vec3 to;
        int drops, snaps;  // counted since the start
    };
    // Pieces 0 and 1 are neighbours whose places are one unit apart. With piece 0 at x = -6, piece
    // 1 fits at -5, so a drop at -5.05 is near enough to join. The last target is the centre of
    // piece 2's own place: it adds a snap and leaves the drops at 2.
    const Case cases[] = {
        {"dropped where nothing fits", 1, {-3.f, 0.f, 0.f}, 1, 0},
        {"dropped against its neighbour, which it joins", 1, {-5.05f, 3.f, 0.f}, 2, 0},
        {"dropped in its place", 2, {1.5f, 0.5f, 0.f}, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Drag(CentreOf(puzzle.pieces[static_cast<size_t>(c.piece)]), c.to);
        Settle();
        EXPECT_EQ(audio.PlayCount("drop"), c.drops);
        EXPECT_EQ(audio.PlayCount("assemble"), c.snaps);
    }
    // Joined pieces hang under a common group object. The second check is needed because two
    // separate loose pieces also share a parent, namely the puzzle itself.
    EXPECT_EQ(Live(puzzle.pieces[0].transform).parent(), Live(puzzle.pieces[1].transform).parent());
    EXPECT_NE(Live(puzzle.pieces[0].transform).parent(), &puzzle.transform());
}

TEST_F(FrameLoop, AnInvertedGameOfAPreparedPuzzleCompletesOnePiecePerClick) {
    // The puzzle was prepared before the game set its inverted rules, as a generated one is.
    Start([](GameController& g) { g.invertRules = true; });
    ASSERT_EQ(puzzle.GetMovedPieces().size(), 6u);
    // In a grid three columns wide, pieces 1 and 4 are neighbours, one above the other. Completing
    // both shows that a click neither joins them nor takes a further piece along.
    for (int id : {1, 4}) {
        const Vec3 at = CentreOf(puzzle.pieces[static_cast<size_t>(id)]);
        hw.MouseDown(Screen(at));
        hw.Step();
        hw.MouseUp(Screen(at));
        hw.Step();
    }
    EXPECT_EQ(puzzle.GetMovedPieces(), (std::vector<int>{0, 2, 3, 5}));
    for (const PuzzlePiece& piece : puzzle.pieces)
        EXPECT_EQ(Live(piece.transform).parent(), &puzzle.transform()) << "no piece joins a group";
}

// ---- the catalogue ---------------------------------------------------------------------------

struct SelectionCase {
    const char* name;
    // The marker is not -1 because a stored -1 is itself one of the cases.
    int stored;  // -100: nothing stored
    int expected;
    bool warns;
};

class Catalogue : public GameTest, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(Catalogue, PlaysTheStoredSelectionWithItsTimeBackgroundAndTransparency) {
    const SelectionCase& c = GetParam();
    if (c.stored != -100) world.prefs().SetInt("SelectedLevel", c.stored);
    std::vector<PuzzleController*> puzzles;
    std::vector<Drawable*> backgrounds;
    // Puzzles and backgrounds start inactive, so any that is active later was switched on by the
    // selection.
    for (int i = 0; i < 3; ++i) {
        PuzzleController& p =
            MakePuzzle(world, {.name = "Puzzle_" + std::to_string(i), .cols = 2, .rows = 1, .active = false});
        puzzles.push_back(&p);
        SceneObject& bg = world.CreateObject("Background_" + std::to_string(i));
        auto& sprite = bg.AddComponent<SpriteDrawable>();
        sprite.sprite = Sprite::Create(PlainTexture(200, 100), {0.f, 0.f, 200.f, 100.f}, {0.5f, 0.5f});
        bg.SetActive(false);
        backgrounds.push_back(&sprite);
    }
    SceneObject& gcObject = world.CreateObject("GameController");
    gcObject.SetActive(false);
    GameController& gc = gcObject.AddComponent<GameController>();
    gc.gameCamera = &camera;

    SceneObject& handlerObject = world.CreateObject("PuzzleHandler");
    handlerObject.SetActive(false);
    PuzzleHandler& handler = handlerObject.AddComponent<PuzzleHandler>();
    handler.gc = &gc;
    // The four lists belong together by index. The values differ per entry (times 10, 20, 30 and
    // transparencies 0.25, 0.5, 0.75), so each one shows which entry it was taken from.
    for (int i = 0; i < 3; ++i) {
        handler.puzzlesObj.emplace_back(puzzles[static_cast<size_t>(i)]);
        handler.puzzleTimer.push_back(10.f * static_cast<float>(i + 1));
        handler.puzzleRenderers.emplace_back(backgrounds[static_cast<size_t>(i)]);
        handler.puzzleTransparencies.push_back(0.25f * static_cast<float>(i + 1));
    }
    gc.handler = &handler;
    handlerObject.SetActive(true);  // created first, as the scene orders it
    gcObject.SetActive(true);

    const auto e = static_cast<size_t>(c.expected);
    EXPECT_EQ(gc.selectedPuzzle, c.expected);
    EXPECT_EQ(gc.puzzle.get(), puzzles[e]);
    EXPECT_TRUE(puzzles[e]->sceneObject().activeSelf());
    // For the stored index 2 this expects a time of 30, and further down a transparency of 0.75.
    EXPECT_FLOAT_EQ(gc.timer, 10.f * static_cast<float>(c.expected + 1));
    EXPECT_EQ(gc.background.get(), backgrounds[e]);
    EXPECT_TRUE(backgrounds[e]->sceneObject().activeSelf());
    EXPECT_FLOAT_EQ(gc.backgroundTransparency, 0.25f * static_cast<float>(c.expected + 1));
    EXPECT_NEAR(Live(gc.background).tint().a, 0.25f * static_cast<float>(c.expected + 1), 1e-6f);
    EXPECT_EQ(hw.LogContains(LogLevel::Warning, "is outside the puzzle list"), c.warns);
    for (size_t i = 0; i < puzzles.size(); ++i)
        if (i != e) {
            EXPECT_FALSE(puzzles[i]->sceneObject().activeSelf()) << i;
        }
}

// With three puzzles the valid indices are 0 to 2. Both 7 and -1 fall back to the first puzzle
// with a warning, while a missing entry gives the same puzzle silently.
INSTANTIATE_TEST_SUITE_P(Cases, Catalogue,
                         ::testing::Values(SelectionCase{"NothingStored", -100, 0, false},
                                           SelectionCase{"Third", 2, 2, false},
                                           SelectionCase{"BeyondTheList", 7, 0, true},
                                           SelectionCase{"Negative", -1, 0, true}),
                         CaseName());

TEST_F(GameTest, APuzzleHandedOverAtRunTimeWinsOverTheCataloguesChoiceUntilTheSceneSwitches) {
    PuzzleController& listed = MakePuzzle(world, {.name = "Puzzle_Listed", .active = false});
    SceneObject& handlerObject = world.CreateObject("PuzzleHandler");
    handlerObject.SetActive(false);
    PuzzleHandler& handler = handlerObject.AddComponent<PuzzleHandler>();
    handler.puzzlesObj = {&listed};
    handler.puzzleTimer = {0.f};
    GameController& gc = MakeGame([&](GameController& g) {
        g.handler = &handler;
        g.findByTag = true;
    });
    handler.gc = &gc;
    // The handler comes on after the controller here, the reverse of the order in the catalogue
    // test.
    handlerObject.SetActive(true);
    ASSERT_EQ(gc.puzzle.get(), &listed);

    // What runtime generation does: switch off, hand over, switch on.
    PuzzleController& generated = MakePuzzle(world, {.name = "Puzzle_Generated", .cols = 3, .rows = 1});
    PuzzleHost& host = gc;
    // Enabling runs the set-up again, so the new puzzle has to be handed over while the controller
    // is off.
    gc.SetEnabled(false);
    host.SetHostedPuzzle(&generated);
    gc.SetEnabled(true);
    EXPECT_EQ(gc.puzzle.get(), &generated);
    EXPECT_EQ(host.HostedPuzzle(), &generated);
    // Three loose pieces show that the set-up really started this puzzle and did not merely store
    // the pointer.
    EXPECT_EQ(generated.GetMovedPieces().size(), 3u);
    // A second round matters because each set-up meets the catalogue's choice again and could put
    // the listed puzzle back.
    gc.SetEnabled(false);
    gc.SetEnabled(true);
    EXPECT_EQ(gc.puzzle.get(), &generated) << "every later set-up keeps it";

    gc.SwitchPuzzle(&listed);
    // Switching off and on after SwitchPuzzle shows that the handed-over puzzle no longer takes
    // precedence in the next set-up.
    gc.SetEnabled(false);
    gc.SetEnabled(true);
    EXPECT_EQ(gc.puzzle.get(), &listed);
}

}  // namespace
}  // namespace tessaro::test

namespace tessaro::test {
namespace {

TEST_F(GameTest, TheBackgroundTakesItsTransparencyOnlyBelowOne) {
    struct Case {
        float transparency;
        float expectedAlpha;  // of a picture whose own alpha is 0.6
    };
    GameController& gc = MakeGame();  // no puzzle: only the background is looked at
    // The values 0.999 and 1 lie on either side of the limit. Below it the setting replaces the
    // picture's own alpha and is not multiplied with it: 0.1 gives 0.1, not 0.06. From 1 upwards
    // the picture keeps its 0.6.
    for (const Case& c : {Case{0.1f, 0.1f}, Case{0.999f, 0.999f}, Case{1.f, 0.6f}, Case{1.5f, 0.6f}}) {
        SCOPED_TRACE(c.transparency);
        // A new object for each case keeps the alpha set by one case from becoming the starting
        // value of the next.
        SceneObject& bg = world.CreateObject("Background");
        auto& sprite = bg.AddComponent<SpriteDrawable>();
        sprite.sprite = Sprite::Create(PlainTexture(20, 10), {0.f, 0.f, 20.f, 10.f}, {0.5f, 0.5f});
        sprite.material().color.a = 0.6f;
        gc.backgroundTransparency = c.transparency;
        // This works although the controller switched itself off for want of a puzzle, because the
        // method is called directly and needs no frame.
        gc.PrepareBackground(&sprite);
        EXPECT_NEAR(sprite.tint().a, c.expectedAlpha, 1e-6f);
        EXPECT_NEAR(gc.backgroundColor().a, c.expectedAlpha, 1e-6f);
    }
}

}  // namespace
}  // namespace tessaro::test
