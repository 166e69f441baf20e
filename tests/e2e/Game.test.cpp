// The game as a player meets it: the real program under the offscreen driver, driven by scripted
// SDL events (and, for solving, by its autoplayer, which sends real SDL pointer events), checked
// through screenshots and through the preference store it leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GameRun.hpp"
#include "control/GameController.hpp"
#include "engine/PuzzleController.hpp"
#include "scenes/BuildList.hpp"
#include "scenes/GameAssets.hpp"
#include "scenes/KeyboardPlay.hpp"

using namespace tessaro;
using e2e::ReadStoredValue;
using e2e::StoredValue;

namespace {

constexpr int kW = e2e::kWindowWidth, kH = e2e::kWindowHeight;
// The screens' layout is made for 800 × 800 units, fitted into the window: 0.9 pixels a unit here.
constexpr float kScale = 0.9f;
constexpr float kSurfaceWidth = kW / kScale;   // 1422.2 units
constexpr float kSurfaceHeight = kH / kScale;  // 800 units

// A point given in canvas units (origin bottom-left) as SDL window pixels (origin top-left).
struct At {
    int x, y;
};
At Units(float ux, float uy) {
    return {static_cast<int>(std::lround(ux * kScale)), static_cast<int>(std::lround(kH - uy * kScale))};
}

// Buttons of the screens, from their layout.
const At kSkipTutorial = Units(kSurfaceWidth / 2 - 360 + 110, 180 - 130 + 46);
const At kPlay = Units(kSurfaceWidth / 2, kSurfaceHeight / 2 + 92);
// Five cards of 240 × 210 units go across, 16 apart and centred, grown alike to take the width
// less 20 units a side.
constexpr float kCardScale = (kSurfaceWidth - 40.f - 4.f * 16.f) / (5.f * 240.f);
constexpr float kCardX = kSurfaceWidth / 2 - (5.f * 240.f * kCardScale + 4.f * 16.f) / 2 + 120.f * kCardScale;
const At kFirstCard = Units(kCardX, kSurfaceHeight - 170 - 105 * kCardScale);
// The first size of the size panel that a card opens: the catalogue's own cut.
const At kOwnSize = Units(kSurfaceWidth / 2 - 228, kSurfaceHeight / 2 + 325 - 150 - 50);
// The buttons of the right side stand left of the tray's strip (258 units wide on a wide screen for
// the first puzzle: its pieces are large, and the tray shows them as large as a quarter of the
// screen's height allows).
constexpr float kTrayStrip = 258.f;
const At kHint = Units(kSurfaceWidth - kTrayStrip - 64, kSurfaceHeight - 64);
const At kSettings = Units(kSurfaceWidth / 2, kSurfaceHeight / 2 + 92 - 3 * 84);

std::string Click(int frame, At p) {
    return std::to_string(frame) + " mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n" +
           std::to_string(frame + 1) + " mousedown left " + std::to_string(p.x) + " " + std::to_string(p.y) +
           "\n" + std::to_string(frame + 3) + " mouseup left " + std::to_string(p.x) + " " +
           std::to_string(p.y) + "\n";
}

bool Near(Color32 a, Color32 b, int tolerance) {
    auto d = [](std::uint8_t x, std::uint8_t y) { return std::abs(int(x) - int(y)); };
    return d(a.r, b.r) <= tolerance && d(a.g, b.g) <= tolerance && d(a.b, b.b) <= tolerance;
}

// Share of the pixels of a window rectangle that are near `colour`.
float Share(const e2e::Picture& p, int x0, int y0, int x1, int y1, Color32 colour, int tolerance = 24) {
    int hits = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++all)
            if (Near(p.At(x, y), colour, tolerance)) ++hits;
    return all ? static_cast<float>(hits) / static_cast<float>(all) : 0.f;
}

// Mean absolute difference of two screenshots, 0..255.
float Difference(const e2e::Picture& a, const e2e::Picture& b) {
    if (a.rgba.size() != b.rgba.size() || a.rgba.empty()) return 255.f;
    double sum = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
    return static_cast<float>(sum / static_cast<double>(a.rgba.size()));
}

constexpr Color32 kAccent{250, 158, 51, 255};  // titles of the win panel
constexpr Color32 kDanger{214, 77, 71, 255};   // title of the lose panel

class GameTest : public e2e::GameRunTest {};

