// Every scene of the build list, built and run headless with the game's real catalogue and assets:
// no warning or error in the log, and the pieces of each screen where the game expects them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "HeadlessWorld.hpp"
#include "control/GameController.hpp"
#include "engine/PuzzleController.hpp"
#include "frontend/MainMenu.hpp"
#include "frontend/SimpleDialog.hpp"
#include "imaging/TextureUtility.hpp"
#include "platform/Camera.hpp"
#include "platform/DrawList.hpp"
#include "platform/audio/RecordingAudioDevice.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/Toggle.hpp"
#include "scenes/BuildList.hpp"
#include "scenes/Catalogue.hpp"
#include "scenes/GameAssets.hpp"
#include "scenes/PlayComponents.hpp"
#include "scenes/PuzzleSizes.hpp"
#include "scenes/SizeChooser.hpp"
#include "scenes/TutorialAnimation.hpp"

using namespace tessaro;

namespace {

// A 1280 x 720 headless world with the assets folder, the catalogue and the build list set, but no
// scene loaded yet. That gap is on purpose: a test first stores prefs, adds an audio device or
// changes the screen size, then calls LoadSceneNow, so the scene is built from those values.
struct SceneWorld {
    test::HeadlessWorld hw{test::HeadlessOptions{1280, 720}};
    SceneWorld() {
        hw.world().app.SetAssetsFolder(TESSARO_BUILD_ASSETS_DIR);
        scenes::GameAssets::Of(hw.world()).SetCatalogueFile(TESSARO_SOURCE_CATALOGUE);
        scenes::RegisterScenes(hw.world());
    }
    // Gathers the text of every log entry above Info since the world was made, so trouble while a
    // scene is being built counts as much as trouble in a later frame. The notice about the
    // advertising SDK is let through; any other warning or error fails the caller.
    std::vector<std::string> Problems() const {
        std::vector<std::string> out;
        for (const LogEntry& e : hw.logEntries())
            if (e.level != LogLevel::Info && e.text.find("No advertising SDK") == std::string::npos)
                out.push_back(e.text);
        return out;
    }
};

}  // namespace

TEST(Catalogue, TheBuiltInCatalogueReadsWithoutProblems) {
    scenes::Catalogue c = scenes::LoadCatalogue(TESSARO_SOURCE_CATALOGUE);
    // The text after << is evaluated only when the expectation fails, and then the list has at
    // least one element, so indexing [0] never meets an empty list. The scene tests use
    // Problems()[0] in the same way.
    EXPECT_TRUE(c.problems.empty()) << c.problems[0];
    // A floor, not an exact count, so puzzles can be added without touching this test. Other tests
    // do rely on positions, though: entries 0, 2 and 3 are expected to be meadow, balloons and
    // mandala, so reordering the catalogue breaks them.
    ASSERT_GE(c.entries.size(), 8u);
    bool timed = false, turning = false, inverted = false, smallest = false, largest = false;
    // Each flag stays true once any entry has set it, so the entries together must cover every
    // feature while no single entry has to. For example, one 2 x 2 entry satisfies smallest and a
    // different 35 x 35 entry satisfies largest.
    for (const auto& e : c.entries) {
        timed |= e.timeLimit > 0.f;
        turning |= e.rotation;
        inverted |= e.invertedRules;
        smallest |= e.cols == 2 && e.rows == 2;
        largest |= e.cols == 35 && e.rows == 35;
    }
    EXPECT_TRUE(timed && turning && inverted && smallest && largest);
}

TEST(Scenes, EveryScreenBuildsAndRunsWithoutWarnings) {
    for (int scene : {scenes::kSplashScene, scenes::kBootScene, scenes::kMainMenuScene,
                      scenes::kSelectionScene, scenes::kCreateScene}) {
        // A new world for each scene keeps the logs apart: a warning from one scene cannot be
        // blamed on the next, and the scene number in the message names the right one. The
        // gameplay scene needs a selected puzzle and has its own tests below.
        SceneWorld w;
        w.hw.world().scenes().LoadSceneNow(scene);
        w.hw.Step(30);
        EXPECT_TRUE(w.Problems().empty()) << "scene " << scene << ": " << w.Problems()[0];
    }
}

TEST(Scenes, TheGameplaySceneCutsOnlyTheSelectedPuzzle) {
    SceneWorld w;
    World& world = w.hw.world();
    // Stored before the load because the scene picks its puzzle while it is built. The 6 × 4 cut
    // is what gives the 24 pieces and the object name expected below.
    world.prefs().SetInt("SelectedLevel", 2);  // balloons, 6 × 4, turning
    world.scenes().LoadSceneNow(scenes::kGameplayScene);
    w.hw.Step(5);
    EXPECT_TRUE(w.Problems().empty()) << w.Problems()[0];
    auto puzzles = world.FindObjectsOfType<PuzzleController>();
    // Exactly one controller: the other catalogue entries must not be cut as well, which would
    // cost time and leave the game with pieces of puzzles nobody chose.
    ASSERT_EQ(puzzles.size(), 1u);
    EXPECT_EQ(puzzles[0]->sceneObject().name(), "Puzzle_balloons_6x4");
    EXPECT_EQ(puzzles[0]->pieces.size(), 24u);
    EXPECT_TRUE(puzzles[0]->randomizeRotation);
    EXPECT_FALSE(puzzles[0]->IsAssembled()) << "the new game was scattered";
    auto* game = world.FindObjectOfType<GameController>();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->puzzle.get(), puzzles[0]);
    EXPECT_TRUE(game->background);
}

