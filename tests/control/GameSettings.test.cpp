// The music and sound switches, the puzzle list and the rotation buttons.
#include <gtest/gtest.h>

#include "GameFixture.hpp"
#include "control/ChoosePuzzleFromList.hpp"
#include "control/Rotation.hpp"

namespace tessaro::test {
namespace {

// Drives the music and sound switches, the choice of a puzzle and the rotation buttons, then
// checks what they leave in the audio record, the stored preferences, the log and the scene. The
// switch tests store any preferences first and then call Start(), which builds the controller,
// binds the toggles and lets the world settle. The list tests fill in an inactive game object and
// activate it last, so that the puzzle is chosen from complete data.
class Switches : public GameTest {
  protected:
    PuzzleController& puzzle = MakePuzzle(world);
    Toggle& musicToggle = world.CreateObject("MusicToggle").AddComponent<Toggle>();
    Toggle& soundToggle = world.CreateObject("SoundToggle").AddComponent<Toggle>();

    // Preferences that should hold from the start must be stored before this call. The toggles are
    // bound after MakeGame, so later SetIsOn calls in the tests reach the controller through these
    // listeners.
    GameController& Start() {
        GameController& gc = MakeGame([&](GameController& g) {
            g.puzzle = &puzzle;
            g.musicToggleUI = &musicToggle;
            g.soundToggleUI = &soundToggle;
        });
        // The scene binds the toggles to the switches.
        musicToggle.onValueChanged.AddListener(gc, &GameController::SetMusicActive);
        soundToggle.onValueChanged.AddListener(gc, &GameController::SetSoundActive);
        Settle();
        return gc;
    }
};

TEST_F(Switches, MusicSwitchedOffStaysOffOnTheNextStartAndComesBackFromTheBeginning) {
    world.prefs().SetInt("MusicPlayer", 0);
    GameController& gc = Start();
    ASSERT_NE(gc.musicPlayer.get(), nullptr) << "a player is made for the scene's clips";
    EXPECT_FALSE(Live(gc.musicPlayer).enabled());
    EXPECT_FALSE(musicToggle.isOn());
    EXPECT_EQ(audio.PlayCount("main"), 0);

    musicToggle.SetIsOn(true);
    EXPECT_TRUE(Live(gc.musicPlayer).enabled());
    // The default of -1 tells a missing key from a stored 0 or 1, so this passes only if the
    // toggle really wrote the value.
    EXPECT_EQ(world.prefs().GetInt("MusicPlayer", -1), 1);
    ASSERT_EQ(audio.PlayCount("main"), 1);
    EXPECT_TRUE(audio.events().back().loop);

    musicToggle.SetIsOn(false);
    EXPECT_FALSE(audio.IsClipPlaying("main")) << "switching off stops the music at once";
    EXPECT_EQ(world.prefs().GetInt("MusicPlayer", -1), 0);
}

TEST_F(Switches, SoundSwitchedOffSilencesGrabDropSnapAndHints) {
    world.prefs().SetInt("SoundPlayer", 0);
    GameController& gc = Start();
    EXPECT_FALSE(soundToggle.isOn());
    gc.ShowHint();
    // One drag and a full solve by hand give the grab, drop and snap sounds their occasion; the
    // zero counts below mean something only because these actions come first.
    const Vec3 from = CentreOf(puzzle.pieces[static_cast<size_t>(puzzle.GetMovedPieces().front())]);
    Drag(from, from + Vec3(0.f, 1.f, 0.f));
    SolveByHand(puzzle);
    EXPECT_EQ(audio.PlayCount("grab"), 0);
    EXPECT_EQ(audio.PlayCount("drop"), 0);
    EXPECT_EQ(audio.PlayCount("assemble"), 0);

    soundToggle.SetIsOn(true);
    EXPECT_EQ(world.prefs().GetInt("SoundPlayer", -1), 1);
    // The same clip is heard now, which shows that the zeros above came from the switch and not
    // from a clip that was never set.
    gc.PlaySound(gc.soundGrab);
    EXPECT_EQ(audio.PlayCount("grab"), 1);
}

TEST_F(Switches, WithoutStoredSwitchesThePlayersKeepTheScenesSettings) {
    GameController& gc = Start();
    EXPECT_TRUE(Live(gc.musicPlayer).enabled());
    EXPECT_TRUE(musicToggle.isOn());
    EXPECT_TRUE(audio.IsClipPlaying("main"));
    // Bringing the toggle in line at the start must not count as a change by the player, or the
    // key would have been stored.
    EXPECT_FALSE(world.prefs().HasKey("MusicPlayer"));
}

// ---- the puzzle list -------------------------------------------------------------------------

class PuzzleList : public GameTest {
  protected:
    // Both puzzles start inactive, so the list alone decides which one is shown. The second has 3
    // x 1 pieces, which the first test checks by count.
    PuzzleController& first = MakePuzzle(world, {.name = "Puzzle_First", .active = false});
    PuzzleController& second =
        MakePuzzle(world, {.name = "Puzzle_Second", .cols = 3, .rows = 1, .active = false});
    GameController* gc = nullptr;
    ChoosePuzzleFromList* list = nullptr;