TEST_F(GameTest, FromTheSplashThroughTheMenuAndSelectionToASolvedPuzzle) {
    // The splash and the loading screen pass by themselves; the tutorial of the first run is
    // skipped, Play opens the selection, the first card and its first size start the 2 × 2
    // meadow, and the autoplayer drags every piece from where it is drawn to its place.
    std::string script = "200 screenshot " + Path("splash.png") + "\n" + Click(300, kSkipTutorial) +
                         "330 screenshot " + Path("menu.png") + "\n" + Click(340, kPlay) + "400 screenshot " +
                         Path("selection.png") + "\n" + Click(410, kFirstCard) + Click(450, kOwnSize) +
                         "1100 screenshot " + Path("won.png") + "\n";
    e2e::RunResult r = Run(Path("data"), 1110, {"--autoplay", "--no-ads"}, script);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;

    e2e::Picture splash = Shot("splash.png"), menu = Shot("menu.png"), selection = Shot("selection.png"),
                 won = Shot("won.png");
    EXPECT_GT(Difference(splash, menu), 4.f) << "the menu replaced the splash";
    EXPECT_GT(Difference(menu, selection), 4.f) << "Play opened the selection";
    // The win panel's title, orange, low in the middle of the screen.
    const At title = Units(kSurfaceWidth / 2, 135 + 115 - 56);
    EXPECT_GT(Share(won, title.x - 150, title.y - 20, title.x + 150, title.y + 20, kAccent), 0.08f)
        << "no win panel title in the last screenshot";
    EXPECT_GE(ReadStoredValue(Path("data"), "Stats_Solved").number, 1.0);
    EXPECT_EQ(ReadStoredValue(Path("data"), "SelectedLevel").number, 0.0);
}

TEST_F(GameTest, TheSettingsButtonOfTheMenuOpensItsPanel) {
    std::string script = Click(20, kSkipTutorial) + "60 screenshot " + Path("menu.png") + "\n" +
                         Click(70, kSettings) + "110 screenshot " + Path("settings.png") + "\n";
    e2e::RunResult r = Run(Path("data"), 115, {"--scene", "3", "--no-ads"}, script);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    e2e::Picture menu = Shot("menu.png"), settings = Shot("settings.png");
    // The panel (560 × 560 units, dark blue) stands in the middle; its lower part holds no widget.
    constexpr Color32 kPanel{17, 31, 46, 255};
    const At inside = Units(kSurfaceWidth / 2 - 200, kSurfaceHeight / 2 - 240);
    EXPECT_GT(Share(settings, inside.x, inside.y - 10, inside.x + 360, inside.y + 10, kPanel, 20), 0.9f);
    EXPECT_LT(Share(menu, inside.x, inside.y - 10, inside.x + 360, inside.y + 10, kPanel, 20), 0.5f);
}

TEST_F(GameTest, AGameLeftMidwayComesBackWithThePiecesWhereTheyWere) {
    // Two pieces go home, then the program quits (the end of its frames); started again on the
    // same data folder the table looks the same, and unlike a fresh game.
    const std::vector<std::string> play{"--scene", "2", "--no-ads", "--screenshot"};
    e2e::RunResult first =
        Run(Path("data"), 400,
            {"--scene", "2", "--no-ads", "--autoplay-pieces", "2", "--screenshot", Path("left.png")});
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_TRUE(ReadStoredValue(Path("data"), "Puzzle_meadow_2x2").present) << "nothing was saved on quit";

    e2e::RunResult second =
        Run(Path("data"), 90, {"--scene", "2", "--no-ads", "--screenshot", Path("back.png")});
    ASSERT_EQ(second.exitCode, 0) << second.output;
    e2e::RunResult fresh =
        Run(Path("fresh"), 90, {"--scene", "2", "--no-ads", "--screenshot", Path("fresh.png")});
    ASSERT_EQ(fresh.exitCode, 0) << fresh.output;

    e2e::Picture left = Shot("left.png"), back = Shot("back.png"), newGame = Shot("fresh.png");
    EXPECT_LT(Difference(left, back), 2.f) << "the pieces came back elsewhere";
    EXPECT_GT(Difference(newGame, back), 2.f) << "a fresh game looks like the saved one";
}

