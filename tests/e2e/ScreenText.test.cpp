// Every screen of the game laid out with the real fonts at phone and desktop sizes: no label that
// shows is cut (ellipsis or lost lines), the worst figures a player can reach included.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "HeadlessWorld.hpp"
#include "ads/AdsManager.hpp"
#include "control/GameController.hpp"
#include "engine/PuzzleController.hpp"
#include "frontend/DialogBox.hpp"
#include "frontend/MainMenu.hpp"
#include "frontend/SimpleDialog.hpp"
#include "platform/DrawList.hpp"
#include "platform/sdl/SdlFontRenderer.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Label.hpp"
#include "scenes/BuildList.hpp"
#include "scenes/GameAssets.hpp"
#include "scenes/GridLayout.hpp"
#include "scenes/PlayComponents.hpp"
#include "scenes/PuzzleSizes.hpp"
#include "scenes/SizeChooser.hpp"

using namespace tessaro;

namespace {

struct ScreenSize {
    int width, height;
};
// Two upright and two wide shapes, in pixels; each test below runs once for every entry.
constexpr ScreenSize kSizes[] = {{720, 1280}, {1280, 720}, {1080, 2340}, {1920, 1080}};

// Names an object by its place in the tree, for failure messages. It starts at the object and puts
// each parent's name in front, giving for example "Canvas/Panel/Label".
std::string PathOf(const SceneObject& o) {
    std::string path = o.name();
    for (const Transform* t = o.transform().parent(); t; t = t->parent())
        path = t->sceneObject().name() + "/" + path;
    return path;
}

// Holds a headless world of the parameter's size with the real assets, catalogue, scenes and
// fonts. A test stores preferences first if it needs them, loads a scene, steps some frames so the
// screen settles, and then calls the two checks with a name that identifies the screen in
// failures.
class ScreenText : public ::testing::TestWithParam<ScreenSize> {
  protected:
    // The assets folder, catalogue, scenes and font renderer are all in place before a test body
    // loads its first scene.
    ScreenText() : hw_(test::HeadlessOptions{GetParam().width, GetParam().height}) {
        World& w = hw_.world();
        w.app.SetAssetsFolder(TESSARO_BUILD_ASSETS_DIR);
        scenes::GameAssets::Of(w).SetCatalogueFile(TESSARO_SOURCE_CATALOGUE);
        scenes::RegisterScenes(w);
        w.AddService(std::make_unique<sdl::SdlFontRenderer>(&w.log));
    }

    World& world() { return hw_.world(); }

    // Draws a frame and lists every label shown whose text did not fit.
    void ExpectNoTextCut(const char* screen) {
        // The draw list is thrown away; only the labels' layouts are examined.
        DrawList out;
        world().Render(out);
        for (Label* l : world().FindObjectsOfType<Label>()) {
            // Hidden and empty labels are skipped, so a panel's texts are checked only while that
            // panel is open.
            if (!l->sceneObject().activeInHierarchy() || l->text.empty()) continue;
            EXPECT_FALSE(l->layout().truncated)
                << screen << ": " << PathOf(l->sceneObject()) << " \"" << l->text << "\"";
        }
    }

    // Every button shown lies on the screen whole; with `bannerHeight`, above the advertising
    // banner along the foot of the screen too.
    void ExpectButtonsOnScreen(const char* screen, float bannerHeight = 0.f) {
        const float w = static_cast<float>(GetParam().width), h = static_cast<float>(GetParam().height);
        int shown = 0;
        for (Button* b : world().FindObjectsOfType<Button>()) {
            SceneObject& o = b->sceneObject();
            if (!o.activeInHierarchy()) continue;
            // The nearest canvas, from the button's own object upwards, converts its rectangle to
            // screen pixels. A button under no canvas is passed over and not counted.
            const Canvas* canvas = nullptr;
            for (Transform* t = &o.transform(); t && !canvas; t = t->parent())
                canvas = t->sceneObject().GetComponent<Canvas>();
            if (!canvas) continue;
            const RectF r = canvas->ScreenRectOf(o);
            ++shown;
            // Screen y grows upwards here, so r.y is the lower edge and the banner takes the
            // lowest bannerHeight pixels. Half a pixel is allowed for rounding: with a banner of
            // 50, a lower edge at 49.5 still passes.
            EXPECT_TRUE(r.x >= -0.5f && r.xMax() <= w + 0.5f && r.y >= bannerHeight - 0.5f &&
                        r.yMax() <= h + 0.5f)
                << screen << ": " << PathOf(o) << " at " << r.x << ", " << r.y << " size " << r.width << " x "
                << r.height;
        }
        // Without this, a screen that failed to open any buttons would pass.
        EXPECT_GT(shown, 0) << screen;
    }