    void SetUp() override {
        SceneObject& o = world.CreateObject("Game");
        // Keeps the components from acting until the controller, the index and the entries are all
        // filled in.
        o.SetActive(false);
        gc = &o.AddComponent<GameController>();
        gc->gameCamera = &camera;
        list = &o.AddComponent<ChoosePuzzleFromList>();
        list->gameController = gc;
        list->activePuzzle = 1;
        list->puzzles = {{&first, nullptr}, {&second, nullptr}};
        o.SetActive(true);
        Settle();
    }
};

TEST_F(PuzzleList, PlaysTheChosenEntryAndLeavesNoCopiesBehind) {
    EXPECT_FALSE(list->enabled()) << "it acts once per enabling";
    EXPECT_EQ(gc->puzzle.get(), &second);
    EXPECT_TRUE(gc->enabled());
    EXPECT_EQ(second.GetMovedPieces().size(), 3u);

    // Counted with the second puzzle in play. The loop asks for entries 0, 1, 0, 1 and so ends in
    // the same state, which makes both counts comparable: an object left over from a switch would
    // raise the later one.
    const size_t objects = world.objectCount();
    for (int i = 0; i < 4; ++i) {
        list->SwitchPuzzle(i % 2);
        Settle();
    }
    EXPECT_EQ(gc->puzzle.get(), &second);
    EXPECT_TRUE(second.sceneObject().activeSelf());
    EXPECT_FALSE(first.sceneObject().activeSelf());
    EXPECT_EQ(world.objectCount(), objects);
}

TEST_F(PuzzleList, AnIndexOutsideTheListWarnsAndKeepsTheActiveEntry) {
    // Moves away from SetUp's entry 1 first, so that keeping entry 0 cannot be mistaken for a
    // return to the starting one.
    list->SwitchPuzzle(0);
    Settle();
    ASSERT_EQ(gc->puzzle.get(), &first);
    list->SwitchPuzzle(-1);
    EXPECT_TRUE(
        hw.LogContains(LogLevel::Warning,
                       "Saved puzzle number is out of <i>Puzzles list</i> in <b>ChoosePuzzle</b> component"));
    EXPECT_EQ(list->activePuzzle, 0);
    EXPECT_EQ(gc->puzzle.get(), &first);
    EXPECT_TRUE(gc->enabled());
}

TEST(PuzzleListSetUp, WithoutAGameControllerWarnsAndTakesTheOneBeside) {
    HeadlessWorld hw;
    hw.MakeCamera();
    PuzzleController& puzzle = MakePuzzle(hw.world(), {.active = false});
    SceneObject& o = hw.world().CreateObject("Game");
    o.SetActive(false);
    GameController& gc = o.AddComponent<GameController>();
    // With gameController unset, the list has to find the controller on its own object. No step
    // follows the activation, so the warning and the assignment both happen within
    // SetActive(true).
    o.AddComponent<ChoosePuzzleFromList>().puzzles = {{&puzzle, nullptr}};
    o.SetActive(true);
    EXPECT_TRUE(hw.LogContains(LogLevel::Warning,
                               "There's no <i>GameController</i> assigned to <b>ChoosePuzzle</b> component"));
    EXPECT_EQ(gc.puzzle.get(), &puzzle);
}

// ---- rotation buttons ------------------------------------------------------------------------

TEST(RotationButtons, TurnByTheSpeedAboutTheAxisAndBack) {
    HeadlessWorld hw;
    SceneObject& o = hw.world().CreateObject("Turned");
    // Starting at 30 degrees keeps the angles between 20 and 40, clear of the wrap at 0 and 360,
    // so they compare as plain numbers.
    o.transform().SetLocalEulerAngles({0.f, 0.f, 30.f});
    Rotation& r = o.AddComponent<Rotation>();
    hw.Step();
    const Quat start = o.transform().localRotation();
    // One press turns by 10 degrees at the default speed: 30 + 10 = 40, back to 30, then 30 - 10 =
    // 20.
    r.RotateLeft();
    EXPECT_NEAR(o.transform().localEulerAngles().z, 40.f, 1e-3f);
    r.RotateRight();
    EXPECT_TRUE(Equal(o.transform().localRotation(), start));
    r.RotateRight();
    EXPECT_NEAR(o.transform().localEulerAngles().z, 20.f, 1e-3f);
}

}  // namespace
}  // namespace tessaro::test