TEST(Scenes, AStoredSelectionOutsideTheCataloguePlaysTheFirstPuzzle) {
    SceneWorld w;
    // Far past the end of the catalogue, as a selection kept from a longer catalogue would be. The
    // game must fall back to entry 0, the 2 × 2 meadow, and not index out of range or show an
    // empty table.
    w.hw.world().prefs().SetInt("SelectedLevel", 99);
    w.hw.world().scenes().LoadSceneNow(scenes::kGameplayScene);
    w.hw.Step(2);
    auto* game = w.hw.world().FindObjectOfType<GameController>();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(game->puzzle);
    EXPECT_EQ(game->puzzle->sceneObject().name(), "Puzzle_meadow_2x2");
}

TEST(Scenes, AutoplaySolvesTheSmallestPuzzle) {
    SceneWorld w;
    // Set before the load so that it already holds when the scene starts. With no selection
    // stored, the game opens the first entry, whose four pieces can be solved well within the 1200
    // steps allowed below.
    scenes::GameAssets::Of(w.hw.world()).autoplay = true;
    w.hw.world().scenes().LoadSceneNow(scenes::kGameplayScene);
    auto* game = w.hw.world().FindObjectOfType<GameController>();
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(w.hw.StepUntil([&] { return game->gameFinished(); }, 1200));
    ASSERT_TRUE(game->puzzle);
    EXPECT_TRUE(game->puzzle->IsAssembled());
}

TEST(Scenes, TheHintButtonChimesWhereOtherButtonsClick) {
    SceneWorld w;
    World& world = w.hw.world();
    // The recording device has to be in place before the scene is loaded, so that the scene's
    // sounds reach it and can be counted by clip name.
    auto& audio = world.AddService(std::make_unique<RecordingAudioDevice>());
    world.scenes().LoadSceneNow(scenes::kGameplayScene);
    w.hw.Step(3);
    // The lambda returns nothing because a gtest ASSERT leaves its function with a plain return. A
    // failed ASSERT here ends only the lambda, not the test, but it still comes before the null
    // pointer would be used.
    auto press = [&](const char* name) {
        SceneObject* o = world.Find(name);
        ASSERT_NE(o, nullptr) << name;
        ASSERT_NE(o->GetComponent<Button>(), nullptr) << name;
        o->GetComponent<Button>()->onClick.Invoke();
    };
    // Drops whatever played while the scene loaded, so the counts below start at zero and belong
    // to the presses alone.
    audio.ClearEvents();
    press("Hint");
    EXPECT_EQ(audio.PlayCount("hint"), 1);
    EXPECT_EQ(audio.PlayCount("click"), 0);
    press("Pause");
    EXPECT_EQ(audio.PlayCount("click"), 1);
    // The counts add up over both presses, so hint still at 1 means that Pause clicked without
    // chiming as well.
    EXPECT_EQ(audio.PlayCount("hint"), 1);
}