TEST_F(GameTest, APuzzleOfTurningPiecesIsSolvedByTurningThemUpright) {
    // Every piece lies turned; the autoplayer taps one, turns it upright with the rotate control
    // and drags it home, as a player with a mouse would: nine drags solve nine pieces. (Dragging a
    // turned piece first drops it beside its place, and nine drags are not enough.)
    std::string catalogue =
        R"({"puzzles": [{"name": "twist", "title": "Twist", "picture": "pictures/meadow.jpg",
        "cols": 3, "rows": 3, "rotation": true, "seed": 9}]})";
    e2e::RunResult r = Run(Path("data"), 900,
                           {"--scene", "2", "--no-ads", "--autoplay-pieces", "9", "--catalogue",
                            WriteFile("twist.json", catalogue)});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;
    EXPECT_GE(ReadStoredValue(Path("data"), "Stats_Solved").number, 1.0)
        << "the turning puzzle was not solved";
}

TEST_F(GameTest, TheAutoplayerClosesTheAdvertsBetweenGamesAndPlaysOn) {
    // With adverts on and uncapped, an interstitial covers the screen after a win and holds the
    // game's clock; the autoplayer closes it with its close button and goes on to the next puzzle.
    std::string catalogue = R"({"puzzles": [
        {"name": "one", "title": "One", "picture": "pictures/meadow.jpg", "cols": 2, "rows": 2, "seed": 1},
        {"name": "two", "title": "Two", "picture": "pictures/reef.jpg", "cols": 2, "rows": 2, "seed": 2}]})";
    e2e::RunResult r = Run(Path("data"), 900,
                           {"--scene", "2", "--autoplay-loop", "--ads-no-caps", "--catalogue",
                            WriteFile("two.json", catalogue)});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;
    EXPECT_GE(ReadStoredValue(Path("data"), "Stats_Solved").number, 2.0) << "the loop stopped at an advert";
}

TEST_F(GameTest, ATimedPuzzleIsLostByWaiting) {
    std::string catalogue =
        R"({"puzzles": [{"name": "quick", "title": "Quick", "picture": "pictures/meadow.jpg",
        "cols": 2, "rows": 2, "timeLimit": 2, "seed": 5}]})";
    e2e::RunResult r = Run(Path("data"), 260,
                           {"--scene", "2", "--no-ads", "--catalogue", WriteFile("quick.json", catalogue),
                            "--screenshot", Path("lost.png")});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    e2e::Picture lost = Shot("lost.png");
    // "Time is up" in red, in the middle of the lose panel's top.
    const At title = Units(kSurfaceWidth / 2, kSurfaceHeight / 2 + 190 - 56);
    EXPECT_GT(Share(lost, title.x - 130, title.y - 20, title.x + 130, title.y + 20, kDanger), 0.08f)
        << "no lose panel in the screenshot";
}

TEST_F(GameTest, AHintIsBoughtWithTheHouseRewardedVideo) {
    // The hint button plays the house video (5 s); once it has run to its end it is closed, and a
    // second later one piece glides home and the hints left go from 3 to 2.
    const At close{kW - 16 - 22, 16 + 22};
    std::string script = Click(90, kHint) + "200 screenshot " + Path("video.png") + "\n" + Click(500, close) +
                         "620 screenshot " + Path("after.png") + "\n";
    e2e::RunResult r = Run(Path("data"), 640, {"--scene", "2"}, script);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(ReadStoredValue(Path("data"), "Puzzle_meadow_2x2_hints").number, 2.0) << r.output;
    // One of the four pieces is home.
    StoredValue home = ReadStoredValue(Path("data"), "Puzzle_meadow_2x2");
    EXPECT_TRUE(home.present);
    EXPECT_FALSE(home.text.empty());
}

}  // namespace