    // Records at their longest: hour-long best times and games under way at sizes not the
    // card's own, for every puzzle.
    void SeedLongRecords() {
        PrefStore& prefs = world().prefs();
        scenes::GameAssets& assets = scenes::GameAssets::Of(world());
        for (int i = 0; i < assets.puzzleCount(); ++i) {
            const scenes::CatalogueEntry& e = *assets.entry(i);
            const scenes::PuzzleSize big =
                scenes::SizeChoices(assets.PictureAspect(e.picture), scenes::OwnSize(e)).back();
            // 35999 seconds is 9:59:59, the last whole second before ten hours. It is stored both
            // under the puzzle's plain name and under the name for the large size.
            prefs.SetFloat(scenes::PlayerRecords::BestTimeKey(e.name), 36000.f - 1.f);
            prefs.SetFloat(scenes::PlayerRecords::BestTimeKey(scenes::SizeRecordName(e, big)), 36000.f - 1.f);
            prefs.SetInt(scenes::PlayerRecords::SolvedKey(e.name), 1);
            std::string homes;
            // Writes one entry fewer than there are pieces, so the save stays a game under way: 36
            // pieces give "0|1|" and so on up to "34|".
            for (int k = 0; k + 1 < big.pieces(); ++k) homes += std::to_string(k) + "|";
            prefs.SetString(scenes::SizeSaveKey(e, big), homes);
            prefs.SetString(scenes::SizeSaveKey(e, big) + "_Positions", "0/0/0/0/0|");
            scenes::StorePlayedSize(prefs, e, big);
            // A game under way at the smallest size, with no best time there.
            const scenes::PuzzleSize small =
                scenes::SizeChoices(assets.PictureAspect(e.picture), scenes::OwnSize(e))[1];
            prefs.SetString(scenes::SizeSaveKey(e, small), "0|");
            prefs.SetString(scenes::SizeSaveKey(e, small) + "_Positions", "0/0/0/0/0|");
        }
        // Keeps the tutorial from covering the menu. Tests that want the tutorial load the menu
        // without seeding, or before it.
        prefs.SetInt("TutorialSeen", 1);
        prefs.SetInt(scenes::PlayerRecords::kSolvedKey, 999);
    }

    test::HeadlessWorld hw_;
};

}  // namespace

TEST_P(ScreenText, TheMenuAndItsPanelsShowTheirTextsWhole) {
    // The first run has to be checked before SeedLongRecords marks the tutorial as seen.
    world().scenes().LoadSceneNow(scenes::kMainMenuScene);
    hw_.Step(10);
    ExpectNoTextCut("first run");  // the tutorial over the menu
    SeedLongRecords();
    world().scenes().LoadSceneNow(scenes::kMainMenuScene);
    hw_.Step(10);
    ExpectNoTextCut("menu");
    ExpectButtonsOnScreen("menu", 50.f);
    auto* menu = world().FindObjectOfType<MainMenu>();
    ASSERT_NE(menu, nullptr);
    // Each entry pairs the name used in failure messages with the method that opens the panel.
    const std::pair<const char*, void (MainMenu::*)()> panels[] = {
        {"settings", &MainMenu::ShowSettingPanel},
        {"missions", &MainMenu::SetMissions},
        {"exit", &MainMenu::ShowExitPanel},
    };
    // The prompts of the advertising layer over the menu.
    const std::pair<const char*, void (AdsManager::*)()> prompts[] = {
        {"rating prompt", &AdsManager::ShowRateUsPopUp},
        {"age prompt", &AdsManager::ShowAgePopUp},
        {"permission prompt", &AdsManager::ShowIPPermissionPopUp},
    };
    for (const auto& [name, show] : prompts) {
        // Reloading the menu for each prompt starts it from a fresh screen, so one prompt is not
        // checked on top of another.
        world().scenes().LoadSceneNow(scenes::kMainMenuScene);
        hw_.Step(10);
        AdsManager* ads = AdsManager::Instance.get();
        ASSERT_NE(ads, nullptr);
        (ads->*show)();
        hw_.Step(2);
        // Proves that the prompt opened; otherwise the text check could pass on the bare menu.
        ASSERT_NE(world().FindObjectOfType<DialogBox>(), nullptr) << name;
        ExpectNoTextCut(name);
        ExpectButtonsOnScreen(name);
    }
    for (const auto& [name, open] : panels) {
        world().scenes().LoadSceneNow(scenes::kMainMenuScene);
        hw_.Step(10);
        // Looked up again after the load, so the call goes to the menu of the scene just loaded
        // and not to the earlier pointer.
        menu = world().FindObjectOfType<MainMenu>();
        (menu->*open)();
        hw_.Step(2);
        ExpectNoTextCut(name);
        ExpectButtonsOnScreen(name);
    }
}

