// Countdown, hints and the saved game, played through the headless world.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "GameFixture.hpp"

namespace tessaro::test {
namespace {

// The label counts whole seconds and drops the fraction: 125.7 becomes 125, which is 2 * 60 + 5,
// so "2:05", and 59.99 stays "0:59" instead of rounding up to a minute. Minutes are not padded,
// seconds are.
TEST(CountdownLabel, ShowsMinutesAndTwoDigitSeconds) {
    const std::pair<float, const char*> cases[] = {
        {125.7f, "2:05"}, {59.99f, "0:59"}, {600.f, "10:00"}, {5.5f, "0:05"}, {60.f, "1:00"}, {0.f, "0:00"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(GameController::FormatTimeLeft(seconds), text) << seconds;
}

// Fixture for one game on a six-piece table. The members are built in the order they are declared,
// after the world of the base class, so hintControl has to stand before hintLabel, which is
// created as its child.
class Session : public GameTest {
  protected:
    PuzzleController& puzzle = MakePuzzle(world, {.cols = 3, .rows = 2, .background = true});
    SceneObject& hintControl = world.CreateObject("HintButton");
    Label& hintLabel = MakeLabel(hintControl, "HintCounter");
    Label& timerLabel = MakeLabel(world.CreateObject("TimerPanel"), "TimerCounter");

    Label& MakeLabel(SceneObject& parent, const char* name) {
        return world.CreateObject(name, &parent.transform()).AddComponent<Label>();
    }
    // Builds the controller around the fixture's puzzle and labels. A test that wants stored
    // values to be read has to put them into world.prefs() before calling this, since the
    // controller takes them up as it starts.
    GameController& Start(const std::function<void(GameController&)>& configure = {}) {
        GameController& gc = MakeGame([&](GameController& g) {
            g.puzzle = &puzzle;
            g.hintCounterUI = &hintLabel;
            g.timerCounterUI = &timerLabel;
            g.NoVideoPanel = &Panel("NoVideo");
            // Runs last, so a test can override what was wired above or take something away, as
            // Countdown does when it clears loseUI.
            if (configure) configure(g);
        });
        Settle();
        return gc;
    }
    size_t Loose() const { return puzzle.GetMovedPieces().size(); }
};

// ---- countdown -------------------------------------------------------------------------------

struct LossCase {
    // One way of losing. The two flags are opposites in both rows: with a lose panel the
    // background keeps its tint, without one the fading background stands in for the panel.
    const char* name;
    bool losePanel;
    bool backgroundFades;
};

class Countdown : public Session, public ::testing::WithParamInterface<LossCase> {};

// Plays a three-second game in four stretches: running, paused, nearly out of time, and lost. The
// pause comes in the middle so that time counted by mistake while paused would end the game early.
TEST_P(Countdown, LosesAtItsTimeAndStandsStillWhilePaused) {
    const LossCase& c = GetParam();
    GameController& gc = Start([&](GameController& g) {
        g.timer = 3.f;
        if (!c.losePanel) g.loseUI = nullptr;
    });
    EXPECT_TRUE(timerLabel.sceneObject().activeSelf());
    // Start has already used a little of the 3 s. Another half second leaves between 2 and 3,
    // which the label shows as "0:02".
    hw.StepSeconds(0.5f);
    EXPECT_EQ(timerLabel.text, "0:02");

    // Escape toggles the pause, but the key is only handled in a frame, hence the step before the
    // time is read.
    hw.KeyTap(Key::Escape);
    hw.Step();
    const float left = gc.timeLeft();
    // Twenty times the whole limit, so even a slowly leaking clock would show. The comparison
    // below is exact for the same reason: no fraction may be lost.
    hw.StepSeconds(60.f);
    EXPECT_EQ(gc.timeLeft(), left);
    EXPECT_FALSE(gc.gameFinished());
    hw.KeyTap(Key::Escape);
    hw.Step();

    // Stops about 0.15 s short of the end. With 2.4 s left, 2.25 s are played, the label reads
    // "0:00" and the game is still on; the 0.3 s that follow cross zero with a margin of several
    // frames on both sides.
    hw.StepSeconds(left - 0.15f);
    EXPECT_FALSE(gc.gameFinished()) << gc.timeLeft();
    EXPECT_LT(gc.timeLeft(), 0.5f);
    EXPECT_EQ(timerLabel.text, "0:00");
    hw.StepSeconds(0.3f);
    EXPECT_TRUE(gc.gameFinished());
    EXPECT_EQ(audio.PlayCount("lose"), 1);
    EXPECT_EQ(timerLabel.text, "0:00") << "the label keeps its last text";
    if (c.losePanel) {
        EXPECT_TRUE(Live(gc.loseUI).activeSelf());
    }

    // Measured after the loss and compared with the value two seconds later, so the test needs no
    // knowledge of the tint the background starts with.
    const float alpha = Live(gc.background).tint().a;
    hw.StepSeconds(2.f);
    if (c.backgroundFades)
        EXPECT_GT(Live(gc.background).tint().a, alpha + 0.5f);
    else
        EXPECT_EQ(Live(gc.background).tint().a, alpha);
    // The time stays run out in the frames after the loss, yet the loss must be handled once and
    // not again in each of them.
    EXPECT_EQ(audio.PlayCount("lose"), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, Countdown,
                         ::testing::Values(LossCase{"WithLosePanel", true, false},
                                           LossCase{"WithoutLosePanel", false, true}),
                         CaseName());

// The loop sleeps while nothing moves: the countdown wakes it when its label's second runs out,
// and the time slept is taken off the countdown in full.
TEST_F(Session, TheCountdownWakesTheLoopAtItsNextSecondAndLosesNoTimeToASleep) {
    GameController& gc = Start([](GameController& g) { g.timer = 60.f; });
    hw.StepSeconds(0.25f);
    EXPECT_EQ(timerLabel.text, "0:59");
    // The label changes when the time drops to a whole second. With 59.6 s left it shows "0:59"
    // until 59 is reached, so the next frame is due in 0.6 s.
    EXPECT_NEAR(world.SecondsUntilNextFrame(), gc.timeLeft() - 59.f, 1e-4);

    // Asleep for ten and a half seconds (a frame's work beside it).
    const float left = gc.timeLeft();
    // The first argument is the whole frame, the second the part of it spent asleep, here 10.5 s
    // of 10.52 s. All of it has to come off: 59.6 s left would become 49.08 s.
    world.Frame(10.52f, 10.5f);
    EXPECT_NEAR(gc.timeLeft(), left - 10.52f, 1e-4f);
    EXPECT_EQ(timerLabel.text, GameController::FormatTimeLeft(left - 10.52f));
    // The wake-up is worked out afresh from the new time. With 49.08 s left it is due in 0.08 s,
    // not a full second after the last one.
    EXPECT_NEAR(world.SecondsUntilNextFrame(), gc.timeLeft() - std::floor(gc.timeLeft()), 1e-4);

    // Paused, only the player brings the next frame.
    hw.KeyTap(Key::Escape);
    hw.Step();
    // A paused countdown has no next second to show. Any finite time here would wake the loop for
    // nothing.
    EXPECT_EQ(world.SecondsUntilNextFrame(), FrameDue::kNever);

    // Out of time in one long sleep: lost on waking.
    hw.KeyTap(Key::Escape);
    hw.Step();
    // Both arguments are read before the frame runs. The sleep covers exactly the time left and
    // the extra 0.01 s carries the countdown past zero.
    world.Frame(gc.timeLeft() + 0.01f, gc.timeLeft());
    EXPECT_TRUE(gc.gameFinished());
}

TEST_F(Session, WithoutATimeLimitThereIsNoCountdown) {
    // No timer is set, so the controller runs with its default, which means no limit: the label's
    // object is hidden, and half a minute of play loses nothing.
    GameController& gc = Start();
    EXPECT_FALSE(timerLabel.sceneObject().activeSelf());
    hw.StepSeconds(30.f);
    EXPECT_FALSE(gc.gameFinished());
}

TEST_F(Session, AGameSavedAfterItsTimeRanOutIsLostInItsFirstFrame) {
    // A negative time is a finite number and counts as a valid stored value, so it wins over the
    // 60 s set below. Contrast the NaN and infinite timers in BadStoredValues, which count as
    // missing.
    world.prefs().SetFloat("Puzzle_Test_timer", -4.f);
    GameController& gc = Start([](GameController& g) { g.timer = 60.f; });
    EXPECT_TRUE(gc.gameFinished());
    EXPECT_TRUE(Live(gc.loseUI).activeSelf());
}

// ---- hints -----------------------------------------------------------------------------------

TEST_F(Session, ThreeHintsMoveThreePiecesAndHideTheHintControl) {
    TestAdSdk& sdk = Ads();
    GameController& gc = Start([](GameController& g) { g.hintLimit = 3; });
    sdk.rewardedVideoAvailable = true;
    const size_t loose = Loose();

    // Each round asks for a video, delivers its reward and looks before and after the delay. In
    // round 1 six pieces are loose, still six after 0.5 s, and five after 1.5 s with the label at
    // "2"; round 3 ends at "0" and hides the control.
    for (int hint = 1; hint <= 3; ++hint) {
        gc.CheckHint();
        EXPECT_EQ(sdk.rewardedVideoShows, hint);
        // The reward is set for a frame ahead of the SDK's present one, so it arrives during the
        // stepping below and not inside this call.
        sdk.DeliverReward(sdk.frame() + 2);
        hw.StepSeconds(0.5f);
        EXPECT_EQ(Loose(), loose - static_cast<size_t>(hint - 1)) << "the hint comes 1 s after the reward";
        hw.StepSeconds(1.f);
        EXPECT_EQ(Loose(), loose - static_cast<size_t>(hint));
        EXPECT_EQ(hintLabel.text, std::to_string(3 - hint));
        EXPECT_EQ(hintControl.activeSelf(), hint < 3);
    }
    EXPECT_EQ(audio.PlayCount("assemble"), 3);

    // A reward that still arrives gives nothing.
    gc.CheckHint();
    sdk.DeliverReward(sdk.frame() + 1);
    hw.StepSeconds(2.f);
    EXPECT_EQ(Loose(), loose - 3);
    // The count has to stop at zero. Negative counts belong to games with unlimited hints, so
    // slipping to -1 would change its meaning.
    EXPECT_EQ(gc.remainingHints(), 0);
}

// The tidy button: a heap laid out again with none covering another; nothing while paused.
TEST_F(Session, TidyingLaysTheHeapOutAgainAndCountsAsAChange) {
    GameController& gc = Start();
    // Puts all six pieces on one spot, told apart only by depth. Piece 5 ends up at z = -0.06, the
    // position checked after the call made while paused.
    for (int id = 0; id < 6; ++id)
        puzzle.MovePiece(id, {-4.f, 1.f, -0.01f * static_cast<float>(id + 1)}, false, 0.f);
    gc.Pause();
    gc.TidyTable();
    EXPECT_TRUE(Equal(puzzle.pieces[5].transform->position(), Vec3(-4.f, 1.f, -0.06f))) << "not while paused";
    gc.Pause();  // the same call resumes
    Settle();
    // Saving clears the unsaved flag, so the flag seen after the next call can only come from
    // tidying.
    gc.Save();
    gc.TidyTable();
    EXPECT_TRUE(gc.hasUnsavedChanges());
    // The pieces need time to reach their new spots; their bounds are compared once they have come
    // to rest.
    hw.StepSeconds(1.f);
    // Compares each of the 15 pairs once by starting b after a.
    for (int a = 0; a < 6; ++a)
        for (int b = a + 1; b < 6; ++b) {
            const Box3 A = puzzle.pieces[static_cast<size_t>(a)].Bounds();
            const Box3 B = puzzle.pieces[static_cast<size_t>(b)].Bounds();
            // Two boxes are apart if one ends before the other begins on x or on y. Depth is left
            // out, since pieces at different depths can still cover each other, and the 1e-4 lets
            // touching edges pass.
            const bool apart = A.max().x <= B.min().x + 1e-4f || B.max().x <= A.min().x + 1e-4f ||
                               A.max().y <= B.min().y + 1e-4f || B.max().y <= A.min().y + 1e-4f;
            EXPECT_TRUE(apart) << a << " covers " << b;
        }
    // Tidying may not put a piece in its place: all six are still loose.
    EXPECT_EQ(Loose(), 6u);
}

TEST_F(Session, TheHintControlShowsWheneverHintsAreLeft) {
    // With a limit of one, a single ShowHint is enough to reach zero. It spends the hint directly,
    // without the video that CheckHint goes through.
    GameController& gc = Start([](GameController& g) { g.hintLimit = 1; });
    EXPECT_TRUE(hintControl.activeSelf());
    gc.ShowHint();
    EXPECT_FALSE(hintControl.activeSelf());
    gc.ResetPuzzle();  // "scatter again" gives the hints back, and the button with them
    EXPECT_TRUE(hintControl.activeSelf());
    EXPECT_TRUE(hintLabel.sceneObject().activeSelf());

    // A game stored with no hints left starts without the button, one with hints with it.
    for (int stored : {0, 2}) {
        SCOPED_TRACE(stored);
        // Written while the controller is still active. Switching it off must leave the store
        // alone, otherwise its own count would replace this value before it is read back.
        world.prefs().SetInt("Puzzle_Test_hints", stored);
        // Switching the object off and on makes the controller start again and read the stored
        // game, without building a new scene.
        gc.sceneObject().SetActive(false);
        gc.sceneObject().SetActive(true);
        EXPECT_EQ(hintControl.activeSelf(), stored != 0);
    }
}

TEST_F(Session, AHintThatMovesNoPieceIsNotSpent) {
    GameController& gc = Start([](GameController& g) { g.hintLimit = 3; });
    // Only two pieces stay loose, joined in one group: no loose piece is single.
    for (int id = 2; id < 6; ++id) puzzle.ReturnPiece(id, 0.f);
    // Pieces 0 and 1 lie side by side, one unit apart and away from their places, so that the
    // clamping below joins them instead of sending them home.
    puzzle.MovePiece(0, {-6.f, 0.f, 0.f}, false, 0.f);
    puzzle.MovePiece(1, {-5.f, 0.f, 0.f}, false, 0.f);
    puzzle.TryToClampAllGroups();
    // Guards the set-up: if the two had not joined, a hint would find a single piece and the
    // checks below would test something else.
    ASSERT_TRUE(puzzle.GetUngroupedPieces().empty());
    hintLabel.text = "3";

    // A hint looks for a single piece to send home. When it finds none it has to leave the count,
    // the label and the sound alone, or the player would pay for nothing.
    gc.ShowHint();
    EXPECT_EQ(gc.remainingHints(), 3);
    EXPECT_EQ(hintLabel.text, "3");
    EXPECT_EQ(audio.PlayCount("assemble"), 0);
    EXPECT_EQ(Loose(), 2u);
}

TEST_F(Session, AVideoEndedWithoutItsRewardDoesNotMakeTheNextRewardPayTwice) {
    TestAdSdk& sdk = Ads();
    GameController& gc = Start([](GameController& g) { g.hintLimit = 5; });
    sdk.rewardedVideoAvailable = true;
    const size_t loose = Loose();

    gc.CheckHint();  // this video is closed early: no reward
    hw.StepSeconds(0.5f);
    // The second request comes while the first is still waiting for its reward. It has to replace
    // that wait and not add another one to it.
    gc.CheckHint();
    sdk.DeliverReward(sdk.frame() + 1);
    hw.StepSeconds(2.f);
    // One reward pays one hint. If both requests were answered, two pieces would have gone home
    // and three hints would be left instead of four.
    EXPECT_EQ(Loose(), loose - 1);
    EXPECT_EQ(gc.remainingHints(), 4);
    EXPECT_FALSE(gc.waitingForReward());
}

// Hints that never run out count below zero in the store; the counter shows no number for them.
TEST_F(Session, UnlimitedHintsCountBelowZeroAndNeverStop) {
    GameController& gc = Start([](GameController& g) { g.hintLimit = -1; });
    // The count starts at the limit of -1 and goes down by one for each hint: -2, -3, -4. Three
    // hints leave three of the six pieces loose.
    for (int i = 2; i <= 4; ++i) {
        gc.ShowHint();
        EXPECT_EQ(gc.remainingHints(), -i);
        EXPECT_EQ(hintLabel.text, "");
    }
    EXPECT_TRUE(hintControl.activeSelf());
    EXPECT_EQ(Loose(), puzzle.pieces.size() - 3);
}

TEST_F(Session, UnlimitedHintsComeBackBelowZeroWithoutANumber) {
    // Accepted because the limit below is -1 as well. With a limit of 3 a negative count is
    // treated as missing, as the NegativeHints case shows.
    world.prefs().SetInt("Puzzle_Test_hints", -5);
    // A text the controller would not write itself, so the empty label below proves that it was
    // cleared and not merely left untouched.
    hintLabel.text = "stale";
    GameController& gc = Start([](GameController& g) { g.hintLimit = -1; });
    EXPECT_EQ(gc.remainingHints(), -5);
    EXPECT_EQ(hintLabel.text, "");
    EXPECT_TRUE(hintControl.activeSelf());
}

TEST_F(Session, WithoutAVideoTheNoticeShowsForThreeSecondsAndNoHintIsGiven) {
    TestAdSdk& sdk = Ads();
    GameController& gc = Start([](GameController& g) { g.hintLimit = 3; });
    sdk.rewardedVideoAvailable = false;
    const size_t loose = Loose();
    gc.CheckHint();
    EXPECT_TRUE(Live(gc.NoVideoPanel).activeSelf());
    // The two steps bracket the three seconds: the notice is still there at 2.9 s and gone at 3.1
    // s.
    hw.StepSeconds(2.9f);
    EXPECT_TRUE(Live(gc.NoVideoPanel).activeSelf());
    hw.StepSeconds(0.2f);
    EXPECT_FALSE(Live(gc.NoVideoPanel).activeSelf());
    EXPECT_EQ(Loose(), loose);
    EXPECT_EQ(sdk.rewardedVideoShows, 0);
}

// ---- stored values ---------------------------------------------------------------------------

struct BadValueCase {
    const char* name;
    // Fills the store before the game starts. The hints and the timer are judged separately, so
    // one can be kept while the other falls back.
    std::function<void(PrefStore&)> store;
    bool hintsMissing;
    bool timerMissing;
};

class BadStoredValues : public Session, public ::testing::WithParamInterface<BadValueCase> {};

TEST_P(BadStoredValues, CountAsMissingWithTheInformationMessage) {
    const BadValueCase& c = GetParam();
    c.store(world.prefs());
    GameController& gc = Start([](GameController& g) {
        g.hintLimit = 3;
        g.timer = 90.f;
    });
    // Compared with the flag instead of just expected, so the message must also stay away when the
    // value is good.
    EXPECT_EQ(hw.LogContains(LogLevel::Info, "No saved data found for: Puzzle_Test_hints"), c.hintsMissing);
    EXPECT_EQ(hw.LogContains(LogLevel::Info, "No saved data found for: Puzzle_Test_timer"), c.timerMissing);
    // 3 is the limit set above and 2 the count stored by the rows whose hints are valid, so the
    // result tells where the number came from.
    EXPECT_EQ(gc.remainingHints(), c.hintsMissing ? 3 : 2);
    EXPECT_TRUE(std::isfinite(gc.timeLeft()));
    // The half second allows for the frames already played while starting. The two possible
    // results, 90 and 12.5, are far enough apart for that.
    EXPECT_NEAR(gc.timeLeft(), c.timerMissing ? 90.f : 12.5f, 0.5f);
    EXPECT_FALSE(gc.gameFinished());
}

INSTANTIATE_TEST_SUITE_P(Cases, BadStoredValues,
                         ::testing::Values(BadValueCase{"Valid",
                                                        [](PrefStore& p) {
                                                            p.SetInt("Puzzle_Test_hints", 2);
                                                            p.SetFloat("Puzzle_Test_timer", 12.5f);
                                                        },
                                                        false, false},
                                           // Only a game whose hints never run out counts below 0.
                                           BadValueCase{"NegativeHints",
                                                        [](PrefStore& p) {
                                                            p.SetInt("Puzzle_Test_hints", -7);
                                                            p.SetFloat("Puzzle_Test_timer", 12.5f);
                                                        },
                                                        true, false},
                                           BadValueCase{"Nothing", [](PrefStore&) {}, true, true},
                                           BadValueCase{"Strings",
                                                        [](PrefStore& p) {
                                                            p.SetString("Puzzle_Test_hints", "3");
                                                            p.SetString("Puzzle_Test_timer", "12.5");
                                                        },
                                                        true, true},
                                           BadValueCase{"FloatHintsIntTimer",
                                                        [](PrefStore& p) {
                                                            // Values are not converted between types: a hint
                                                            // count stored as a float is missing even though 2.0
                                                            // is a whole number, and so is a timer stored as an
                                                            // int.
                                                            p.SetFloat("Puzzle_Test_hints", 2.f);
                                                            p.SetInt("Puzzle_Test_timer", 12);
                                                        },
                                                        true, true},
                                           BadValueCase{"NaNTimer",
                                                        [](PrefStore& p) {
                                                            p.SetInt("Puzzle_Test_hints", 2);
                                                            // NaN compares false with every number, so a
                                                            // countdown that took it over would never be seen to
                                                            // reach zero.
                                                            p.SetFloat(
                                                                "Puzzle_Test_timer",
                                                                std::numeric_limits<float>::quiet_NaN());
                                                        },
                                                        false, true},
                                           BadValueCase{"InfiniteTimer",
                                                        [](PrefStore& p) {
                                                            p.SetInt("Puzzle_Test_hints", 2);
                                                            // Taken as a number this is below zero and would
                                                            // lose the game in its first frame, as the stored -4
                                                            // does in another test.
                                                            p.SetFloat(
                                                                "Puzzle_Test_timer",
                                                                -std::numeric_limits<float>::infinity());
                                                        },
                                                        false, true}),
                         CaseName());

TEST_F(Session, ResetPuzzleScattersAnewRefillsAndKeepsAPausedGamePaused) {
    GameController& gc = Start([](GameController& g) {
        g.hintLimit = 2;
        g.timer = 50.f;
    });
    // Two hints use up the limit of two, so the reset has something to refill and the stored game
    // has pieces at home.
    gc.ShowHint();
    gc.ShowHint();
    hw.StepSeconds(5.f);
    gc.Save();
    // Makes sure a game really is stored; otherwise the emptied key checked below would prove
    // nothing.
    ASSERT_NE(world.prefs().GetString("Puzzle_Test"), "");
    hw.KeyTap(Key::Escape);
    hw.Step();

    gc.ResetPuzzle();
    EXPECT_EQ(world.time.timeScale(), 0.f) << "the countdown does not run behind the pause panel";
    EXPECT_TRUE(Live(gc.pauseUI).activeSelf()) << "the pause panel stays as it was";
    EXPECT_EQ(Loose(), puzzle.pieces.size());
    EXPECT_EQ(gc.remainingHints(), 2);
    EXPECT_NEAR(gc.timeLeft(), 50.f, 1e-3f);
    // The fallback "x" tells an empty value from a missing key: a reset keeps this key with an
    // empty text but removes the positions altogether.
    EXPECT_EQ(world.prefs().GetString("Puzzle_Test", "x"), "");
    EXPECT_FALSE(world.prefs().HasKey("Puzzle_Test_Positions"));
    EXPECT_EQ(world.prefs().GetInt("Puzzle_Test_hints"), 2);
    EXPECT_EQ(world.prefs().GetFloat("Puzzle_Test_timer"), 50.f);
    EXPECT_TRUE(hintLabel.sceneObject().activeSelf());
    EXPECT_EQ(hintLabel.text, "2");
    // Pause toggles. If the reset had paused the game once more on its own, this single call would
    // not bring the clock back to 1.
    gc.Pause();  // one resume resumes
    EXPECT_EQ(world.time.timeScale(), 1.f);
    gc.ResetPuzzle();
    EXPECT_EQ(world.time.timeScale(), 1.f) << "a reset in play leaves the game running";
}

// ---- a won game -------------------------------------------------------------------------------

TEST_F(Session, AWonGameIsNeverStoredAndChoosingItAgainStartsAFreshGame) {
    GameController& gc = Start([](GameController& g) {
        g.hintLimit = 3;
        g.timer = 90.f;
    });
    // Spends one of three hints, so the 3 found in the store after the win shows a refilled count
    // and not the one the game ended with.
    gc.ShowHint();
    SolveByHand(puzzle);
    ASSERT_TRUE(gc.gameFinished());
    hw.StepSeconds(3.f);  // the periodic save, had it anything to save
    gc.Save();            // and the save when the game is left or the application quits
    PrefStore& prefs = world.prefs();
    EXPECT_EQ(prefs.GetString("Puzzle_Test", "x"), "") << "the win clears the stored game as a restart does";
    EXPECT_FALSE(prefs.HasKey("Puzzle_Test_Positions"));
    EXPECT_EQ(prefs.GetInt("Puzzle_Test_hints"), 3);
    EXPECT_EQ(prefs.GetFloat("Puzzle_Test_timer"), 90.f);
    EXPECT_FALSE(gc.hasUnsavedChanges());

    // Off and on again makes the controller read the store, as choosing the same puzzle again
    // would.
    gc.sceneObject().SetActive(false);
    gc.sceneObject().SetActive(true);
    Settle();
    EXPECT_FALSE(gc.gameFinished());
    EXPECT_EQ(Loose(), puzzle.pieces.size()) << "a fresh, scattered game";
    EXPECT_FALSE(Live(gc.winUI).activeSelf());
}

TEST_F(Session, AFinishedGameStoredByAnOlderVersionStartsAfresh) {
    PrefStore& prefs = world.prefs();
    // Names all six pieces as being at home, and no positions are stored beside it: a game with
    // nothing left to do.
    prefs.SetString("Puzzle_Test", "0|1|2|3|4|5|");
    prefs.SetString("Puzzle_Test_Positions", "");
    // No hints and three seconds are remains of the finished game. They have to be dropped with
    // it, which the 2 hints and the 90 s below confirm.
    prefs.SetInt("Puzzle_Test_hints", 0);
    prefs.SetFloat("Puzzle_Test_timer", 3.f);
    GameController& gc = Start([](GameController& g) {
        g.hintLimit = 2;
        g.timer = 90.f;
    });
    hw.Step(3);
    EXPECT_FALSE(gc.gameFinished()) << "no second win";
    EXPECT_FALSE(Live(gc.winUI).activeSelf());
    EXPECT_EQ(Loose(), puzzle.pieces.size());
    EXPECT_EQ(gc.remainingHints(), 2);
    EXPECT_TRUE(hintControl.activeSelf());
    EXPECT_NEAR(gc.timeLeft(), 90.f, 0.5f);
    EXPECT_EQ(prefs.GetString("Puzzle_Test", "x"), "");
}

// ---- quitting and coming back ----------------------------------------------------------------

// One run of the game on a data folder that outlives it.
class GameRun {
  public:
    // Builds a complete small game with its own world. The application id and the folder are what
    // a later run needs to find the same store. Destroying a run without NotifyQuit plays a crash,
    // so a test picks the ending by calling it or not.
    explicit GameRun(const std::string& folder)
        : world_(WorldOptions{.applicationId = "tessaro-test", .dataFolder = folder}) {
        world_.screen = {800, 600, 96.f};
        world_.log.SetConsoleEnabled(false);
        world_.log.SetCapturing(true);
        SceneObject& cam = world_.CreateObject("Main Camera");
        cam.SetTag("MainCamera");
        cam.transform().SetPosition({0.f, 0.f, -10.f});
        camera_ = &cam.AddComponent<Camera>();
        PuzzleController& p = MakePuzzle(world_, {.cols = 3, .rows = 2});
        p.enablePiecesGroups = false;  // positions come back exactly, with no regrouping
        puzzle_ = &p;
        SceneObject& o = world_.CreateObject("GameController");
        // Kept inactive until its fields are set, so the controller does not start before it knows
        // its puzzle, hint limit and time.
        o.SetActive(false);
        gc_ = &o.AddComponent<GameController>();
        gc_->puzzle = &p;
        gc_->hintLimit = 3;
        gc_->timer = 100.f;
        o.SetActive(true);
        // These 20 frames already count against the timer, a third of a second in all.
        // QuitAndReturn allows for them when it compares the time left.
        Step(20);
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // Input is fed in before a step, so BeginFrame has to come after the frame that reads
            // it and not ahead of it.
            world_.Frame(1.f / 60.f);
            world_.input.BeginFrame();
        }
    }
    Vec2 Screen(Vec3 w) const { return Vec2(camera_->WorldToScreenPoint(w)); }
    // Press, move, release (one frame each), then `settle` frames more.
    void Drag(Vec3 from, Vec3 to, int settle = 20) {
        world_.input.MouseButton(0, true, Screen(from));
        Step();
        world_.input.MouseMoved(Screen(to));
        Step();
        world_.input.MouseButton(0, false, Screen(to));
        Step();
        // The release frame counts as the first one, so 20 adds 19 more, while 0 and 1 both stop
        // right after the release. Tests pass 0 to look at the store in the very frame of the
        // drop.
        if (settle > 1) Step(settle - 1);
    }
    // Drags the loose piece on top of the last loose one to `to`; returns its id.
    int DragLoose(Vec3 to, int settle = 20) {
        const PuzzleController& p = *puzzle_;
        const Vec3 at = p.pieces[static_cast<size_t>(p.GetMovedPieces().back())].Bounds().center;
        // Another piece may cover the last loose one, and a press there picks up the one on top.
        // The id is looked up before the drag, while the piece is still under that point. There
        // must be a loose piece, since back() on an empty list is undefined.
        const int id = p.GetPointedPieceId(at, true);
        Drag(at, to, settle);
        return id;
    }
    // Drags the loose piece on top of the last loose one to its place.
    void SendLooseHome(int settle = 20) {
        const PuzzleController& p = *puzzle_;
        const Vec3 at = p.pieces[static_cast<size_t>(p.GetMovedPieces().back())].Bounds().center;
        // The target belongs to the piece the press will really pick up, which need not be the
        // last loose one. Its startPosition is local to the puzzle's root and has to be turned
        // into a world position for the drag.
        const PuzzlePiece& piece = p.pieces[static_cast<size_t>(p.GetPointedPieceId(at, true))];
        Drag(at, p.RootTransform().TransformPoint(piece.startPosition), settle);
    }
    // Seconds of real time since the world started.
    double now() const { return world_.time.realtimeAsDouble(); }
    World& world() { return world_; }
    PuzzleController& puzzle() { return *puzzle_; }
    GameController& gc() { return *gc_; }

  private:
    // The pointers below refer to components of objects in this world, so they are good only as
    // long as it lives.
    World world_;
    Camera* camera_ = nullptr;
    PuzzleController* puzzle_ = nullptr;
    GameController* gc_ = nullptr;
};

TEST(QuitAndReturn, RestoresThePiecesTheHintsAndTheTimeLeft) {
    TempDir folder;
    std::vector<int> loose;
    std::vector<Vec3> positions;
    float timeLeft = 0.f;
    {
        // The inner scope ends this run before the second one opens the same folder. What has to
        // be compared is copied into the variables outside.
        GameRun run(folder.path());
        PuzzleController& p = run.puzzle();
        // One piece home by hand, one by a hint, some time spent, one piece moved elsewhere.
        const Vec3 at = p.pieces[static_cast<size_t>(p.GetMovedPieces().front())].Bounds().center;
        const PuzzlePiece& piece =
            p.pieces[static_cast<size_t>(p.GetPointedPieceId(at, true))];  // the one on top
        run.Drag(at, p.RootTransform().TransformPoint(piece.startPosition));
        run.gc().ShowHint();
        run.Step(30);
        const int moved = p.GetMovedPieces().back();
        run.Drag(p.pieces[static_cast<size_t>(moved)].Bounds().center, {5.f, 3.f, 0.f});
        // Five seconds of play, enough for moving pieces to come to rest and for the time left to
        // differ clearly from the full 100 s.
        run.Step(300);
        ASSERT_EQ(p.GetMovedPieces().size(), p.pieces.size() - 2);
        loose = p.GetMovedPieces();
        for (const PuzzlePiece& each : p.pieces) positions.push_back(Live(each.transform).position());
        timeLeft = run.gc().timeLeft();
        run.world().NotifyQuit();
    }
    GameRun again(folder.path());
    PuzzleController& p = again.puzzle();
    // The order of the list is compared too, not just which pieces are loose.
    EXPECT_EQ(p.GetMovedPieces(), loose);
    for (size_t i = 0; i < p.pieces.size(); ++i) {
        const Vec3 now = Live(p.pieces[i].transform).position();
        EXPECT_NEAR(now.x, positions[i].x, 1e-4f) << i;
        EXPECT_NEAR(now.y, positions[i].y, 1e-4f) << i;
    }
    EXPECT_EQ(again.gc().remainingHints(), 2);
    // The second run has already played the 20 frames of its constructor, so it is 20/60 s, about
    // 0.33 s, behind the time noted before quitting.
    EXPECT_NEAR(again.gc().timeLeft(), timeLeft - 20.f / 60.f, 0.02f);
}

// ---- saves that survive a crash ---------------------------------------------------------------

// The store as the next run would find it on disk now, opened beside the running game's.
class OnDisk {
  public:
    // Shows the store as it is when opened. Tests make a new one for each look at the disk instead
    // of keeping one across a save.
    explicit OnDisk(const std::string& folder) {
        log_.SetConsoleEnabled(false);
        store_ = PrefStore::Open(folder, log_);
    }
    // The marker stands for a missing key, which differs from the empty text a cleared game leaves
    // behind.
    std::string Get(const std::string& key) const { return store_->GetString(key, "<none>"); }
    bool Has(const std::string& key) const { return store_->HasKey(key); }

  private:
    // Declared ahead of the store that is opened with it, so it is created first and destroyed
    // last.
    Log log_;
    std::unique_ptr<PrefStore> store_;
};

// What the next run restores: the loose pieces in order and every piece's position.
struct Snapshot {
    std::vector<int> loose;
    std::vector<Vec3> positions;
    int hints = 0;

    // Copies the state out of a live run, so it has to be taken before that run is destroyed.
    static Snapshot Of(GameRun& run) {
        Snapshot s{run.puzzle().GetMovedPieces(), {}, run.gc().remainingHints()};
        for (const PuzzlePiece& each : run.puzzle().pieces)
            s.positions.push_back(Live(each.transform).position());
        return s;
    }
    void ExpectRestoredIn(GameRun& run) const {
        const PuzzleController& p = run.puzzle();
        EXPECT_EQ(p.GetMovedPieces(), loose);
        for (size_t i = 0; i < p.pieces.size(); ++i) {
            const Vec3 at = Live(p.pieces[i].transform).position();
            // Only x and y have to match, within the rounding of the stored text; depth is not
            // compared.
            EXPECT_NEAR(at.x, positions[i].x, 1e-4f) << i;
            EXPECT_NEAR(at.y, positions[i].y, 1e-4f) << i;
        }
        EXPECT_EQ(run.gc().remainingHints(), hints);
    }
};

TEST(CrashAndReturn, MovesReachTheDiskAtMostEveryTwoSecondsOfRealTime) {
    TempDir folder;
    Snapshot saved;
    {
        GameRun run(folder.path());
        EXPECT_FALSE(OnDisk(folder.path()).Has("Puzzle_Test")) << "an untouched game is not saved";

        // The first change goes to disk in the frame it is made.
        run.DragLoose({4.f, 3.f, 0.f}, 0);
        const double firstSave = run.now();
        const std::string first = OnDisk(folder.path()).Get("Puzzle_Test_Positions");
        EXPECT_NE(first, "<none>");
        EXPECT_FALSE(run.gc().hasUnsavedChanges());

        // The next one waits until two seconds after it, frame by frame, and a held piece waits too.
        run.Step(10);
        // Dropped 13 frames after the first save, about 0.22 s, and so well inside the interval:
        // it has to wait.
        run.DragLoose({-4.f, 3.f, 0.f}, 0);
        EXPECT_TRUE(run.gc().hasUnsavedChanges());
        EXPECT_EQ(OnDisk(folder.path()).Get("Puzzle_Test_Positions"), first);
        // The guard of 300 frames, five seconds, ends the loop if the save never comes, so the
        // test fails instead of hanging.
        for (int guard = 0; guard < 300 && run.gc().hasUnsavedChanges(); ++guard) run.Step();
        const double secondSave = run.now();
        EXPECT_GE(secondSave - firstSave, GameController::kSaveInterval - 1e-6);
        // The save falls in the first frame at or after the interval. One frame late is normal,
        // and the half frame more absorbs rounding; a save two frames late would fail.
        EXPECT_LT(secondSave - firstSave, GameController::kSaveInterval + 1.5 / 60.0);
        EXPECT_NE(OnDisk(folder.path()).Get("Puzzle_Test_Positions"), first);
        saved = Snapshot::Of(run);

        // The game ends here without a quit; nothing changed since the last save.
        run.Step(30);
    }
    GameRun again(folder.path());
    saved.ExpectRestoredIn(again);
}

// A sleeping loop wakes for the save of a move in time, but not while a piece is held: that one is
// saved where it is put down, and letting go wakes the loop by itself.
TEST(CrashAndReturn, AMoveWaitingForItsSaveWakesTheSleepingLoopUnlessAPieceIsHeld) {
    TempDir folder;
    GameRun run(folder.path());
    run.DragLoose({4.f, 3.f, 0.f}, 0);
    const double saved = run.now();
    run.Step(10);
    run.DragLoose({-4.f, 3.f, 0.f}, 0);
    ASSERT_TRUE(run.gc().hasUnsavedChanges());
    // Ten frames and the three of the drag have passed since the first save, about 0.217 s, which
    // leaves some 1.783 s of the two seconds.
    EXPECT_NEAR(run.world().SecondsUntilNextFrame(), GameController::kSaveInterval - (run.now() - saved),
                1e-4);

    PuzzleController& p = run.puzzle();
    const Vec3 at = p.pieces[static_cast<size_t>(p.GetMovedPieces().back())].Bounds().center;
    run.world().input.MouseButton(0, true, run.Screen(at));
    run.Step();
    // Guards the set-up: without a piece in hand the save would not be held back and the checks
    // below would mean nothing.
    ASSERT_NE(p.GetCurrentPiece(), nullptr);
    EXPECT_GT(run.world().SecondsUntilNextFrame(), 50.0) << "only the countdown's end";
    // Three seconds pass in one sleep, well beyond the roughly 1.78 s the save still had to wait.
    run.world().Frame(3.f, 3.f);  // held still through the save's moment
    EXPECT_TRUE(run.gc().hasUnsavedChanges());
    run.world().input.MouseButton(0, false, run.Screen(at));
    run.Step();
    EXPECT_FALSE(run.gc().hasUnsavedChanges()) << "saved where it was put down";
}

struct ChangeCase {
    const char* name;
    // Makes one change and returns without waiting for a glide to end. The test itself adds the
    // one frame in which the save is due.
    std::function<void(GameRun&)> change;
};

class ChangesSurviveACrash : public ::testing::TestWithParam<ChangeCase> {};

// Each kind of change is on disk one frame later, with no quit.
TEST_P(ChangesSurviveACrash, OneFrameAfterTheChange) {
    TempDir folder;
    Snapshot saved;
    {
        GameRun run(folder.path());
        // 150 frames are 2.5 s, more than the save interval, so the change does not have to wait
        // for its turn.
        run.Step(150);  // long past any earlier save
        GetParam().change(run);
        run.Step();
        EXPECT_FALSE(run.gc().hasUnsavedChanges());
        const std::string home = OnDisk(folder.path()).Get("Puzzle_Test");
        const std::string loose = OnDisk(folder.path()).Get("Puzzle_Test_Positions");
        // Glides home end; no later save is needed for what the next run shows.
        run.Step(60);
        // The stored text must not change while pieces glide. That works only if a piece on its
        // way home is stored as being there already, not at the point it has reached.
        EXPECT_EQ(OnDisk(folder.path()).Get("Puzzle_Test"), home);
        EXPECT_EQ(OnDisk(folder.path()).Get("Puzzle_Test_Positions"), loose);
        saved = Snapshot::Of(run);
    }
    GameRun again(folder.path());
    saved.ExpectRestoredIn(again);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChangesSurviveACrash,
                         ::testing::Values(ChangeCase{"Drop",
                                                      [](GameRun& run) {
                                                          run.DragLoose({4.5f, -2.f, 0.f}, 0);
                                                      }},
                                           ChangeCase{"SentHome",
                                                      [](GameRun& run) {
                                                          run.SendLooseHome(0);
                                                          // A fatal assertion inside a lambda leaves the
                                                          // lambda only; the test marks the failure and goes
                                                          // on.
                                                          ASSERT_EQ(run.puzzle().GetMovedPieces().size(),
                                                                    run.puzzle().pieces.size() - 1);
                                                      }},
                                           ChangeCase{"Hint", [](GameRun& run) { run.gc().ShowHint(); }}),
                         CaseName());

struct AwayCase {
    const char* name;
    std::function<void(World&)> event;
};

class GoingAwaySaves : public ::testing::TestWithParam<AwayCase> {};

// Going to the background or losing focus saves at once, even right after another save.
TEST_P(GoingAwaySaves, AtOnceAndToDisk) {
    TempDir folder;
    Snapshot saved;
    {
        GameRun run(folder.path());
        // This drop is saved at once. The next one is finished 22 frames later, about 0.37 s, so
        // it is still unsaved when the event comes.
        run.DragLoose({4.f, 3.f, 0.f});
        run.DragLoose({-4.f, 3.f, 0.f}, 0);
        ASSERT_TRUE(run.gc().hasUnsavedChanges()) << "the periodic save is not due yet";
        // The event alone has to bring the change to disk: the run ends without a quit, and no
        // frame is played after it.
        GetParam().event(run.world());
        EXPECT_FALSE(run.gc().hasUnsavedChanges());
        saved = Snapshot::Of(run);
    }
    GameRun again(folder.path());
    saved.ExpectRestoredIn(again);
}

INSTANTIATE_TEST_SUITE_P(Cases, GoingAwaySaves,
                         ::testing::Values(AwayCase{"Background", [](World& w) { w.NotifyPause(true); }},
                                           AwayCase{"FocusLost", [](World& w) { w.NotifyFocus(false); }}),
                         CaseName());

// ---- leaving and restarting the scene --------------------------------------------------------

class Scenes : public GameTest {
  protected:
    // Filled by BuildGameplay each time the scene is built. Between leaving the scene and the next
    // build these point at objects that are gone, so tests use them only while the gameplay scene
    // is loaded.
    GameController* gameplay = nullptr;
    PuzzleController* gameplayPuzzle = nullptr;
    // Counts how often the gameplay scene was built, which tells a reload apart from the scene
    // simply staying on.
    int builds = 0;

    void SetUp() override {
        // The order of registration gives the build index: the menu is 0 and the gameplay scene 1,
        // the numbers used by LoadSceneNow and LoadLevel.
        world.scenes().AddScene("MainMenu", [](World&) -> SceneBuildRoutine { co_return; });
        world.scenes().AddScene("Gameplay", [this](World& w) { return BuildGameplay(w); });
        world.scenes().LoadSceneNow(1);
        Settle();
    }
    SceneBuildRoutine BuildGameplay(World& w) {
        ++builds;
        SceneObject& cam = w.CreateObject("Main Camera");
        cam.SetTag("MainCamera");
        cam.transform().SetPosition({0.f, 0.f, -10.f});
        cam.AddComponent<Camera>();
        gameplayPuzzle = &MakePuzzle(w, {.cols = 2, .rows = 2});
        SceneObject& o = w.CreateObject("GameController");
        gameplay = &o.AddComponent<GameController>();
        gameplay->puzzle = gameplayPuzzle;
        gameplay->hintLimit = 4;
        gameplay->timer = 30.f;
        gameplay->loadingPanel = &w.CreateObject("Loading");
        co_return;
    }
};

TEST_F(Scenes, RestartClearsTheStoredGameAndReloadsTwoSecondsLater) {
    gameplay->ShowHint();
    ASSERT_TRUE(gameplayPuzzle->PutInTray(gameplayPuzzle->GetMovedPieces().front()));
    gameplayPuzzle->SetFilter({.edgesOnly = true});
    gameplay->Save();
    PrefStore& prefs = world.prefs();
    // The keys must exist before the restart, or their absence after it would prove nothing.
    for (const char* key : {"Puzzle_Test_Positions", "Puzzle_Test_Tray", "Puzzle_Test_Filter"})
        ASSERT_TRUE(prefs.HasKey(key)) << key;

    gameplay->Restart();
    EXPECT_TRUE(Live(gameplay->loadingPanel).activeSelf());
    EXPECT_EQ(prefs.GetString("Puzzle_Test", "x"), "");
    for (const char* key : {"Puzzle_Test_Positions", "Puzzle_Test_Tray", "Puzzle_Test_Filter"})
        EXPECT_FALSE(prefs.HasKey(key)) << key;
    EXPECT_EQ(prefs.GetInt("Puzzle_Test_hints"), 4);
    EXPECT_EQ(prefs.GetFloat("Puzzle_Test_timer"), 30.f);
    // Brackets the delay: at 1.9 s the old scene still stands, at 2.1 s the new one has been
    // built.
    hw.StepSeconds(1.9f);
    EXPECT_EQ(builds, 1);
    hw.StepSeconds(0.2f);
    EXPECT_EQ(builds, 2);
    Settle();
    EXPECT_EQ(gameplayPuzzle->GetMovedPieces().size(), 4u) << "a fresh scattered game";
    EXPECT_EQ(gameplay->remainingHints(), 4);
}

// Both ways out of the scene show a ready advert at once, without the overlay (which would go with
// the old scene), and the scene changes all the same.
TEST_F(Scenes, TheWaysOutShowTheAdvertWithoutTheOverlay) {
    for (const char* way : {"Restart", "LoadLevel"}) {
        SCOPED_TRACE(way);
        // Each pass needs a fresh scene, since the one before has left or reloaded it; this also
        // renews the gameplay pointer.
        world.scenes().LoadSceneNow(1);
        Settle();
        // The SDK outlives a scene change, so it is created in the first pass and found again in
        // the second.
        TestAdSdk* sdk = world.FindService<TestAdSdk>();
        if (!sdk) sdk = &Ads();
        AdsManager& ads = Live(AdsManager::Instance);
        // Would create the overlay if it were asked for. The checks below see that neither the
        // manager nor the world holds such an object.
        ads.AdLoader = [this]() -> SceneObject& { return world.CreateObject("AdLoader"); };
        sdk->interstitialReady = true;
        // Shows add up over both passes, so each pass counts from where it began.
        const size_t shows = sdk->interstitialShows.size();
        const int buildsBefore = builds;
        if (std::string(way) == "Restart")
            gameplay->Restart();
        else
            gameplay->LoadLevel(0);
        EXPECT_EQ(sdk->interstitialShows.size(), shows + 1);
        EXPECT_FALSE(ads.LoaderObj);
        EXPECT_EQ(world.Find("AdLoader"), nullptr);
        if (std::string(way) == "LoadLevel") {
            // The advert holds the game's clock; the way out waits real time and goes on.
            hw.StepSeconds(1.f);
            EXPECT_EQ(world.time.timeScale(), 0.f);
            hw.StepSeconds(1.1f);
            EXPECT_EQ(world.scenes().activeBuildIndex(), 0);
        } else {
            // Here the advert is closed in the next frame, while the LoadLevel branch leaves it
            // open, so the two passes cover both a running and a held clock.
            sdk->CloseInterstitial(sdk->frame() + 1);
            hw.StepSeconds(2.2f);
            EXPECT_EQ(builds, buildsBefore + 1);
        }
        sdk->CloseInterstitial(sdk->frame() + 1);
        hw.Step(2);
    }
}

// A change waiting for its periodic save when the game is started over: the save must not write
// the old game back, neither by itself nor when the window loses focus before the reload.
class StartingOver : public Scenes {
  protected:
    void MovePiecesAndKeepOneUnsaved() {
        // The first move is saved at once, the second one waits for its turn.
        for (int move = 0; move < 2; ++move) {
            const Vec3 at = CentreOf(
                gameplayPuzzle->pieces[static_cast<size_t>(gameplayPuzzle->GetMovedPieces().back())]);
            // The two targets differ in height, 0 and 1.5, so the second piece is not dropped onto
            // the first.
            Drag(at, {3.5f, 1.5f * static_cast<float>(move), 0.f});
        }
        ASSERT_TRUE(gameplay->hasUnsavedChanges());
        // Something must already be on disk as well; otherwise the clearing checked later would
        // have nothing to clear.
        ASSERT_TRUE(OnDisk(hw.dataFolder()).Has("Puzzle_Test_Positions"));
    }
    void ExpectClearedOnDisk() {
        OnDisk disk(hw.dataFolder());
        EXPECT_EQ(disk.Get("Puzzle_Test"), "");
        EXPECT_FALSE(disk.Has("Puzzle_Test_Positions"));
    }
};

TEST_F(StartingOver, RestartKeepsTheStoredGameClearedUntilTheReload) {
    MovePiecesAndKeepOneUnsaved();
    gameplay->Restart();
    ExpectClearedOnDisk();
    hw.StepSeconds(1.f);
    // Going away normally saves at once, as GoingAwaySaves shows. After a restart that was asked
    // for it has to write nothing, or the reloaded scene would bring the old game back.
    world.NotifyFocus(false);
    world.NotifyPause(true);
    world.NotifyPause(false);
    // Together with the second above this makes 1.9 s, the last look at the store before the
    // reload at two seconds.
    hw.StepSeconds(0.9f);
    ExpectClearedOnDisk();
    ASSERT_EQ(builds, 1);
    hw.StepSeconds(0.2f);
    ASSERT_EQ(builds, 2);
    Settle();
    EXPECT_EQ(gameplayPuzzle->GetMovedPieces().size(), 4u) << "a fresh scattered game";
}

TEST_F(StartingOver, ResetPuzzleClearsTheStoredGameAndDropsThePendingSave) {
    MovePiecesAndKeepOneUnsaved();
    gameplay->ResetPuzzle();
    EXPECT_FALSE(gameplay->hasUnsavedChanges());
    ExpectClearedOnDisk();
    // Longer than the save interval, so a save still pending from before the reset would have come
    // by now.
    hw.StepSeconds(3.f);
    ExpectClearedOnDisk();
    // The new game saves as usual from its first move on.
    Settle();
    const Vec3 at =
        CentreOf(gameplayPuzzle->pieces[static_cast<size_t>(gameplayPuzzle->GetMovedPieces().back())]);
    Drag(at, {-3.5f, 0.f, 0.f});
    EXPECT_TRUE(OnDisk(hw.dataFolder()).Has("Puzzle_Test_Positions"));
}

TEST_F(Scenes, LoadLevelWhilePausedRunsTheClockAndLeavesTwoRealSecondsLater) {
    hw.KeyTap(Key::Escape);
    hw.Step();
    ASSERT_EQ(world.time.timeScale(), 0.f);
    gameplay->LoadLevel(0);
    // The pause is lifted on the way out, so the next scene does not start with a stopped clock.
    EXPECT_EQ(world.time.timeScale(), 1.f);
    EXPECT_TRUE(Live(gameplay->loadingPanel).activeSelf());
    hw.StepSeconds(1.9f);
    EXPECT_EQ(world.scenes().activeBuildIndex(), 1);
    hw.StepSeconds(0.2f);
    EXPECT_EQ(world.scenes().activeBuildIndex(), 0);
    EXPECT_FALSE(world.prefs().HasKey("Puzzle_Test_Positions")) << "leaving the scene does not save";
}

}  // namespace
}  // namespace tessaro::test