// A catalogue puzzle whose picture cannot be opened shows why, with the way back to the menu,
// instead of an empty table.
TEST(Scenes, APuzzleWhosePictureFailsSaysWhyAndLeadsBackToTheMenu) {
    struct Case {
        const char* picture;
        const char* reason;
    };
    // Two ways to fail, each with its own reason on screen: a file that does not exist gives the
    // system's message, and a file that exists but holds plain text gets as far as the format
    // check.
    for (const Case& c : {Case{"pictures/missing.jpg", "No such file or directory"},
                          Case{"pictures/notes.jpg", "The file is not a PNG or JPEG picture"}}) {
        SCOPED_TRACE(c.picture);
        // Not a SceneWorld, because this test needs its own assets folder. No catalogue file is
        // set either, so the catalogue.json written into that folder is the one read.
        test::HeadlessWorld hw{test::HeadlessOptions{1280, 720}};
        World& world = hw.world();
        const std::string assets = hw.dataFolder() + "/assets";
        std::filesystem::create_directories(assets + "/pictures");
        // The stream is a temporary, destroyed at the end of the statement, so the file is flushed
        // and closed before the scene reads it. The catalogue below is written the same way.
        std::ofstream(assets + "/pictures/notes.jpg") << "not a picture";
        std::ofstream(assets + "/catalogue.json")
            << R"({"puzzles": [{"name": "broken", "title": "Broken", "picture": ")" << c.picture << R"("}]})";
        world.app.SetAssetsFolder(assets);
        scenes::RegisterScenes(world);
        world.scenes().LoadSceneNow(scenes::kGameplayScene);
        hw.Step(3);

        SceneObject* problem = world.Find("PictureProblem");
        ASSERT_NE(problem, nullptr);
        EXPECT_TRUE(problem->activeInHierarchy());
        SceneObject* reason = world.Find("Reason");
        ASSERT_NE(reason, nullptr);
        const std::string text = reason->GetComponent<Label>()->text;
        // The text must name the puzzle by its title as well as give the reason, so a player can
        // tell which entry is broken.
        EXPECT_NE(text.find("Broken"), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;

        SceneObject* menu = world.Find("Menu");
        ASSERT_NE(menu, nullptr);
        menu->GetComponent<Button>()->onClick.Invoke();
        // The click need not change the scene within the same call, so the world is stepped until
        // the menu is the active scene. ASSERT stops the test if that never happens.
        ASSERT_TRUE(
            hw.StepUntilWithin([&] { return world.scenes().activeBuildIndex() == scenes::kMainMenuScene; }));
    }
}

// Previews are made once, a little each frame, at card size, and kept in the data folder: the
// next start shows them at once, and a changed picture is made again.
TEST(Scenes, PreviewsAreMadeOnceOverFramesAndKept) {
    test::HeadlessWorld hw{test::HeadlessOptions{1280, 720}};
    World& world = hw.world();
    const std::string assets = hw.dataFolder() + "/assets";
    std::filesystem::create_directories(assets + "/pictures");
    auto picture = Texture::Create(1200, 900);
    for (auto& p : picture->mutableData()) p = {200, 40, 30, 255};
    // Saves to source.png in the data folder, and the caller then moves it to where the catalogue
    // looks. The lambda holds picture by reference, so calling it again after the pixels are
    // changed writes the new colour.
    auto writePicture = [&] { TextureUtility::SaveAsPNG(picture, "source"); };
    writePicture();
    std::filesystem::rename(hw.dataFolder() + "/source.png", assets + "/pictures/red.png");
    // Two entries share one picture under different names. Each still gets its own preview, which
    // is why two are pending below and two files are kept.
    std::ofstream(assets + "/catalogue.json")
        << R"({"puzzles": [{"name": "red", "picture": "pictures/red.png"}, {"name": "again", "picture": "pictures/red.png"}]})";
    world.app.SetAssetsFolder(assets);

    auto& first = scenes::GameAssets::Of(world);
    // A budget this small cannot fit the work for both previews into one frame, so the test really
    // sees it spread out. With a generous budget the check that more than two frames were needed
    // could fail.
    first.previewBudget = std::chrono::microseconds(200);
    // The sprite is handed out before its picture exists. It is never asked for again below, yet
    // later has the finished size, so the preview must be put into this same sprite: a card that
    // already holds it changes by itself.
    std::shared_ptr<Sprite> shown = first.Preview(0);
    first.Preview(1);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->texture->width(), 1) << "a placeholder until it is made";
    EXPECT_EQ(first.previewsPending(), 2);
    int frames = 0;
    // The frame limit turns a preview that never finishes into a failed expectation below instead
    // of a test that hangs.
    while (first.previewsPending() > 0 && frames < 10000) {
        hw.Step();
        ++frames;
    }
    EXPECT_GT(frames, 2) << "made over several frames, not in one";
    // The smaller scale wins: 240 / 1200 is 0.2 and 150 / 900 is 1/6, so both sides are divided by
    // 6, giving 200 x 150. The sprite's rect must follow the new texture, or it would still cover
    // only the placeholder's pixel.
    EXPECT_EQ(shown->texture->width(), 200);  // 1200 x 900 fitted into 240 x 150
    EXPECT_EQ(shown->texture->height(), 150);
    EXPECT_EQ(shown->rect.width, 200.f);
    const Color32 c = shown->texture->GetPixel32(100, 100);
    EXPECT_NEAR(c.r, 200, 6);
    EXPECT_NEAR(c.g, 40, 6);

    std::vector<std::string> kept;
    for (const auto& f : std::filesystem::directory_iterator(hw.dataFolder() + "/previews"))
        kept.push_back(f.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before being compared by
    // position. rfind with position 0 is a "starts with" test; the rest of the file name is left
    // open.
    std::sort(kept.begin(), kept.end());
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].rfind("again-", 0), 0u);
    EXPECT_EQ(kept[1].rfind("red-", 0), 0u);

    // The next start: the kept preview, at once.
    scenes::GameAssets second(world);
    // A second GameAssets over the same world stands in for a restart: it has made nothing itself,
    // so a full-size preview with nothing pending can only come from the files kept by the first.
    std::shared_ptr<Sprite> again = second.Preview(0);
    EXPECT_EQ(second.previewsPending(), 0);
    EXPECT_EQ(again->texture->width(), 200);

    // A changed picture is made again, and its old preview goes.
    for (auto& p : picture->mutableData()) p = {20, 40, 210, 255};
    writePicture();
    // Renaming onto an existing file replaces it, so the catalogue's path stays the same while the
    // picture behind it changes. That is the case to be noticed: a kept preview may not be matched
    // by the entry's name alone.
    std::filesystem::rename(hw.dataFolder() + "/source.png", assets + "/pictures/red.png");
    scenes::GameAssets third(world);
    std::shared_ptr<Sprite> changed = third.Preview(0);
    // Pending again, so the kept red preview was not accepted for the new picture. This object is
    // driven by calling BeginFrame directly rather than by stepping the world.
    EXPECT_EQ(third.previewsPending(), 1);
    while (third.previewsPending() > 0) third.BeginFrame();
    EXPECT_NEAR(changed->texture->GetPixel32(100, 100).b, 210, 6);
    int reds = 0;
    for (const auto& f : std::filesystem::directory_iterator(hw.dataFolder() + "/previews"))
        reds += f.path().filename().string().rfind("red-", 0) == 0;
    // Only names starting with "red-" are counted, since that is the one preview asked for again.
    // Two would mean that every change of a picture leaves another file behind.
    EXPECT_EQ(reds, 1);
}