TEST_F(GameTest, TheCounterMovesWithThePiecesHomeAndThePictureSwitchClearsTheTable) {
    // Two pieces home by the autoplayer's real pointer drags: the counter under the clock reads
    // otherwise than at the start, and the saved game holds the two. Then the picture switch
    // under the hint button takes the faded picture off the table.
    const At toggle = Units(kSurfaceWidth - kTrayStrip - 64, kSurfaceHeight - 170);
    const At counter = Units(kSurfaceWidth / 2, kSurfaceHeight - 112);
    std::string script = "60 screenshot " + Path("start.png") + "\n" + "380 screenshot " + Path("two.png") +
                         "\n" + Click(390, toggle) + "420 screenshot " + Path("hidden.png") + "\n";
    e2e::RunResult r = Run(Path("data"), 425, {"--scene", "2", "--no-ads", "--autoplay-pieces", "2"}, script);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    e2e::Picture start = Shot("start.png"), two = Shot("two.png"), hidden = Shot("hidden.png");
    ASSERT_EQ(start.width, kW);

    // The counter's text (muted white on the table's colour) changed from "0 / 4 · 0 %".
    constexpr Color32 kMuted{191, 209, 224, 255};
    EXPECT_GT(Share(start, counter.x - 160, counter.y - 16, counter.x + 160, counter.y + 16, kMuted, 40),
              0.03f)
        << "no counter under the clock";
    int changed = 0;
    for (int y = counter.y - 16; y < counter.y + 16; ++y)
        for (int x = counter.x - 160; x < counter.x + 160; ++x)
            if (!Near(start.At(x, y), two.At(x, y), 60)) ++changed;
    EXPECT_GT(changed, 150) << "the counter did not move with the pieces";
    const StoredValue home = ReadStoredValue(Path("data"), "Puzzle_meadow_2x2");
    EXPECT_EQ(std::count(home.text.begin(), home.text.end(), '|'), 2) << home.text;

    // The sky of the picture, where no piece is home yet: the faint picture before, the bare table
    // after the switch.
    constexpr Color32 kTable{41, 51, 61, 255};
    // The table's view is centred on the screen left of the tray's strip.
    const int cx = static_cast<int>((kW - kTrayStrip * kScale) / 2), top = kH / 2 - 105;
    EXPECT_LT(Share(two, cx - 130, top, cx + 130, top + 60, kTable, 6), 0.5f) << "no faded picture";
    EXPECT_GT(Share(hidden, cx - 130, top, cx + 130, top + 60, kTable, 6), 0.95f) << "the picture stayed";
    EXPECT_EQ(ReadStoredValue(Path("data"), "Table_PictureShown").number, 0.0);
}

TEST_F(GameTest, UndoTakesAPieceSentHomeBackToWhereItLay) {
    // The autoplayer drags one piece home; the undo button beside the pause button takes the
    // move back: the piece is loose again, nothing is home, and with nothing left to take back
    // the button goes.
    const At undo = Units(170, kSurfaceHeight - 64);
    std::string script = "300 screenshot " + Path("one.png") + "\n" + Click(310, undo) + "340 screenshot " +
                         Path("undone.png") + "\n";
    e2e::RunResult r = Run(Path("data"), 345, {"--scene", "2", "--no-ads", "--autoplay-pieces", "1"}, script);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    e2e::Picture one = Shot("one.png"), undone = Shot("undone.png");
    ASSERT_EQ(one.width, kW);
    constexpr Color32 kButton{41, 120, 163, 255};
    EXPECT_GT(Share(one, undo.x - 20, undo.y - 30, undo.x + 20, undo.y - 20, kButton, 20), 0.5f)
        << "no undo button after a move";
    EXPECT_LT(Share(undone, undo.x - 20, undo.y - 30, undo.x + 20, undo.y - 20, kButton, 20), 0.1f)
        << "the undo button stayed with nothing to take back";
    EXPECT_EQ(ReadStoredValue(Path("data"), "Puzzle_meadow_2x2").text, "") << "a piece is still home";
    const std::string loose = ReadStoredValue(Path("data"), "Puzzle_meadow_2x2_Positions").text;
    EXPECT_EQ(std::count(loose.begin(), loose.end(), '|'), 4) << loose;
}

