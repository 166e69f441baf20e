// The runtime generation front end: replacing the played puzzle, from a picture in hand or an
// address, and the row and column controls.
#include "generation/RuntimeGeneration.hpp"

#include <gtest/gtest.h>

#include "HeadlessWorld.hpp"
#include "Live.hpp"
#include "TestHttpServer.hpp"
#include "TestImages.hpp"
#include "engine/PuzzleController.hpp"
#include "generation/KnobTemplate.hpp"
#include "generation/PuzzleGenerator_Runtime.hpp"
#include "generation/PuzzleHost.hpp"
#include "platform/SceneObject.hpp"
#include "platform/ui/Label.hpp"

namespace tessaro {
namespace {

// Stands in for the game controller: the side that runtime generation reaches, and a record of
// what its enable-time set-up saw.
struct FakeHost : Component, PuzzleHost {
    Ref<PuzzleController> puzzle;
    Ref<Drawable> background;
    // An entry can be null, since a host may be switched on before it has been given a puzzle.
    std::vector<PuzzleController*> enabledWith;  // the puzzle at each enabling
    int disabled = 0;

    PuzzleController* HostedPuzzle() const override { return puzzle.get(); }
    Drawable* HostedBackground() const override { return background.get(); }
    void SetHostedPuzzle(PuzzleController* p) override { puzzle = p; }
    void SetHostedBackground(Drawable* b) override { background = b; }
    // Records the puzzle held at this very moment, so a test can tell a swap made before the
    // enabling from one made after it.
    void OnEnable() override { enabledWith.push_back(puzzle.get()); }
    void OnDisable() override { ++disabled; }
};

// Every test starts with a game already playing a puzzle cut from "old", and a front end holding
// "lake". GeneratePuzzle therefore has something to replace, and the picture's name in the
// puzzle's name tells which of the two is in play.
class RuntimeGenerationTest : public ::testing::Test {
  protected:
    RuntimeGenerationTest() {
        generator.subElement = MakeKnobTemplate();
        generator.seed = 5;
        runtime.puzzleGenerator = &generator;
        runtime.gameController = &host;
        // The name matters as well as the pixels: it goes into the puzzle's name, and the saved
        // progress is stored under that name.
        runtime.image = test::PatternTexture(300, 200, "lake");
        // The game starts with a puzzle of its own and a background.
        host.puzzle = generator.CreatePuzzleFromImage(test::PatternTexture(200, 200, "old"));
        host.background = test::Live(host.puzzle).GenerateBackground(generator.GetSourceImage());
        // Drops whatever set-up recorded, so the list holds only the enablings a test causes
        // itself.
        host.enabledWith.clear();
    }