TEST(Scenes, EverySettingsSwitchShowsTheStoredStateAtStart) {
    struct Case {
        int music, sound;
    };
    // Both switches on is left out; each case here has at least one switch off, so a switch that
    // ignored the stored value and started on would be caught.
    for (const Case& c : {Case{0, 1}, Case{1, 0}, Case{0, 0}}) {
        SCOPED_TRACE(std::to_string(c.music) + std::to_string(c.sound));
        SceneWorld w;
        World& world = w.hw.world();
        world.prefs().SetInt("MusicPlayer", c.music);
        world.prefs().SetInt("SoundPlayer", c.sound);
        world.scenes().LoadSceneNow(scenes::kMainMenuScene);
        w.hw.Step(3);
        MainMenu* menu = world.FindObjectOfType<MainMenu>();
        ASSERT_NE(menu, nullptr);
        menu->ShowSettingPanel();
        w.hw.Step();
        // EXPECT rather than ASSERT, because a lambda that returns a value cannot use ASSERT's
        // plain return. A missing object gives null, which the ASSERT_TRUE below stops on before
        // any switch is used.
        auto toggle = [&](const char* name) {
            SceneObject* o = world.Find(name);
            EXPECT_NE(o, nullptr) << name;
            return o ? o->GetComponent<Toggle>() : nullptr;
        };
        Toggle* music = toggle("MusicSwitch");
        Toggle* sound = toggle("SoundSwitch");
        Toggle* corner = toggle("Music");
        ASSERT_TRUE(music && sound && corner);
        EXPECT_EQ(music->isOn(), c.music == 1);
        EXPECT_EQ(sound->isOn(), c.sound == 1);
        EXPECT_EQ(corner->isOn(), c.music == 1);

        // The first click changes what is heard, and both switches follow.
        music->SetIsOn(!music->isOn());
        w.hw.Step();
        // One click must flip the stored value, 1 to 0 or 0 to 1. A switch that started out of
        // step with the prefs would only catch up on its first click and leave the value as it
        // was.
        EXPECT_EQ(world.prefs().GetInt("MusicPlayer"), c.music == 1 ? 0 : 1);
        ASSERT_NE(menu->musicPlayer.get(), nullptr);
        EXPECT_EQ(menu->musicPlayer.get()->enabled(), c.music == 0);
        // Only the settings switch was clicked, so the corner switch can have changed only by
        // following it.
        EXPECT_EQ(corner->isOn(), c.music == 0);
    }
}

// Gives the target of a Ref as a plain reference. An empty Ref leaves nothing to return, so the
// failure is recorded and the process aborted, which also ends the tests still to come. Use it
// only where the test has no meaning without the object.
template <class T>
static T& LiveRef(const Ref<T>& ref) {
    T* target = ref.get();
    if (!target) {
        ADD_FAILURE() << "a Ref the test relies on is empty";
        std::abort();
    }
    return *target;
}

// The puzzle's picture as drawn on the screen, in pixels.
static RectF PictureOnScreen(const GameController& game) {
    const Camera* cam = game.gameCamera.get();
    const PuzzleController* p = game.puzzle.get();
    if (!cam || !p) return {};
    // Projects two opposite corners of the puzzle's bounds and takes the difference as the size.
    // Screen y grows upwards, so y is the lower edge and yMax the upper one. Without a camera or a
    // puzzle the result is an empty rect, which callers see as height 0.
    const Vec3 a = cam->WorldToScreenPoint(p->puzzleBounds.min());
    const Vec3 b = cam->WorldToScreenPoint(p->puzzleBounds.max());
    return {a.x, a.y, b.x - a.x, b.y - a.y};
}