TEST_P(ScreenText, TheCardsAndTheSizesOfEveryPuzzleShowTheirTextsWhole) {
    // Seeded before the scene loads, so the cards are built with the longest records in place.
    SeedLongRecords();
    world().scenes().LoadSceneNow(scenes::kSelectionScene);
    hw_.Step(30);
    ExpectNoTextCut("selection");
    ExpectButtonsOnScreen("selection", 50.f);
    auto* chooser = world().FindObjectOfType<scenes::SizeChooser>();
    ASSERT_NE(chooser, nullptr);
    for (int i = 0; i < scenes::GameAssets::Of(world()).puzzleCount(); ++i) {
        // The chooser is moved from puzzle to puzzle in the same scene, and each one's sizes are
        // checked after a single step.
        chooser->Open(i);
        hw_.Step(1);
        ExpectNoTextCut(("sizes of puzzle " + std::to_string(i)).c_str());
        ExpectButtonsOnScreen(("sizes of puzzle " + std::to_string(i)).c_str());
    }
}

// The cards use the screen: no wide empty band between the last row and the banner at any shape
// (a tall phone's lower half left bare was the fault), every card a touch target of 44 points or
// more, and each card the same size as its neighbours.
TEST_P(ScreenText, TheCardsFillTheScreenDownToTheBanner) {
    world().scenes().LoadSceneNow(scenes::kSelectionScene);
    hw_.Step(30);
    auto* grid = world().FindObjectOfType<scenes::GridLayout>();
    ASSERT_NE(grid, nullptr);
    const Canvas* canvas = grid->transform().parent()->sceneObject().GetComponent<Canvas>();
    ASSERT_NE(canvas, nullptr);
    const float h = static_cast<float>(GetParam().height);
    // One point is one pixel at 160 dpi and never less than that. At 320 dpi a point is 2 pixels,
    // so the banner is 100 pixels high and a card must measure at least 88 each way.
    const float points = std::max(1.f, world().screen.dpi / 160.f);
    const float banner = 50.f * points;
    // Starts at the top of the screen and sinks to the lower edge of the bottom row, as y grows
    // upwards.
    float lowest = h;
    std::optional<RectF> first;
    // With no cards, lowest would stay at the top and the failure would be reported as an empty
    // band.
    ASSERT_GT(grid->transform().childCount(), 0);
    for (Transform* card : grid->transform().children()) {
        const RectF r = canvas->ScreenRectOf(card->sceneObject());
        lowest = std::min(lowest, r.y);
        EXPECT_GE(std::min(r.width, r.height), 44.f * points) << PathOf(card->sceneObject());
        // The first card is the measure that all the others are compared with.
        if (!first) first = r;
        EXPECT_NEAR(r.width, first->width, 0.5f) << PathOf(card->sceneObject());
        EXPECT_NEAR(r.height, first->height, 0.5f) << PathOf(card->sceneObject());
    }
    EXPECT_GE(lowest, banner - 0.5f);
    // Together with the line above, this bounds the gap on both sides. On a screen 1280 high with
    // a banner of 50, the bottom row may end anywhere from 49.5 to 242.
    EXPECT_LE(lowest - banner, 0.15f * h) << "empty band of " << lowest - banner << " px above the banner";
}