TEST_F(GameTest, AChosenSizeIsCutAndKeepsItsOwnSaveBesideTheCataloguesCut) {
    // A game at the catalogue's own cut (2 × 2) is left with a piece home. Then the first card of
    // the selection opens its sizes and the second, 4 × 3, is played: twelve pieces, two sent home,
    // saved on its own key on quit while the 2 × 2 game stays as it was. Started again, the
    // 4 × 3 game comes back as it was left.
    e2e::RunResult own = Run(Path("data"), 300, {"--scene", "2", "--no-ads", "--autoplay-pieces", "1"});
    ASSERT_EQ(own.exitCode, 0) << own.output;
    const StoredValue ownHome = ReadStoredValue(Path("data"), "Puzzle_meadow_2x2");
    const StoredValue ownLoose = ReadStoredValue(Path("data"), "Puzzle_meadow_2x2_Positions");
    ASSERT_TRUE(ownLoose.present);

    // The size panel stands in the middle; its slots go three across under the title.
    const At secondSize = Units(kSurfaceWidth / 2, kSurfaceHeight / 2 + 325 - 150 - 50);
    std::string script =
        Click(60, kFirstCard) + "100 screenshot " + Path("sizes.png") + "\n" + Click(110, secondSize);
    e2e::RunResult sized =
        Run(Path("data"), 800,
            {"--scene", "4", "--no-ads", "--autoplay-pieces", "2", "--screenshot", Path("left.png")}, script);
    ASSERT_EQ(sized.exitCode, 0) << sized.output;
    EXPECT_EQ(sized.output.find("[error]"), std::string::npos) << sized.output;
    EXPECT_EQ(ReadStoredValue(Path("data"), "SelectedSize").text, "meadow:4x3");
    const std::string home = ReadStoredValue(Path("data"), "Puzzle_meadow_4x3").text;
    const std::string loose = ReadStoredValue(Path("data"), "Puzzle_meadow_4x3_Positions").text;
    EXPECT_EQ(std::count(home.begin(), home.end(), '|'), 2) << home;
    EXPECT_EQ(std::count(loose.begin(), loose.end(), '|'), 10) << loose;
    EXPECT_EQ(ReadStoredValue(Path("data"), "Puzzle_meadow_2x2").text, ownHome.text);
    EXPECT_EQ(ReadStoredValue(Path("data"), "Puzzle_meadow_2x2_Positions").text, ownLoose.text);

    e2e::RunResult again =
        Run(Path("data"), 90, {"--scene", "2", "--no-ads", "--screenshot", Path("back.png")});
    ASSERT_EQ(again.exitCode, 0) << again.output;
    EXPECT_LT(Difference(Shot("left.png"), Shot("back.png")), 2.f) << "the 4 x 3 game came back otherwise";

    // Both games are under way; the card speaks of the one played last, with its piece count on a
    // second line of its mark, which makes the mark taller than one line.
    EXPECT_EQ(ReadStoredValue(Path("data"), "SizePlayed_meadow").text, "4x3");
    e2e::RunResult cards =
        Run(Path("data"), 60, {"--scene", "4", "--no-ads", "--screenshot", Path("cards.png")});
    ASSERT_EQ(cards.exitCode, 0) << cards.output;
    const float cardTop = kSurfaceHeight - 170;
    const At from = Units(kCardX - 60, cardTop - 93 * kCardScale),
             to = Units(kCardX + 60, cardTop - 96 * kCardScale);  // window y grows down
    EXPECT_GT(Share(Shot("cards.png"), from.x, from.y, to.x, to.y, kAccent, 40), 0.8f)
        << "the mark of the 4 x 3 game has one line";
}

// ---- the table of the real program, read back ---------------------------------------------------

namespace {

// The catalogue's puzzle as the program cuts and scatters it with --seed 1 at kW × kH, made on the
// headless world from the same code and assets: what a test needs to know of its pieces.
struct HeadlessTable {
    test::HeadlessWorld hw{test::HeadlessOptions{kW, kH}};
    GameController* game = nullptr;
    PuzzleController* puzzle = nullptr;
    scenes::KeyboardPlay* keys = nullptr;