TEST(Scenes, AfterAWinThePlayButtonsGoAndThePictureShowsLargeWithThePanelFoldedOrNot) {
    for (auto [width, height] : {std::pair{1280, 720}, std::pair{720, 1280}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        SceneWorld w;
        World& world = w.hw.world();
        auto& audio = world.AddService(std::make_unique<RecordingAudioDevice>());
        world.screen.width = width;
        world.screen.height = height;
        world.scenes().LoadSceneNow(scenes::kGameplayScene);
        w.hw.Step(3);
        auto* game = world.FindObjectOfType<GameController>();
        auto* view = world.FindObjectOfType<scenes::WinView>();
        ASSERT_TRUE(game && view && game->puzzle);
        SceneObject& controls = LiveRef(view->playControls);
        EXPECT_TRUE(controls.activeSelf());
        // Measured before the win, with the table still in use, as the size the finished picture
        // has to beat.
        const float tableHeight = PictureOnScreen(*game).height;

        // Sends the last moved piece home, with a time of 0, until none is left. The loop in the
        // next line ends only because each return takes a piece off the moved list; solving this
        // way needs no dragging.
        PuzzleController& p = *game->puzzle.get();
        while (!p.GetMovedPieces().empty()) p.ReturnPiece(p.GetMovedPieces().back(), 0.f);
        ASSERT_TRUE(w.hw.StepUntil([&] { return game->gameFinished(); }, 60));
        w.hw.Step(2);
        EXPECT_FALSE(controls.activeSelf()) << "no hint or rotate button after the win";
        // First the celebration, with its sound, and neither the panel nor its tab.
        SceneObject& panel = LiveRef(game->winUI);
        ASSERT_TRUE(view->celebration);
        const scenes::WinCelebration& party = LiveRef(view->celebration);
        EXPECT_TRUE(party.running());
        EXPECT_TRUE(LiveRef(party.graphic).sceneObject().activeInHierarchy());
        EXPECT_FALSE(LiveRef(party.graphic).flakes().empty());
        EXPECT_FALSE(panel.activeSelf());
        EXPECT_FALSE(LiveRef(view->winTab).activeSelf());
        EXPECT_EQ(audio.PlayCount("confetti"), 1);
        // Steps through the celebration's own length, so the test keeps working if duration is
        // changed. Before this the panel must be hidden, and after it the panel must be up.
        w.hw.StepSeconds(party.duration);
        EXPECT_FALSE(party.running());
        EXPECT_FALSE(LiveRef(party.graphic).sceneObject().activeInHierarchy());
        ASSERT_TRUE(panel.activeSelf()) << "the panel after the celebration";
        const RectF withPanel = PictureOnScreen(*game);
        EXPECT_GT(withPanel.height, tableHeight * 1.1f) << "the finished picture is shown larger";
        const auto* canvas = world.FindObjectOfType<Canvas>();
        ASSERT_NE(canvas, nullptr);
        // The box is the panel's first child, and the picture is compared with that rather than
        // with the panel object itself. A change to the order of the panel's children would make
        // this measure something else.
        const SceneObject* box =
            panel.transform().GetChild(0) ? &panel.transform().GetChild(0)->sceneObject() : nullptr;
        ASSERT_NE(box, nullptr);
        // With y growing upwards, the picture's lower edge must lie at or above the box's upper
        // edge. The one pixel allows for rounding.
        EXPECT_GE(withPanel.y + 1.f, canvas->ScreenRectOf(*box).yMax()) << "above the win panel";
        EXPECT_LE(withPanel.xMax(), static_cast<float>(width) + 1.f);

        view->Fold();
        w.hw.Step(2);
        EXPECT_FALSE(panel.activeSelf());
        EXPECT_TRUE(LiveRef(view->winTab).activeSelf());
        // (Where the width limits both, the two are the same height up to rounding.)
        EXPECT_GE(PictureOnScreen(*game).height + 0.01f, withPanel.height)
            << "folded, the picture has the screen";
        view->Unfold();
        w.hw.Step(2);
        EXPECT_TRUE(panel.activeSelf());
        EXPECT_FALSE(LiveRef(view->winTab).activeSelf());
        // Unfolding has to bring back the earlier size, so folding and unfolding repeatedly does
        // not let the picture drift.
        EXPECT_NEAR(PictureOnScreen(*game).height, withPanel.height, 1.f);
    }
}

// The play screen counts the pieces home after every move and, without a countdown, the time
// played; leaving keeps both, and the selection card shows the saved game's progress.
TEST(Scenes, ProgressShowsOnThePlayScreenAndOnTheSavedGamesCard) {
    SceneWorld w;
    World& world = w.hw.world();
    world.prefs().SetInt("SelectedLevel", 0);  // meadow, 2 × 2, no countdown
    world.scenes().LoadSceneNow(scenes::kGameplayScene);
    w.hw.Step(3);
    auto* game = world.FindObjectOfType<GameController>();
    ASSERT_TRUE(game && game->puzzle);
    // Returns a reference, so it can only EXPECT and then go on to use the object: a wrong name is
    // reported first and then dereferenced as null. Pass only names of objects that carry a Label
    // themselves.
    auto label = [&](const char* name) -> Label& {
        SceneObject* o = world.Find(name);
        EXPECT_NE(o, nullptr) << name;
        return *o->GetComponent<Label>();
    };
    EXPECT_EQ(label("Progress").text, "0 / 4 \xC2\xB7 0 %");
    PuzzleController& p = *game->puzzle.get();
    // One of the four pieces goes home, so the counter must read 1 / 4 and 25 %. The bytes C2 B7
    // in the expected text are the UTF-8 middle dot.
    p.ReturnPiece(p.GetMovedPieces().back(), 0.f);
    w.hw.Step(1);
    EXPECT_EQ(label("Progress").text, "1 / 4 \xC2\xB7 25 %");
    EXPECT_TRUE(world.Find("Elapsed")->activeInHierarchy());
    EXPECT_FALSE(LiveRef(game->timerCounterUI).sceneObject().activeSelf()) << "no countdown";
    w.hw.StepSeconds(65.f);
    // 65 seconds are one minute and five. The few frames stepped before add only a fraction of a
    // second, which the display drops.
    EXPECT_EQ(label("Elapsed").text, "1:05");
    game->Save();
    // The key is the puzzle object's name followed by _elapsed, so each cut of a picture keeps its
    // own time.
    EXPECT_NEAR(world.prefs().GetFloat("Puzzle_meadow_2x2_elapsed"), game->elapsedSeconds(), 0.01f);

    // 83 seconds must appear as 1:23. The own cut's record is kept under the bare puzzle name,
    // without a size. It is stored before the selection scene loads, because the cards are filled
    // from the prefs.
    world.prefs().SetFloat(scenes::PlayerRecords::BestTimeKey("meadow"), 83.f);
    world.scenes().LoadSceneNow(scenes::kSelectionScene);
    w.hw.Step(30);
    SceneObject* card = world.Find("Puzzle0");
    ASSERT_NE(card, nullptr);
    // A badge that is not there gives an empty string instead of a crash, so a missing badge shows
    // up as a plain mismatch of texts.
    auto cardText = [&](const char* badge) -> std::string {
        Transform* b = card->transform().Find(badge);
        if (!b) return {};
        return b->Find("Text")->sceneObject().GetComponent<Label>()->text;
    };
    EXPECT_EQ(cardText("InProgress"), "In progress \xC2\xB7 25 %");
    EXPECT_EQ(cardText("Best"), "Best 1:23");
    SceneObject* other = world.Find("Puzzle1");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->transform().Find("InProgress"), nullptr) << "an unplayed puzzle has no mark";
}