    // Must stay the first member: members are initialised in the order they are declared, and the
    // references below are bound to components created in this world.
    test::HeadlessWorld hw;
    PuzzleGenerator_Runtime& generator =
        hw.world().CreateObject("Generator").AddComponent<PuzzleGenerator_Runtime>();
    FakeHost& host = hw.world().CreateObject("Game").AddComponent<FakeHost>();
    RuntimeGeneration& runtime = hw.world().CreateObject("Runtime").AddComponent<RuntimeGeneration>();
};

TEST_F(RuntimeGenerationTest, APictureInHandIsPlayedBeforeTheCallReturns) {
    SceneObject& oldRoot = test::Live(host.puzzle).sceneObject();
    SceneObject& oldBackground = test::Live(host.background).sceneObject();
    PrefStore& prefs = hw.world().prefs();
    // The four keys share the name the new puzzle is going to get, so they look like progress left
    // from an earlier game with the same picture and grid.
    prefs.SetString("Puzzle_lake_2x2", "stored progress");
    prefs.SetString("Puzzle_lake_2x2_Positions", "stored positions");
    prefs.SetString("Puzzle_lake_2x2_Tray", "1;0;0;3");
    prefs.SetString("Puzzle_lake_2x2_Filter", "1;1;-1");

    runtime.GeneratePuzzle();

    // Destruction is only requested during the call and carried out with the frame, so the
    // references taken above can still be read here.
    EXPECT_TRUE(oldRoot.destroyRequested());
    EXPECT_TRUE(oldBackground.destroyRequested());
    ASSERT_TRUE(generator.puzzle);
    PuzzleController* played = generator.puzzle.get();
    EXPECT_EQ(test::Live(played).sceneObject().name(), "Puzzle_lake_2x2");
    EXPECT_EQ(host.puzzle.get(), played);
    // One switch off and one switch on, with the new puzzle already in place at the second: the
    // swap happens while the game is disabled.
    EXPECT_EQ(host.disabled, 1);
    ASSERT_EQ(host.enabledWith.size(), 1u);
    EXPECT_EQ(host.enabledWith[0], played) << "the set-up ran with the new puzzle";
    EXPECT_TRUE(host.enabled());

    // The background: the cut picture, first child of the new puzzle, fitted to it.
    ASSERT_TRUE(host.background);
    SceneObject& bg = test::Live(host.background).sceneObject();
    EXPECT_EQ(bg.name(), "lake_background");
    EXPECT_EQ(bg.tag(), "Puzzle_Background");
    EXPECT_EQ(test::Live(played).RootTransform().GetChild(0), &bg.transform());
    EXPECT_FALSE(prefs.HasKey("Puzzle_lake_2x2"));
    EXPECT_FALSE(prefs.HasKey("Puzzle_lake_2x2_Positions"));
    EXPECT_FALSE(prefs.HasKey("Puzzle_lake_2x2_Tray"));
    EXPECT_FALSE(prefs.HasKey("Puzzle_lake_2x2_Filter"));

    // Lets the requested destruction happen; only after that can a lookup by name show the old
    // puzzle gone.
    hw.Step();
    EXPECT_FALSE(hw.world().Find("Puzzle_old_2x2")) << "the old puzzle is gone after the frame";
    EXPECT_EQ(hw.world().FindWithTag("Puzzle_Main"), &test::Live(played).sceneObject());
}

TEST_F(RuntimeGenerationTest, SavesAndBackgroundAreKeptWhenAsked) {
    runtime.clearOldSaves = false;
    runtime.generateBackground = false;
    hw.world().prefs().SetString("Puzzle_lake_2x2", "stored progress");
    runtime.GeneratePuzzle();
    ASSERT_TRUE(host.puzzle);
    EXPECT_EQ(hw.world().prefs().GetString("Puzzle_lake_2x2"), "stored progress");
    // Before this step the old background would only be marked for destruction, so the check on
    // the host's reference has to wait for the frame.
    hw.Step();
    EXPECT_FALSE(host.background) << "the old one is gone and no new one was made";
    // Child 0 is the place a generated background takes, so looking there is enough to show that
    // none was made.
    EXPECT_NE(test::Live(host.puzzle).RootTransform().GetChild(0)->sceneObject().tag(), "Puzzle_Background");

    // With centre anchoring the background is centred as well.
    runtime.generateBackground = true;
    generator.anchoring = PuzzleAnchor::Center;
    runtime.GeneratePuzzle();
    ASSERT_TRUE(host.background);
    auto* sprite = dynamic_cast<SpriteDrawable*>(host.background.get());
    ASSERT_TRUE(sprite);
    EXPECT_EQ(test::Live(sprite).sprite->pivot, Vec2(0.5f, 0.5f));
}

// An inactive object cannot run a routine that waits over frames. A picture in hand needs no
// waiting and still works; an address does not.
TEST_F(RuntimeGenerationTest, AnInactiveFrontEndPlaysAPictureInHandOrLeavesTheGameAsItIs) {
    runtime.sceneObject().SetActive(false);  // the panel that holds it is hidden
    runtime.GeneratePuzzle();
    ASSERT_TRUE(generator.puzzle);
    EXPECT_EQ(host.puzzle.get(), generator.puzzle.get()) << "the new puzzle is played";
    EXPECT_TRUE(host.enabled());
    EXPECT_EQ(host.enabledWith, std::vector<PuzzleController*>{generator.puzzle.get()});
    EXPECT_TRUE(host.background);

    // An address cannot be waited for: the puzzle in play stays, and the log says why.
    PuzzleController* played = host.puzzle.get();
    // With no picture in hand, generation turns to the address.
    runtime.image = nullptr;
    runtime.pathToImage = "file:///nowhere/sea.png";
    runtime.GeneratePuzzle();
    // The refusal comes before anything is touched: the game is still on and its puzzle is not
    // marked for destruction.
    EXPECT_TRUE(host.enabled());
    EXPECT_EQ(host.puzzle.get(), played);
    EXPECT_FALSE(test::Live(played).sceneObject().destroyRequested());
    EXPECT_TRUE(hw.LogContains(LogLevel::Warning,
                               "is inactive and cannot wait for the picture at "
                               "file:///nowhere/sea.png; the puzzle in play stays"));
}

TEST_F(RuntimeGenerationTest, AnAddressIsWaitedForWithTheGameSwitchedOff) {
    test::TestHttpServer server;
    // Only this path has a route, so the request for /gone.png below is answered with 404.
    server.Route("/sea.png",
                 {200, "OK", {}, test::AsString(test::EncodePng(*test::PatternTexture(400, 300)))});
    runtime.image = nullptr;

    // A failed download: the game stays off and the front end keeps waiting.
    runtime.pathToImage = server.Url("/gone.png");
    runtime.GeneratePuzzle();
    EXPECT_FALSE(host.enabled());
    ASSERT_TRUE(hw.StepUntilWithin([&] { return hw.LogContains("HTTP/1.1 404 Not Found"); }));
    // Extra frames after the failure is logged, to show that the game is not switched back on a
    // little later.
    hw.Step(5);
    EXPECT_FALSE(host.enabled());
    EXPECT_FALSE(generator.puzzle);
    EXPECT_EQ(runtime.runningRoutineCount(), 1);

    // Trying again with a good address replaces the waiting.
    runtime.pathToImage = server.Url("/sea.png");
    runtime.GeneratePuzzle();
    EXPECT_FALSE(host.enabled());
    ASSERT_TRUE(hw.StepUntilWithin([&] { return host.enabled(); }));
    ASSERT_TRUE(host.puzzle);
    EXPECT_EQ(test::Live(host.puzzle).sceneObject().name(), "Puzzle_sea_2x2");
    // A single entry means that the abandoned first attempt never switched the game on; only the
    // second one did.
    EXPECT_EQ(host.enabledWith, std::vector<PuzzleController*>{host.puzzle.get()});
    EXPECT_TRUE(host.background);
    EXPECT_EQ(runtime.runningRoutineCount(), 0);
}

TEST_F(RuntimeGenerationTest, MissingPartsAreReported) {
    struct Case {
        const char* name;
        bool generator, controller;
    };
    for (const Case& c : {Case{"no generator", false, true}, Case{"no game controller", true, false},
                          Case{"neither", false, false}}) {
        SCOPED_TRACE(c.name);
        runtime.puzzleGenerator = c.generator ? &generator : nullptr;
        runtime.gameController = c.controller ? &host : nullptr;
        PuzzleController* before = host.puzzle.get();
        // The log is emptied for each case, so the count of one below covers this call alone.
        hw.world().log.ClearCaptured();
        runtime.GeneratePuzzle();
        ASSERT_EQ(hw.logEntries().size(), 1u);
        EXPECT_EQ(hw.logEntries()[0].level, LogLevel::Warning);
        EXPECT_EQ(hw.logEntries()[0].text,
                  "Please assign <i>puzzleGenerator</i> and <i>gameController</i> to Runtime "
                  "<b>RuntimeGenerator</b>");
        EXPECT_EQ(hw.logEntries()[0].context, "Runtime");
        EXPECT_EQ(host.puzzle.get(), before);
        EXPECT_TRUE(host.enabled());
        // The references are checked before the game is switched off, so a missing part never
        // leaves it disabled.
        EXPECT_EQ(host.disabled, 0);
    }
}

TEST_F(RuntimeGenerationTest, RowsAndColumnsComeFromSliders) {
    Label& rowsLabel = hw.world().CreateObject("rows").AddComponent<Label>();
    Label& colsLabel = hw.world().CreateObject("cols").AddComponent<Label>();
    runtime.rows = &rowsLabel;
    runtime.cols = &colsLabel;

    // The fraction is cut off towards zero: 7.9 gives 7, and -2.5 gives -2 where rounding down
    // would give -3. The setters do not limit the range, so even a negative count reaches the
    // label.
    runtime.SetRows(7.9f);
    runtime.SetCols(1.f);
    EXPECT_EQ(generator.rows, 7);
    EXPECT_EQ(rowsLabel.text, "7");
    EXPECT_EQ(generator.cols, 1);
    EXPECT_EQ(colsLabel.text, "1");
    runtime.SetRows(-2.5f);
    EXPECT_EQ(rowsLabel.text, "-2");

    // Replaces the -2 with a valid count but leaves the columns at 1, so only the columns need
    // correcting during generation.
    runtime.SetRows(3.f);
    runtime.GeneratePuzzle();
    EXPECT_EQ(generator.cols, 2) << "clamped at generation and written back";
    EXPECT_EQ(generator.rows, 3);
    // The name gives columns first, then rows: 2 columns and 3 rows make 2x3. It is built from the
    // corrected count, not the 1 that was asked for.
    EXPECT_EQ(test::Live(host.puzzle).sceneObject().name(), "Puzzle_lake_2x3");

    // Without a generator or labels the controls do nothing.
    runtime.puzzleGenerator = nullptr;
    runtime.rows = nullptr;
    runtime.SetRows(9.f);
    // Read through the test's own references, which outlive the links just cut: both still show 3,
    // so the 9 went nowhere.
    EXPECT_EQ(generator.rows, 3);
    EXPECT_EQ(rowsLabel.text, "3");
}

}  // namespace
}  // namespace tessaro