    explicit HeadlessTable(const std::string& catalogue) {
        World& w = hw.world();
        w.app.SetAssetsFolder(TESSARO_ASSETS_DIR);
        scenes::GameAssets::Of(w).SetCatalogueFile(catalogue);
        scenes::RegisterScenes(w);
        w.scenes().LoadSceneNow(scenes::kGameplayScene);
        hw.Step(60);
        game = w.FindObjectOfType<GameController>();
        keys = w.FindObjectOfType<scenes::KeyboardPlay>();
        puzzle = game ? game->puzzle.get() : nullptr;
    }
    Vec3 At(int id) const { return puzzle->pieces[static_cast<size_t>(id)].transform->position(); }
    Vec3 Home(int id) const {
        return puzzle->RootTransform().TransformPoint(puzzle->pieces[static_cast<size_t>(id)].startPosition);
    }
};

// Loose pieces of a stored "_Positions" record: id to world x, y.
std::vector<std::pair<int, Vec2>> StoredPlaces(const std::string& record) {
    std::vector<std::pair<int, Vec2>> out;
    size_t start = 0;
    for (size_t bar = record.find('|'); bar != std::string::npos; bar = record.find('|', start)) {
        std::vector<std::string> f;
        std::string part = record.substr(start, bar - start);
        for (size_t a = 0, b; a <= part.size(); a = b + 1) {
            b = part.find('/', a);
            if (b == std::string::npos) b = part.size();
            f.push_back(part.substr(a, b - a));
        }
        if (f.size() >= 3) out.push_back({std::stoi(f[0]), {std::stof(f[1]), std::stof(f[2])}});
        start = bar + 1;
    }
    return out;
}

std::vector<std::string> SortedRecords(const std::string& record) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t bar = record.find('|'); bar != std::string::npos; bar = record.find('|', start)) {
        out.push_back(record.substr(start, bar - start));
        start = bar + 1;
    }
    std::sort(out.begin(), out.end());
    return out;
}

constexpr const char* kKeysCatalogue = R"({"puzzles": [{"name": "keys", "title": "Keys",
    "picture": "pictures/reef.jpg", "cols": 3, "rows": 3, "seed": 6}]})";

// Keys planned on the headless table, and the same keys as a script for the program, from frame
// 150 on (the game is in play by then): each a tap, down at its frame and up at the next.
struct KeyPlan {
    explicit KeyPlan(HeadlessTable& t) : table(t) {}
    HeadlessTable& table;
    int frame = 150;
    std::string script;

    void Note(const std::string& command) { script += std::to_string(frame) + " " + command + "\n"; }
    void Tap(Key k, KeyMods mods, const std::string& name) {
        table.hw.KeyTap(k, mods);
        Note("key " + name);
        Wait(2);
    }
    void Wait(int frames) {
        table.hw.Step(frames);
        frame += frames;
    }
    // Carries the piece in hand by `by` (world units) as near as the steps go: Shift+arrows for
    // whole steps, the arrows alone for the rest.
    void MoveBy(Vec2 by) {
        const PuzzleController& p = *table.puzzle;
        const float fast = table.keys->StepLength(p, true), slow = table.keys->StepLength(p, false);
        for (int axis = 0; axis < 2; ++axis) {
            const float d = by[axis];
            const Key k = axis == 0 ? (d > 0.f ? Key::Right : Key::Left) : (d > 0.f ? Key::Up : Key::Down);
            const std::string name = axis == 0 ? (d > 0.f ? "Right" : "Left") : (d > 0.f ? "Up" : "Down");
            const int whole = static_cast<int>(std::abs(d) / fast);
            const int rest =
                static_cast<int>(std::lround((std::abs(d) - static_cast<float>(whole) * fast) / slow));
            for (int i = 0; i < whole; ++i) Tap(k, KeyMods::Shift, "Shift+" + name);
            for (int i = 0; i < rest; ++i) Tap(k, KeyMods::None, name);
        }
    }
};

}  // namespace

TEST_F(GameTest, ScatteredPiecesCoverNoOtherWhileTheTableHasRoom) {
    // 48 pieces on a wide and on a tall screen: every loose piece's drawn box, placed where the
    // program stored it, touches no other. (Each piece's box about its origin comes from the
    // same cut on the headless world.)
    const std::string catalogue = WriteFile("many.json", R"({"puzzles": [{"name": "many", "title": "Many",
        "picture": "pictures/meadow.jpg", "cols": 8, "rows": 6, "seed": 3}]})");
    HeadlessTable table(catalogue);
    ASSERT_TRUE(table.puzzle);
    const auto& pieces = table.puzzle->pieces;
    for (const char* size : {"1280x720", "720x1280"}) {
        const std::string data = Path(std::string("data") + size);
        e2e::RunResult r = Run(data, 90,
                               {"--scene", "2", "--no-ads", "--catalogue", catalogue, "--windowed", size,
                                "--screenshot", Path(std::string("scatter") + size + ".png")});
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const auto places = StoredPlaces(ReadStoredValue(data, "Puzzle_many_8x6_Positions").text);
        ASSERT_EQ(places.size(), pieces.size()) << size;
        std::vector<Box3> boxes;
        for (const auto& [id, at] : places) {
            const PuzzlePiece& piece = pieces[static_cast<size_t>(id)];
            const Box3 b = piece.Bounds();
            const Vec3 offset = b.center - piece.transform->position();
            boxes.emplace_back(Vec3(at.x + offset.x, at.y + offset.y, 0.f), b.size());
        }
        int overlaps = 0;
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const Vec3 d = glm::abs(boxes[i].center - boxes[j].center);
                const Vec3 reach = boxes[i].extents + boxes[j].extents - Vec3(1e-3f);
                if (d.x < reach.x && d.y < reach.y) ++overlaps;
            }
        EXPECT_EQ(overlaps, 0) << "pieces cover each other at " << size;
    }
}