// A tap on a card opens the picture's sizes, the own cut first, each with its own saved game and
// best time; the card marks a game under way at any size. A size tapped is cut and played.
TEST(Scenes, TheSizePanelShowsEachSizesRecordsAndPlaysTheSizeChosen) {
    SceneWorld w;
    World& world = w.hw.world();
    PrefStore& prefs = world.prefs();
    // A saved game written by hand for a size that is not meadow's own. Three entries out of the 4
    // x 3 cut's 12 pieces make the 25 % expected on the card and in the size panel.
    prefs.SetString("Puzzle_meadow_4x3", "0|1|2|");
    prefs.SetString("Puzzle_meadow_4x3_Positions", "3/0/0/0/0|");
    prefs.SetFloat(scenes::PlayerRecords::BestTimeKey("meadow_4x3"), 83.f);
    prefs.SetFloat(scenes::PlayerRecords::BestTimeKey("meadow"), 20.f);
    world.scenes().LoadSceneNow(scenes::kSelectionScene);
    w.hw.Step(30);
    // The label `name` below `root`, one or two levels down.
    auto text = [&](SceneObject* root, const char* name, const char* inner = nullptr) -> std::string {
        Transform* t = root ? root->transform().Find(name) : nullptr;
        if (t && inner) t = t->Find(inner);
        return t ? t->sceneObject().GetComponent<Label>()->text : std::string("<none>");
    };
    SceneObject* card = world.Find("Puzzle0");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(text(card, "InProgress", "Text"), "In progress \xC2\xB7 25 %") << "the 4 x 3 game's";
    EXPECT_EQ(text(card, "InProgress", "Pieces"), "12 pieces") << "a size not the card's own is named";
    EXPECT_EQ(text(card, "Best", "Text"), "Best 0:20") << "the own cut's";
    EXPECT_EQ(text(card, "Best", "Pieces"), "<none>");

    auto* chooser = world.FindObjectOfType<scenes::SizeChooser>();
    // The panel has a fixed set of 12 slots that is filled anew for each puzzle. Meadow uses 11 of
    // them, so index 10 is its largest cut, 35 × 35 = 1225 pieces, and index 11 has to be hidden.
    ASSERT_TRUE(chooser && chooser->panel && chooser->slots.size() == 12u);
    SceneObject& panel = LiveRef(chooser->panel);
    EXPECT_FALSE(panel.activeSelf());
    card->GetComponent<Button>()->Press();
    EXPECT_TRUE(panel.activeSelf());
    auto slot = [&](int i) { return chooser->slots[static_cast<size_t>(i)].object.get(); };
    EXPECT_EQ(text(slot(0), "Count"), "4 pieces");
    EXPECT_EQ(text(slot(0), "Grid"), "2 \xC3\x97 2 \xC2\xB7 original");
    EXPECT_EQ(text(slot(0), "Badge"), "Best 0:20");
    EXPECT_EQ(text(slot(1), "Count"), "12 pieces");
    EXPECT_EQ(text(slot(1), "Badge"), "25 % \xC2\xB7 Best 1:23");
    EXPECT_EQ(text(slot(2), "Badge"), "");
    EXPECT_EQ(text(slot(10), "Count"), "1225 pieces");
    EXPECT_FALSE(slot(11)->activeSelf()) << "meadow offers eleven sizes";

    // A timed puzzle tells each size's countdown.
    chooser->Open(3);  // mandala, 6 × 6 in 5 minutes
    EXPECT_EQ(text(slot(0), "Grid"), "6 \xC3\x97 6 \xC2\xB7 5:00 \xC2\xB7 original");
    // The countdown follows the number of pieces: 5:00 for 36 pieces gives 300 × 12 / 36 = 100
    // seconds for 12, shown as 1:40. The running game's timer is checked against the same 100
    // further down.
    EXPECT_EQ(text(slot(1), "Grid"), "4 \xC3\x97 3 \xC2\xB7 1:40");

    slot(1)->GetComponent<Button>()->Press();
    // The size is stored together with the puzzle's name, so it can be told which picture it was
    // chosen for; the number in SelectedLevel must point at the same puzzle.
    EXPECT_EQ(prefs.GetString(scenes::kSelectedSizeKey), "mandala:4x3");
    EXPECT_EQ(prefs.GetInt("SelectedLevel"), 3);
    // The test loads no scene itself: pressing the slot has to lead to the gameplay scene, and
    // this gives the change time to finish before the game is looked up.
    w.hw.StepSeconds(2.5f);
    w.hw.Step(5);
    auto* game = world.FindObjectOfType<GameController>();
    ASSERT_TRUE(game && game->puzzle);
    EXPECT_EQ(game->puzzle->sceneObject().name(), "Puzzle_mandala_4x3");
    EXPECT_EQ(game->puzzle->pieces.size(), 12u);
    // The countdown may already be running by now, so up to a second may be missing.
    EXPECT_NEAR(game->timer, 100.f, 1.f) << "the countdown of the size";
    auto* records = world.FindObjectOfType<scenes::PlayerRecords>();
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(records->puzzleName, "mandala_4x3") << "its best time is its own";
    EXPECT_EQ(scenes::PlayedSize(prefs, *scenes::GameAssets::Of(world).entry(3)), (scenes::PuzzleSize{4, 3}))
        << "its card will speak of the size played last";
    EXPECT_TRUE(w.Problems().empty()) << w.Problems()[0];
}

// The picture switch hides the faded picture on the table and is kept; the finished picture shows
// whatever it says; the corner preview opens large on a tap and closes on the next.
TEST(Scenes, ThePictureSwitchAndThePreview) {
    SceneWorld w;
    World& world = w.hw.world();
    world.scenes().LoadSceneNow(scenes::kGameplayScene);
    w.hw.Step(3);
    auto* game = world.FindObjectOfType<GameController>();
    auto* view = world.FindObjectOfType<scenes::PictureView>();
    ASSERT_TRUE(game && view && game->background);
    Drawable& picture = LiveRef(game->background);
    EXPECT_TRUE(picture.enabled());
    LiveRef(view->toggle).SetIsOn(false);
    w.hw.Step(1);
    EXPECT_FALSE(picture.enabled());
    // Asks with a default of 1, the opposite of what is expected, so a choice that was never
    // written fails here instead of passing by chance.
    EXPECT_EQ(world.prefs().GetInt(scenes::PictureView::kShownKey, 1), 0) << "the choice is kept";

    SceneObject& large = LiveRef(view->largeView);
    EXPECT_FALSE(large.activeSelf());
    LiveRef(view->smallView).GetComponent<Button>()->Press();
    EXPECT_TRUE(large.activeSelf());
    large.GetComponent<Button>()->Press();
    EXPECT_FALSE(large.activeSelf());

    PuzzleController& p = *game->puzzle.get();
    while (!p.GetMovedPieces().empty()) p.ReturnPiece(p.GetMovedPieces().back(), 0.f);
    ASSERT_TRUE(w.hw.StepUntil([&] { return game->gameFinished(); }, 60));
    w.hw.Step(1);
    // The switch is still off at this point, so the picture is visible only because the game is
    // finished. The stored choice must survive this, as the next game shows.
    EXPECT_TRUE(picture.enabled()) << "the finished picture shows";

    // The next game starts with the picture hidden, as chosen.
    world.scenes().LoadSceneNow(scenes::kGameplayScene);
    w.hw.Step(3);
    // Loading the scene builds new objects, so game and view are looked up again. The references
    // taken before the load, such as picture and p, belong to the old scene and must not be used
    // from here on.
    game = world.FindObjectOfType<GameController>();
    view = world.FindObjectOfType<scenes::PictureView>();
    ASSERT_TRUE(game && view && game->background);
    EXPECT_FALSE(LiveRef(game->background).enabled());
    EXPECT_FALSE(LiveRef(view->toggle).isOn());
}

