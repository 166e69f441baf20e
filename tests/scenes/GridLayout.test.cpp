// Choosing the columns and the scale of the selection's cards for the room there is, and
// scrolling the cards that run past the foot of the screen.
#include "scenes/GridLayout.hpp"

#include <gtest/gtest.h>

#include "HeadlessWorld.hpp"
#include "platform/ui/Canvas.hpp"
#include "scenes/BuildList.hpp"
#include "scenes/GameAssets.hpp"
#include "scenes/SizeChooser.hpp"

using namespace tessaro;
using tessaro::scenes::FitGrid;

namespace {

struct FitCase {
    const char* name;
    Vec2 area;
    int count, maxColumns;
    int columns, rows;
    float scale;
};

const Vec2 kCell{240.f, 210.f}, kSpacing{16.f, 16.f};

}  // namespace

TEST(FitGrid, ChoosesTheColumnsThatGiveTheLargestCards) {
    const FitCase cases[] = {
        // Upright phones: two columns of larger cards down to the foot, not three over the top half.
        {"tall phone", {760.f, 1519.f}, 10, 6, 2, 5, (1519.f - 4 * 16.f) / (5 * 210.f)},
        {"phone", {760.f, 1185.f}, 10, 6, 2, 5, (1185.f - 4 * 16.f) / (5 * 210.f)},
        // Landscape: the width decides; two rows of five.
        {"landscape", {1382.f, 563.f}, 10, 6, 5, 2, (1382.f - 4 * 16.f) / (5 * 240.f)},
        // Room to spare: no larger than the cap, and the wider of equal arrangements.
        {"few cards", {3000.f, 3000.f}, 2, 6, 2, 1, 1.6f},
        {"column limit", {8000.f, 600.f}, 12, 6, 6, 2, (600.f - 16.f) / (2 * 210.f)},
        // More cards than fit at their own size: they keep it and run past the foot.
        {"too many", {760.f, 1185.f}, 40, 6, 3, 14, 1.f},
        {"narrower than a card", {200.f, 900.f}, 3, 6, 1, 3, 1.f},
        {"no room", {0.f, 0.f}, 3, 6, 1, 3, 1.f},
        {"no cards", {760.f, 1185.f}, 0, 6, 1, 0, 1.f},
    };
    for (const FitCase& c : cases) {
        const auto fit = FitGrid(c.area, kCell, kSpacing, c.count, c.maxColumns, 1.6f);
        EXPECT_EQ(fit.columns, c.columns) << c.name;
        EXPECT_EQ(fit.rows, c.rows) << c.name;
        EXPECT_NEAR(fit.scale, c.scale, 1e-4f) << c.name;
        if (c.count > 0 && fit.scale > 1.f) {  // a grown grid stays inside its area
            const auto cols = static_cast<float>(fit.columns), rows = static_cast<float>(fit.rows);
            EXPECT_LE(cols * kCell.x * fit.scale + (cols - 1.f) * kSpacing.x, c.area.x + 0.01f) << c.name;
            EXPECT_LE(rows * kCell.y * fit.scale + (rows - 1.f) * kSpacing.y, c.area.y + 0.01f) << c.name;
        }
    }
}

namespace {

struct SelectionWorld {
    test::HeadlessWorld hw;
    SelectionWorld(int width, int height) : hw(test::HeadlessOptions{width, height}) {
        World& w = hw.world();
        w.app.SetAssetsFolder(TESSARO_BUILD_ASSETS_DIR);
        scenes::GameAssets::Of(w).SetCatalogueFile(TESSARO_SOURCE_CATALOGUE);
        scenes::RegisterScenes(w);
        w.scenes().LoadSceneNow(scenes::kSelectionScene);
        hw.Step(30);
    }
    scenes::GridLayout& grid() { return *hw.world().FindObjectOfType<scenes::GridLayout>(); }
    SceneObject& panel() { return *hw.world().FindObjectOfType<scenes::SizeChooser>()->panel.get(); }
    RectF Card(int i) {
        SceneObject* card = hw.world().Find("Puzzle" + std::to_string(i));
        return card ? hw.world().FindObjectOfType<Canvas>()->ScreenRectOf(*card) : RectF{};
    }
};

}  // namespace