TEST_F(GameTest, CtrlZPutsTheTableBackAsItWasBeforeTheLastDrop) {
    // The autoplayer drags one piece home, or two; after the two, Ctrl+Z. The table saved then is
    // the table after the one: the first piece home, the second loose where it lay.
    e2e::RunResult one = Run(Path("one"), 440, {"--scene", "2", "--no-ads", "--autoplay-pieces", "1"});
    ASSERT_EQ(one.exitCode, 0) << one.output;
    e2e::RunResult two =
        Run(Path("two"), 440, {"--scene", "2", "--no-ads", "--autoplay-pieces", "2"},
            "400 keydown Ctrl+Z\n401 keyup Ctrl+Z\n430 screenshot " + Path("undone.png") + "\n");
    ASSERT_EQ(two.exitCode, 0) << two.output;
    const std::string homeOne = ReadStoredValue(Path("one"), "Puzzle_meadow_2x2").text;
    EXPECT_EQ(std::count(homeOne.begin(), homeOne.end(), '|'), 1) << homeOne;
    EXPECT_EQ(ReadStoredValue(Path("two"), "Puzzle_meadow_2x2").text, homeOne);
    EXPECT_EQ(SortedRecords(ReadStoredValue(Path("two"), "Puzzle_meadow_2x2_Positions").text),
              SortedRecords(ReadStoredValue(Path("one"), "Puzzle_meadow_2x2_Positions").text))
        << "the second piece is not back where it lay";
}

TEST_F(GameTest, AThreeByThreePuzzleIsSolvedWithTheKeyboardAlone) {
    // The keys are planned on the headless world, which lays the puzzle out as the program does:
    // Tab shows the cursor; then piece after piece Space picks it up, the arrows (with Shift a
    // whole piece) carry it to its place and Enter drops it there, where it glides home. The
    // program, sent those keys and nothing else, ends solved.
    const std::string catalogue = WriteFile("keys.json", kKeysCatalogue);
    HeadlessTable table(catalogue);
    ASSERT_TRUE(table.puzzle && table.keys);
    PuzzleController& p = *table.puzzle;
    KeyPlan plan(table);
    plan.Tap(Key::Tab, KeyMods::None, "Tab");
    for (int moves = 0; !p.GetMovedPieces().empty() && moves < 20; ++moves) {
        const int id = table.keys->cursorPiece();
        ASSERT_GE(id, 0);
        plan.Tap(Key::Space, KeyMods::None, "Space");
        ASSERT_TRUE(table.keys->holding());
        plan.MoveBy(Vec2(table.Home(id) - table.At(id)));
        if (moves == 2) plan.Note("screenshot " + Path("carrying.png"));
        plan.Tap(Key::Return, KeyMods::None, "Return");
        plan.Wait(30);
    }
    ASSERT_TRUE(p.GetMovedPieces().empty()) << "the plan did not solve the puzzle";
    plan.Wait(200);
    plan.Note("screenshot " + Path("solved.png"));

    e2e::RunResult r = Run(Path("data"), plan.frame + 10,
                           {"--scene", "2", "--no-ads", "--catalogue", catalogue}, plan.script);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("[error]"), std::string::npos) << r.output;
    EXPECT_GE(ReadStoredValue(Path("data"), "Stats_Solved").number, 1.0)
        << "the keys did not solve the puzzle";

    // The cursor's ring (white around the piece in hand, gold around the others) is drawn.
    e2e::Picture carrying = Shot("carrying.png");
    ASSERT_EQ(carrying.width, kW);
    EXPECT_GT(Share(carrying, 0, 0, kW, kH, {255, 255, 255, 255}, 8), 0.0005f)
        << "no ring around the piece in hand";
    e2e::Picture solved = Shot("solved.png");
    const At title = Units(kSurfaceWidth / 2, 135 + 115 - 56);
    EXPECT_GT(Share(solved, title.x - 150, title.y - 20, title.x + 150, title.y + 20, kAccent), 0.08f)
        << "no win panel in the last screenshot";
}