// The reported road: solve a puzzle, let the periodic save pass, choose the puzzle again.
TEST(Scenes, ASolvedPuzzleChosenAgainIsAFreshGameAndItsSolveCountsOnce) {
    SceneWorld w;
    World& world = w.hw.world();
    world.scenes().LoadSceneNow(scenes::kGameplayScene);
    w.hw.Step(3);
    auto* game = world.FindObjectOfType<GameController>();
    ASSERT_TRUE(game && game->puzzle);
    PuzzleController& p = *game->puzzle.get();
    while (!p.GetMovedPieces().empty()) p.ReturnPiece(p.GetMovedPieces().back(), 0.f);
    ASSERT_TRUE(w.hw.StepUntil([&] { return game->gameFinished(); }, 60));
    // Time for a save to run after the win. Such a save must neither raise the solve count again
    // nor store the assembled puzzle as a game to be resumed; the second load below would show
    // either.
    w.hw.StepSeconds(3.f);
    EXPECT_EQ(world.prefs().GetInt("Stats_Solved"), 1);

    world.scenes().LoadSceneNow(scenes::kGameplayScene);
    w.hw.Step(5);
    game = world.FindObjectOfType<GameController>();
    ASSERT_TRUE(game && game->puzzle);
    EXPECT_FALSE(game->gameFinished());
    EXPECT_FALSE(game->puzzle->IsAssembled()) << "a fresh, scattered game";
    EXPECT_FALSE(LiveRef(game->winUI).activeSelf());
    // Checked again after the second load, because starting the same puzzle from an assembled
    // state would count as another solve.
    EXPECT_EQ(world.prefs().GetInt("Stats_Solved"), 1) << "the solve counted once";
}

// The menu's icon buttons say what they do, and Exit keeps clear of the banner (about 50 px at the
// foot of the screen) and of the logo, in landscape and in portrait.
TEST(Scenes, TheMenusIconButtonsAreNamedAndExitKeepsClearOfTheBanner) {
    for (auto [width, height] : {std::pair{1280, 720}, std::pair{720, 1280}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        SceneWorld w;
        World& world = w.hw.world();
        world.screen.width = width;
        world.screen.height = height;
        // Marks the tutorial as seen, so that it does not open over the menu as it does on a first
        // run.
        world.prefs().SetInt("TutorialSeen", 1);
        world.scenes().LoadSceneNow(scenes::kMainMenuScene);
        w.hw.Step(3);
        const auto* canvas = world.FindObjectOfType<Canvas>();
        ASSERT_NE(canvas, nullptr);
        auto rect = [&](const char* name) {
            SceneObject* o = world.Find(name);
            EXPECT_NE(o, nullptr) << name;
            return o ? canvas->ScreenRectOf(*o) : RectF{};
        };
        const RectF exit = rect("Exit");
        // The 50 pixels of the banner plus a gap of 16: Exit's lower edge must be at least 66
        // pixels above the foot of the screen.
        EXPECT_GE(exit.y, 50.f + 16.f) << "a gap above the banner";
        EXPECT_GE(exit.height, 44.f);
        // With y growing upwards, "below" means that the upper edge of Play is no higher than the
        // lower edge of the logo. The captions under the icons are checked in the same way.
        EXPECT_LE(rect("Play").yMax(), rect("Logo").y + 1.f) << "the stack stays below the logo";
        for (auto [button, caption, text] : {std::tuple{"Video", "VideoLabel", "Watch video"},
                                             std::tuple{"RateUs", "RateUsLabel", "Rate us"}}) {
            SCOPED_TRACE(button);
            const RectF b = rect(button), l = rect(caption);
            EXPECT_GE(b.width, 44.f);
            EXPECT_LE(l.yMax(), b.y + 1.f) << "the name sits under its icon";
            EXPECT_NEAR(l.center().x, b.center().x, 1.f);
            SceneObject* o = world.Find(caption);
            // The caption object is only the frame that is measured; its text sits in a Label on
            // its first child. Each step is checked so that a changed layout ends in the ASSERT
            // and not in a null pointer.
            const Label* label = o && o->transform().GetChild(0)
                                     ? o->transform().GetChild(0)->sceneObject().GetComponent<Label>()
                                     : nullptr;
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text, text);
        }
    }
}

