// Runtime generation with the real game controller and a puzzle catalogue: the generated puzzle is
// the one played, also through later set-ups, and the catalogue's puzzle is gone.
#include <gtest/gtest.h>

#include "HeadlessWorld.hpp"
#include "Live.hpp"
#include "TestImages.hpp"
#include "control/GameController.hpp"
#include "control/PuzzleHandler.hpp"
#include "generation/KnobTemplate.hpp"
#include "generation/PuzzleGenerator_Runtime.hpp"
#include "generation/RuntimeGeneration.hpp"
#include "platform/SceneObject.hpp"

namespace tessaro {
namespace {

TEST(RuntimeGenerationInGame, TheGeneratedPuzzleIsPlayedInACataloguedScene) {
    test::HeadlessWorld hw;
    World& world = hw.world();
    Camera& camera = hw.MakeCamera(5.f);

    auto& generator = world.CreateObject("Generator").AddComponent<PuzzleGenerator_Runtime>();
    generator.subElement = MakeKnobTemplate();
    generator.seed = 9;
    // The catalogue's own puzzle, as a scene would hold it.
    PuzzleController& catalogued =
        test::Live(generator.CreatePuzzleFromImage(test::PatternTexture(200, 200, "old")));

    SceneObject& gameObject = world.CreateObject("GameController");
    gameObject.SetActive(false);
    auto& handler = gameObject.AddComponent<PuzzleHandler>();
    auto& game = gameObject.AddComponent<GameController>();
    game.gameCamera = &camera;
    game.handler = &handler;
    handler.gc = &game;
    handler.puzzlesObj = {&catalogued};
    handler.puzzleTimer = {0.f};
    handler.puzzleRenderers = {nullptr};
    handler.puzzleTransparencies = {0.5f};
    gameObject.SetActive(true);
    ASSERT_EQ(game.puzzle.get(), &catalogued);

    auto& runtime = world.CreateObject("Runtime").AddComponent<RuntimeGeneration>();
    runtime.puzzleGenerator = &generator;
    runtime.gameController = &game;
    runtime.image = test::PatternTexture(300, 200, "lake");
    generator.cols = 3;
    runtime.GeneratePuzzle();

    PuzzleController& generated = test::Live(generator.puzzle);
    EXPECT_EQ(generated.sceneObject().name(), "Puzzle_lake_3x2");
    EXPECT_EQ(game.puzzle.get(), &generated);
    EXPECT_TRUE(game.enabled());
    ASSERT_TRUE(game.background);
    EXPECT_EQ(test::Live(game.background).sceneObject().tag(), "Puzzle_Background");
    EXPECT_FALSE(generated.GetMovedPieces().empty())
        << "the new puzzle was started: its pieces are scattered";

    hw.Step();
    EXPECT_EQ(world.Find("Puzzle_old_2x2"), nullptr);
    // Another switch off and on (as a pause menu or a scene script may do) keeps it.
    game.SetEnabled(false);
    game.SetEnabled(true);
    EXPECT_EQ(game.puzzle.get(), &generated);
}

}  // namespace
}  // namespace tessaro