TEST(SelectionGrid, MoreCardsThanTheScreenShowsScrollByDragWheelAndKeysAndADragOpensNoCard) {
    SelectionWorld w(800, 600);  // ten cards: the last row runs past the foot
    scenes::GridLayout& grid = w.grid();
    ASSERT_GT(grid.maxScroll(), 0.f);
    const int last = 9;
    EXPECT_LT(w.Card(last).yMin(), 0.f) << "the last card starts cut by the foot";

    // A drag up from a card: the cards follow it, and the release on a card opens nothing.
    w.hw.MouseDrag({300.f, 200.f}, {300.f, 260.f}, 12);
    EXPECT_GT(grid.scroll(), 0.f);
    EXPECT_FALSE(w.panel().activeSelf()) << "a drag is no tap";
    // Far past the end: it stops with the last card in sight.
    w.hw.MouseDrag({300.f, 100.f}, {300.f, 590.f}, 12);
    EXPECT_FLOAT_EQ(grid.scroll(), grid.maxScroll());
    EXPECT_GE(w.Card(last).yMin(), 0.f);
    EXPECT_FALSE(w.panel().activeSelf());

    // The wheel away from the user goes back up half a row a notch, the arrow keys a row; never
    // past either end.
    auto at = [&](float offset) { return std::clamp(offset, 0.f, grid.maxScroll()); };
    const float row = grid.rowStep();
    struct Step {
        const char* what;
        float wheel;
        Key key;
        float by;
    };
    for (const Step& s :
         {Step{"wheel away", 1.f, Key::Unknown, -0.5f},
          Step{"wheel a little toward", -0.5f, Key::Unknown, 0.25f}, Step{"down", 0.f, Key::Down, 1.f},
          Step{"up", 0.f, Key::Up, -1.f}, Step{"down from the top", 0.f, Key::Down, 1.f}}) {
        SCOPED_TRACE(s.what);
        const float from = grid.scroll();
        if (s.wheel != 0.f) w.hw.world().input.MouseWheel({0.f, s.wheel});
        if (s.key != Key::Unknown) w.hw.KeyTap(s.key);
        w.hw.Step();
        EXPECT_NEAR(grid.scroll(), at(from + s.by * row), 1e-3f);
    }
    w.hw.KeyTap(Key::Up);
    w.hw.Step();
    w.hw.KeyTap(Key::Up);
    w.hw.Step();
    EXPECT_EQ(grid.scroll(), 0.f);

    // A finger's swipe up does the same as the mouse's drag.
    w.hw.TouchDown(1, {300.f, 200.f});
    w.hw.Step();
    for (int i = 1; i <= 8; ++i) {
        w.hw.TouchMove(1, {300.f, 200.f + 10.f * static_cast<float>(i)});
        w.hw.Step();
    }
    w.hw.TouchUp(1, {300.f, 280.f});
    w.hw.Step();
    EXPECT_GT(grid.scroll(), 0.f);
    EXPECT_FALSE(w.panel().activeSelf());
    grid.ScrollTo(0.f);
    w.hw.Step();

    // A tap still opens the card under it; behind the open panel nothing scrolls.
    const RectF first = w.Card(0);
    w.hw.MouseDown(first.center());
    w.hw.Step();
    w.hw.MouseUp(first.center());
    w.hw.Step();
    ASSERT_TRUE(w.panel().activeSelf());
    w.hw.world().input.MouseWheel({0.f, -1.f});
    w.hw.KeyTap(Key::Down);
    w.hw.Step();
    EXPECT_EQ(grid.scroll(), 0.f);
}

TEST(SelectionGrid, CardsThatAllFitDoNotScroll) {
    for (auto [width, height] : {std::pair{1280, 720}, std::pair{720, 1280}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        SelectionWorld w(width, height);
        EXPECT_EQ(w.grid().maxScroll(), 0.f);
        const RectF before = w.Card(0);
        w.hw.MouseDrag({100.f, 100.f}, {100.f, 400.f}, 10);
        w.hw.world().input.MouseWheel({0.f, -2.f});
        w.hw.Step();
        EXPECT_EQ(w.Card(0), before);
    }
}