// Behind the menu lies the first catalogue picture itself (not its card preview), covering the
// whole screen at its own proportions, in landscape and in portrait.
TEST(Scenes, TheMenuBackdropIsTheFullPictureCoveringTheScreen) {
    for (auto [width, height] : {std::pair{1280, 720}, std::pair{720, 1280}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        SceneWorld w;
        World& world = w.hw.world();
        world.screen.width = width;
        world.screen.height = height;
        world.scenes().LoadSceneNow(scenes::kMainMenuScene);
        w.hw.Step(3);
        auto& assets = scenes::GameAssets::Of(world);
        // Asks for the same picture the menu uses. The comparison below is of pointers, so it
        // holds only if both got one shared texture: an equal picture decoded a second time would
        // fail.
        const std::shared_ptr<Texture> picture = assets.Picture(assets.entry(0)->picture);
        ASSERT_NE(picture, nullptr);
        SceneObject* o = world.Find("Backdrop");
        ASSERT_NE(o, nullptr);
        const Image* image = o->GetComponent<Image>();
        ASSERT_TRUE(image && image->sprite);
        EXPECT_EQ(image->sprite->texture, picture) << "the full picture";
        EXPECT_GT(picture->width(), scenes::GameAssets::kPreviewWidth);
        // The sprite's rect has to keep the picture's proportions, so the cutting to the screen's
        // shape is left to coverAspect. A rect already trimmed to 16:9 or 9:16 would fail for a
        // picture of another shape.
        EXPECT_NEAR(image->sprite->rect.width / image->sprite->rect.height,
                    float(picture->width()) / float(picture->height()), 1e-4f)
            << "the picture's own aspect";
        EXPECT_TRUE(image->coverAspect) << "cut, not stretched";
        const RectF r = world.FindObjectOfType<Canvas>()->ScreenRectOf(*o);
        EXPECT_NEAR(r.width, float(width), 1.f);
        EXPECT_NEAR(r.height, float(height), 1.f);
        EXPECT_TRUE(w.Problems().empty());
    }
}

// The first run's tutorial: an opaque panel that shows each gesture as a moving picture, a page at
// a time; Skip closes it for good (the stored "seen" mark), and the settings bring it back.
TEST(Scenes, TheTutorialPlaysEachGestureOnAnOpaquePanelAndIsSkippedForGood) {
    SceneWorld w;
    World& world = w.hw.world();
    world.scenes().LoadSceneNow(scenes::kMainMenuScene);
    w.hw.Step(3);
    auto* anim = world.FindObjectOfType<scenes::TutorialAnimation>();
    auto* dialog = world.FindObjectOfType<SimpleDialog>();
    ASSERT_TRUE(anim && dialog);
    EXPECT_TRUE(anim->sceneObject().activeInHierarchy()) << "shown on the first run";
    // The mark is stored as soon as the tutorial is shown, not when it is finished, so closing the
    // game halfway through does not bring it back.
    EXPECT_EQ(world.prefs().GetInt("TutorialSeen"), 1);
    EXPECT_FLOAT_EQ(LiveRef(dialog->messageWindow).GetComponent<Image>()->color.a, 1.f) << "an opaque panel";
    ASSERT_EQ(dialog->messages.size(), static_cast<size_t>(scenes::kTutorialGestureCount));

    // What a gesture's loop draws at a moment of it.
    auto frame = [&](float seconds) {
        anim->Show(static_cast<int>(anim->gesture()));
        w.hw.StepSeconds(seconds);
        DrawList out;
        anim->DrawGraphic(out, UiDrawContext{{0.f, 0.f, 688.f, 236.f}, 1.f});
        return out;
    };
    std::vector<DrawList> pages;
    for (int page = 0; page < scenes::kTutorialGestureCount; ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(dialog->currentMessage, page);
        EXPECT_EQ(static_cast<int>(anim->gesture()), page) << "each page its own gesture";
        const DrawList early = frame(0.6f), late = frame(1.8f);
        EXPECT_FALSE(early.SameAs(late)) << "the picture moves";
        // Every page is compared at the same moment of its loop, 1.8 seconds, so a difference
        // comes from the gesture and not from the time. Equal lists would mean that two pages show
        // the same picture.
        for (const DrawList& other : pages) EXPECT_FALSE(late.SameAs(other)) << "like another page";
        pages.push_back(late);
        // Next is not pressed on the last page, so the dialog is still open when SkipDialog is
        // called.
        if (page + 1 < scenes::kTutorialGestureCount) LiveRef(dialog->nextButton).Press();
    }
    dialog->SkipDialog();
    w.hw.Step(2);
    EXPECT_FALSE(LiveRef(dialog->messageWindow).activeInHierarchy());

    // Started again, the menu shows no tutorial; Show the tutorial opens it at its first gesture.
    world.scenes().LoadSceneNow(scenes::kMainMenuScene);
    w.hw.Step(3);
    // The argument true also finds inactive objects. It is needed here because the tutorial now
    // starts hidden, and the plain search used on the first run is for active ones.
    anim = world.FindObjectOfType<scenes::TutorialAnimation>(true);
    dialog = world.FindObjectOfType<SimpleDialog>(true);
    ASSERT_TRUE(anim && dialog);
    EXPECT_FALSE(dialog->sceneObject().activeInHierarchy());
    SceneObject* canvas = world.Find("MenuCanvas");
    ASSERT_NE(canvas, nullptr);
    // Walks down from the canvas one name at a time, passing null along if a level is missing, so
    // a renamed object ends in the ASSERT below. The button is reached and invoked without opening
    // the settings first.
    Transform* replay = canvas->transform().Find("SettingPanel");
    replay = replay ? replay->Find("Panel") : nullptr;
    replay = replay ? replay->Find("Tutorial") : nullptr;
    ASSERT_NE(replay, nullptr);
    replay->sceneObject().GetComponent<Button>()->onClick.Invoke();
    w.hw.Step(2);
    EXPECT_TRUE(anim->sceneObject().activeInHierarchy());
    // The first run ended on the last page, so page 0 and the Assemble gesture show that the
    // replay starts over, with the text and the moving picture in step.
    EXPECT_EQ(dialog->currentMessage, 0);
    EXPECT_EQ(anim->gesture(), scenes::TutorialGesture::Assemble);
}