TEST_F(GameTest, AJoinLeavesTheCounterAsItWasAndTheJoinedPairGoingHomeMovesIt) {
    // By keys: a piece laid against its neighbour away from home joins it; the pieces-home counter
    // under the clock reads as at the start. The pair carried home together moves it, and the
    // game saved on quit holds the two at home.
    const std::string catalogue = WriteFile("keys.json", kKeysCatalogue);
    HeadlessTable table(catalogue);
    ASSERT_TRUE(table.puzzle && table.keys);
    PuzzleController& p = *table.puzzle;
    KeyPlan plan(table);
    plan.Note("screenshot " + Path("start.png"));
    plan.Tap(Key::Tab, KeyMods::None, "Tab");
    const int anchor = table.keys->cursorPiece();
    ASSERT_GE(anchor, 0);
    // Its neighbour in the picture: the piece whose place is nearest to its own.
    int neighbour = -1;
    for (int id = 0; id < static_cast<int>(p.pieces.size()); ++id)
        if (id != anchor && (neighbour < 0 || glm::length(table.Home(id) - table.Home(anchor)) <
                                                  glm::length(table.Home(neighbour) - table.Home(anchor))))
            neighbour = id;
    for (int i = 0; i < 9 && table.keys->cursorPiece() != neighbour; ++i)
        plan.Tap(Key::Tab, KeyMods::None, "Tab");
    ASSERT_EQ(table.keys->cursorPiece(), neighbour);
    plan.Tap(Key::Space, KeyMods::None, "Space");
    ASSERT_TRUE(table.keys->holding());
    // Laid where the puzzle joins them: the image centres apart as the places are.
    const auto centre = [&](int id) { return p.pieces[static_cast<size_t>(id)].Bounds().center; };
    plan.MoveBy(Vec2(centre(anchor) + table.Home(neighbour) - table.Home(anchor) - centre(neighbour)));
    plan.Tap(Key::Return, KeyMods::None, "Return");
    plan.Wait(30);
    const Transform* parent = p.pieces[static_cast<size_t>(anchor)].transform->parent();
    ASSERT_TRUE(parent && parent == p.pieces[static_cast<size_t>(neighbour)].transform->parent() &&
                parent != &p.RootTransform())
        << "the plan made no join";
    plan.Note("screenshot " + Path("joined.png"));
    plan.Tap(Key::Space, KeyMods::None, "Space");
    ASSERT_TRUE(table.keys->holding());
    plan.MoveBy(Vec2(table.Home(anchor) - table.At(anchor)));
    plan.Tap(Key::Return, KeyMods::None, "Return");
    plan.Wait(30);
    ASSERT_EQ(p.GetMovedPieces().size(), p.pieces.size() - 2) << "the plan took the pair home";
    plan.Note("screenshot " + Path("home.png"));

    e2e::RunResult r = Run(Path("data"), plan.frame + 5,
                           {"--scene", "2", "--no-ads", "--catalogue", catalogue}, plan.script);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const e2e::Picture start = Shot("start.png"), joined = Shot("joined.png"), home = Shot("home.png");
    ASSERT_EQ(start.width, kW);
    const At counter = Units(kSurfaceWidth / 2, kSurfaceHeight - 112);
    const auto changed = [&](const e2e::Picture& a, const e2e::Picture& b) {
        int n = 0;
        for (int y = counter.y - 16; y < counter.y + 16; ++y)
            for (int x = counter.x - 160; x < counter.x + 160; ++x)
                if (!Near(a.At(x, y), b.At(x, y), 60)) ++n;
        return n;
    };
    EXPECT_LT(changed(start, joined), 20) << "a join moved the counter";
    EXPECT_GT(changed(joined, home), 150) << "the pair going home did not move the counter";
    const std::string homeIds = ReadStoredValue(Path("data"), "Puzzle_keys_3x3").text;
    EXPECT_EQ(std::count(homeIds.begin(), homeIds.end(), '|'), 2) << homeIds;
}