TEST_P(ScreenText, EveryPageOfTheTutorialShowsItsTextWhole) {
    world().scenes().LoadSceneNow(scenes::kMainMenuScene);
    hw_.Step(10);
    // Nothing is seeded in this test, so the dialog is there on the first load of the menu.
    auto* dialog = world().FindObjectOfType<SimpleDialog>();
    ASSERT_NE(dialog, nullptr);
    for (int page = 0; page < static_cast<int>(dialog->messages.size()); ++page) {
        dialog->GoToMessage(page);
        hw_.Step(2);
        ExpectNoTextCut(("tutorial page " + std::to_string(page)).c_str());
        ExpectButtonsOnScreen("tutorial");
    }
}

// The play screen of a timed puzzle, paused, and won.
TEST_P(ScreenText, ThePlayScreenItsPauseAndItsWinShowTheirTextsWhole) {
    SeedLongRecords();
    // A game of nearly ten hours that does not beat the best time.
    world().prefs().SetFloat("Puzzle_mandala_6x6_elapsed", 35000.f);
    // Must follow SeedLongRecords, which stores 35999 under the same key; against that, this game
    // would be a new best time.
    world().prefs().SetFloat(scenes::PlayerRecords::BestTimeKey("mandala"), 1.f);
    // Has to select the puzzle whose elapsed time was stored above, or the expected result time
    // would not appear.
    world().prefs().SetInt("SelectedLevel", 3);
    world().scenes().LoadSceneNow(scenes::kGameplayScene);
    hw_.Step(5);
    auto* game = world().FindObjectOfType<GameController>();
    ASSERT_TRUE(game && game->puzzle);
    ExpectNoTextCut("play");
    ExpectButtonsOnScreen("play");
    game->Pause();
    hw_.Step(2);
    ExpectNoTextCut("pause");
    ExpectButtonsOnScreen("pause");
    // The second call ends the pause, so the game is running again when the pieces go home.
    game->Pause();
    hw_.Step(2);
    // Solves the puzzle by returning the last moved piece until none is left. The loop ends only
    // because ReturnPiece takes the piece out of the moved list.
    PuzzleController& p = *game->puzzle.get();
    while (!p.GetMovedPieces().empty()) p.ReturnPiece(p.GetMovedPieces().back(), 0.f);
    // The finish is noticed while frames run, not inside ReturnPiece alone, so the world is
    // stepped until it shows; the three seconds after it let the win screen appear.
    ASSERT_TRUE(hw_.StepUntil([&] { return game->gameFinished(); }, 120));
    hw_.StepSeconds(3.f);
    auto* records = world().FindObjectOfType<scenes::PlayerRecords>();
    ASSERT_TRUE(records && records->resultText);
    // rfind with position 0 tests for a prefix. The last digit is left open because the clock runs
    // on while the test steps, so 9:43:20 to 9:43:29 all pass.
    EXPECT_EQ(records->resultText.get()->text.rfind("Time: 9:43:2", 0), 0u)
        << records->resultText.get()->text;
    ExpectNoTextCut("win");
    ExpectButtonsOnScreen("win");
}

TEST_P(ScreenText, TheCreateScreenShowsItsTextsWhole) {
    // Seeded here too, so that any record this screen shows is at its longest.
    SeedLongRecords();
    world().scenes().LoadSceneNow(scenes::kCreateScene);
    hw_.Step(10);
    ExpectNoTextCut("create");
    ExpectButtonsOnScreen("create");
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreenText, ::testing::ValuesIn(kSizes),
                         [](const testing::TestParamInfo<ScreenSize>& p) {
                             // Names each run by its size, such as 720x1280, so a failure tells
                             // the shape. GoogleTest accepts only letters, digits and underscores
                             // in these names.
                             return std::to_string(p.param.width) + "x" + std::to_string(p.param.height);
                         });
