// The gameplay scene: the catalogue puzzle stored as "SelectedLevel", at the size chosen for it (its
// own cut unless another was chosen), cut from its picture while the scene loads (only that one;
// the others stay unmade), and the play screen around it.
#include <algorithm>
#include <chrono>

#include "control/PuzzleHandler.hpp"
#include "generation/PuzzleGenerator_Runtime.hpp"
#include "scenes/BuildList.hpp"
#include "scenes/GameAssets.hpp"
#include "scenes/GameplayRig.hpp"
#include "scenes/PlayComponents.hpp"
#include "scenes/PuzzleSizes.hpp"
#include "scenes/UiKit.hpp"

namespace tessaro::scenes {

using namespace ui;

SceneBuildRoutine BuildGameplay(World& world) {
    GameAssets& assets = GameAssets::Of(world);
    const int count = assets.puzzleCount();
    int selected = world.prefs().GetInt("SelectedLevel", 0);
    if (selected < 0 || selected >= count) selected = 0;  // the handler warns about it
    const CatalogueEntry* entry = assets.entry(selected);
    const PuzzleSize size = entry ? SelectedSize(world.prefs(), *entry) : PuzzleSize{};
    if (entry) StorePlayedSize(world.prefs(), *entry, size);  // the selection card speaks of it

    // The handler first: its creation step hands the game controller the background.
    SceneObject& handlerObject = world.CreateObject("PuzzleHandler");
    PuzzleHandler& handler = handlerObject.AddComponent<PuzzleHandler>();
    co_yield 0.02f;

    // The picture is read and decoded over the frames of the loading screen.
    std::shared_ptr<Texture> picture;
    PictureError pictureError;
    if (entry) {
        std::shared_ptr<PictureRequest> load = assets.PictureLoad(entry->picture);
        while (!load->Step(std::chrono::milliseconds(8))) co_yield 0.02f + 0.13f * load->progress();
        picture = assets.Picture(entry->picture, &pictureError);
    }
    co_yield 0.15f;

    PuzzleController* puzzle = nullptr;
    Drawable* background = nullptr;
    if (entry && picture) {
        SceneObject& generatorObject = world.CreateObject("PuzzleGenerator");
        auto& generator = generatorObject.AddComponent<PuzzleGenerator_Runtime>();
        generator.subElement = assets.KnobTemplate();
        generator.cols = size.cols;
        generator.rows = size.rows;
        generator.seed = entry->seed;
        generator.anchoring = PuzzleAnchor::Center;
        generator.useShadows = true;
        generator.cutForScreen = true;
        generator.randomizeRotation = entry->rotation;
        picture->name = entry->name;
        // The cut goes a few pieces at a time, so the loading bar moves and the program answers
        // (a request to end is seen between steps) however large the puzzle.
        generator.BeginPuzzleFromImage(picture);
        // From here on the picture is the one the pieces were cut from (reduced for the screen);
        // the decoded one goes before the cut fills its sheets.
        picture = generator.GetSourceImage();
        assets.ForgetPicture(entry->picture);
        while (generator.StepPuzzleGeneration()) co_yield 0.15f + 0.7f * generator.generationProgress();
        // The picture behind the pieces, which the play screen's picture view shows too.
        picture = generator.GetSourceImage();
        puzzle = generator.puzzle.get();
        co_yield 0.85f;
        if (puzzle) {
            ConfigurePuzzleForPlay(*puzzle, entry->rotation, entry->invertedRules,
                                   world.screen.height > world.screen.width);
            background = puzzle->GenerateBackground(generator.GetSourceImage(), true, true);
        }
    }
    co_yield 0.9f;

    RigOptions options;
    options.rotation = entry && entry->rotation;
    options.puzzleTitle = entry ? entry->title : std::string();
    options.hintLimit = entry ? entry->hintLimit : -1;
    if (picture)
        options.picture = Sprite::Create(
            picture, {0.f, 0.f, static_cast<float>(picture->width()), static_cast<float>(picture->height())},
            {0.5f, 0.5f});
    GameplayRig rig = BuildGameplayRig(world, options);
    GameController& game = *rig.game;
    game.handler = &handler;
    game.hintLimit = entry ? entry->hintLimit : -1;
    game.invertRules = entry && entry->invertedRules;
    handler.gc = &game;
    handler.puzzlesObj.assign(static_cast<size_t>(std::max(count, 1)), Ref<PuzzleController>());
    handler.puzzleRenderers.assign(handler.puzzlesObj.size(), Ref<Drawable>());
    handler.puzzleTimer.assign(handler.puzzlesObj.size(), 0.f);
    handler.puzzleTransparencies.assign(handler.puzzlesObj.size(), 0.1f);
    for (int i = 0; i < count; ++i) {
        const CatalogueEntry* e = assets.entry(i);
        handler.puzzleTimer[static_cast<size_t>(i)] = i == selected ? SizeTimeLimit(*e, size) : e->timeLimit;
        handler.puzzleTransparencies[static_cast<size_t>(i)] = e->backgroundTransparency;
    }
    handler.puzzlesObj[static_cast<size_t>(selected)] = puzzle;
    handler.puzzleRenderers[static_cast<size_t>(selected)] = background;

    // A puzzle whose picture could not be opened: say why, and offer the way back.
    if (entry && !puzzle) {
        const std::string why = pictureError ? pictureError.text : "its picture could not be cut into pieces";
        Image& shade = MakeShade(rig.canvas->transform(), "PictureProblem", {0.03f, 0.06f, 0.09f, 0.92f});
        Image& panel = MakePanel(shade.sceneObject().transform(), "Panel",
                                 {{0.5f, 0.5f}, {0.f, 0.f}, {680.f, 420.f}}, palette::kPanel, 28);
        Transform& p = panel.sceneObject().transform();
        MakeLabel(p, "Title", "This puzzle cannot be played", {{0.5f, 1.f}, {0.f, -60.f}, {620.f, 60.f}}, 34,
                  TextAnchor::MiddleCenter, palette::kText, true);
        MakeLabel(p, "Reason", "The picture of \"" + entry->title + "\" could not be opened:\n" + why,
                  {{0.5f, 0.5f}, {0.f, 10.f}, {620.f, 180.f}}, 22, TextAnchor::MiddleCenter, palette::kMuted);
        MakeButton(p, "Menu", "Back to the menu", {{0.5f, 0.f}, {0.f, 70.f}, {340.f, 80.f}}, palette::kGood,
                   30)
            .onClick.AddListener(game, &GameController::LoadLevel, kMainMenuScene);
        shade.sceneObject().transform().SetAsLastSibling();
    }

    rig.records->puzzleName = entry ? SizeRecordName(*entry, size) : std::string();
    rig.records->selectedLevel = selected;
    rig.records->catalogueSize = count;
    co_return;
}

}  // namespace tessaro::scenes
