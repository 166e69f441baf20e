// The tray and the filters as a player meets them: the real program under the offscreen driver,
// scripted mouse drags and clicks, checked through screenshots and the store it leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "GameRun.hpp"

using namespace tessaro;

namespace {

constexpr int kW = e2e::kWindowWidth, kH = e2e::kWindowHeight;
constexpr float kScale = 0.9f;  // pixels a canvas unit at 1280 x 720
// The tray along the right side: a lane of 58 units (handle, then chips from the top) and a band
// of slots from the top, as wide as the puzzle's pieces ask (the strip is found in a screenshot).
constexpr float kLane = 58.f;

struct At {
    int x, y;
};

std::string Click(int frame, At p) {
    const std::string xy = std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
    return std::to_string(frame) + " mousemove " + xy + std::to_string(frame + 1) + " mousedown left " + xy +
           std::to_string(frame + 3) + " mouseup left " + xy;
}
std::string Drag(int frame, At from, At to, int frames = 30) {
    return std::to_string(frame) + " drag left " + std::to_string(from.x) + " " + std::to_string(from.y) +
           " " + std::to_string(to.x) + " " + std::to_string(to.y) + " " + std::to_string(frames) + "\n";
}

bool Near(Color32 a, Color32 b, int tolerance) {
    auto d = [](std::uint8_t x, std::uint8_t y) { return std::abs(int(x) - int(y)); };
    return d(a.r, b.r) <= tolerance && d(a.g, b.g) <= tolerance && d(a.b, b.b) <= tolerance;
}

// Share of the pixels of a square around `c` that differ from `colour`.
float Unlike(const e2e::Picture& p, At c, int half, Color32 colour, int tolerance = 20) {
    int hits = 0, all = 0;
    for (int y = c.y - half; y < c.y + half; ++y)
        for (int x = c.x - half; x < c.x + half; ++x, ++all)
            if (!Near(p.At(x, y), colour, tolerance)) ++hits;
    return all ? static_cast<float>(hits) / static_cast<float>(all) : 0.f;
}

constexpr Color32 kTable{41, 51, 61, 255};
constexpr Color32 kLaneColour{26, 46, 64, 255};

// Where the tray lies in a screenshot of a wide screen: its lane's left edge at mid-height.
struct Strip {
    int laneLeft = -1;
    float lane() const { return kLane * kScale; }
    float slot() const { return static_cast<float>(kW - laneLeft) - lane(); }
    At FirstSlot() const {
        return {static_cast<int>(std::lround(static_cast<float>(laneLeft) + lane() + slot() / 2)),
                static_cast<int>(std::lround(slot() / 2))};
    }
    At Middle() const { return {FirstSlot().x, kH / 2}; }
    At Chip(int index) const {  // 0 all, 1 border pieces, then the colours
        return {static_cast<int>(std::lround(static_cast<float>(laneLeft) + lane() / 2)),
                static_cast<int>(std::lround(lane() * (static_cast<float>(index) + 1.5f)))};
    }
};
Strip FindStrip(const e2e::Picture& p) {
    Strip s;
    for (int x = kW / 2; x + 20 < kW && s.laneLeft < 0; ++x)
        if (Near(p.At(x, kH / 2), kLaneColour, 5) && Near(p.At(x + 20, kH / 2), kLaneColour, 5))
            s.laneLeft = x;
    return s;
}

// The stored positions "id/x/y/z/angle|..." by id (x and y only).
std::map<int, std::pair<float, float>> Positions(const std::string& text) {
    std::map<int, std::pair<float, float>> out;
    std::stringstream in(text);
    std::string record;
    while (std::getline(in, record, '|')) {
        int id = -1;
        float x = 0.f, y = 0.f;
        if (std::sscanf(record.c_str(), "%d/%f/%f", &id, &x, &y) == 3) out[id] = {x, y};
    }
    return out;
}

class TrayTest : public e2e::GameRunTest {
  protected:
    e2e::RunResult Run(int frames, std::vector<std::string> extra, const std::string& script,
                       const std::string& data = "data") {
        extra.insert(extra.begin(), "--no-ads");
        return GameRunTest::Run(Path(data), frames, std::move(extra), script);
    }
    // The strip of a game started with `extra`, looked at in a run of its own (its own store).
    Strip LookAtStrip(const std::vector<std::string>& extra) {
        const std::string look = "look" + std::to_string(runs_);
        e2e::RunResult r = Run(40, extra, "38 screenshot " + Path(look + ".png") + "\n", look);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        const Strip s = FindStrip(Shot(look + ".png"));
        EXPECT_GT(s.laneLeft, kW / 2) << "no tray's lane in the screenshot";
        return s;
    }
};

TEST_F(TrayTest, APieceGoesIntoTheTrayIsKeptThereAndIsDraggedOutOntoTheTable) {
    // The first catalogue puzzle (2 x 2) with seed 1 lays a sky piece out left of the picture.
    const At piece{262, 240}, onTable{640, 600};
    const Strip tray = LookAtStrip({"--scene", "2"});
    ASSERT_GT(tray.laneLeft, 0);
    const At kFirstSlot = tray.FirstSlot();
    std::string script = "60 screenshot " + Path("start.png") + "\n" + Drag(70, piece, tray.Middle()) +
                         "130 screenshot " + Path("in.png") + "\n";
    e2e::RunResult r = Run(140, {"--scene", "2"}, script);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    e2e::Picture start = Shot("start.png"), in = Shot("in.png");
    ASSERT_EQ(start.width, kW);
    const Color32 strip = start.At(kFirstSlot.x, kFirstSlot.y);
    EXPECT_GT(Unlike(start, piece, 30, kTable), 0.9f) << "no piece where the test drags from";
    EXPECT_LT(Unlike(start, kFirstSlot, 30, strip), 0.02f) << "the tray is not empty at the start";
    EXPECT_LT(Unlike(in, piece, 30, kTable), 0.05f) << "the piece stayed on the table";
    EXPECT_GT(Unlike(in, kFirstSlot, 25, strip), 0.6f) << "the tray's first slot shows no piece";
    const std::string stored = e2e::ReadStoredValue(Path("data"), "Puzzle_meadow_2x2_Tray").text;
    EXPECT_EQ(stored.rfind("1;0;0;", 0), 0u) << stored;
    EXPECT_EQ(stored.size(), 7u) << "one piece in the stored tray: " << stored;

    // Taken up again: the piece is in the tray; dragged out, it lands on the table under the
    // pointer, the same drag.
    script = "60 screenshot " + Path("back.png") + "\n" + Drag(70, kFirstSlot, onTable, 40) +
             "140 screenshot " + Path("out.png") + "\n";
    r = Run(150, {"--scene", "2"}, script);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    e2e::Picture back = Shot("back.png"), out = Shot("out.png");
    EXPECT_GT(Unlike(back, kFirstSlot, 25, strip), 0.6f) << "the tray came back empty";
    EXPECT_LT(Unlike(out, kFirstSlot, 30, strip), 0.02f) << "the piece is still in the tray";
    EXPECT_GT(Unlike(out, onTable, 30, kTable), 0.9f) << "no piece where the drag ended";
    EXPECT_FALSE(e2e::ReadStoredValue(Path("data"), "Puzzle_meadow_2x2_Tray").present)
        << "an empty tray is still stored";
}

TEST_F(TrayTest, AGroupGoesIntoTheTrayWholeComesBackWholeAfterARestartAndIsDraggedOutWhole) {
    // The first catalogue puzzle with seed 1: the top-right piece, laid right of the top-left one,
    // joins it; the two are dragged onto the tray by the top-left one. (The right one lies over
    // the faint picture then, but for its left end.)
    const At topLeft{274, 254}, topRight{874, 388}, besideTopLeft{409, 254}, onTable{600, 560};
    const At rightOnesEnd{364, 232};
    const Strip tray = LookAtStrip({"--scene", "2"});
    ASSERT_GT(tray.laneLeft, 0);
    std::string script = Drag(60, topRight, besideTopLeft) + Drag(110, topLeft, tray.Middle()) +
                         "170 screenshot " + Path("in.png") + "\n";
    e2e::RunResult r = Run(180, {"--scene", "2"}, script);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    e2e::Picture in = Shot("in.png");
    const Color32 strip = in.At(tray.Middle().x, tray.Middle().y);
    EXPECT_LT(Unlike(in, topLeft, 30, kTable), 0.05f) << "the group stayed on the table";
    EXPECT_LT(Unlike(in, rightOnesEnd, 12, kTable), 0.05f) << "a piece of the group stayed on the table";
    EXPECT_GT(Unlike(in, tray.FirstSlot(), 25, strip), 0.5f) << "the tray's first slot shows nothing";
    const std::string stored = e2e::ReadStoredValue(Path("data"), "Puzzle_meadow_2x2_Tray").text;
    EXPECT_TRUE(stored == "2;0;0;0+1" || stored == "2;0;0;1+0") << "not one slot of two: " << stored;
    const auto before = Positions(e2e::ReadStoredValue(Path("data"), "Puzzle_meadow_2x2_Positions").text);

    // After a restart the slot holds the two; dragged out, they land together under the pointer,
    // and the border chip's filter is kept.
    script = "60 screenshot " + Path("back.png") + "\n" + Drag(70, tray.FirstSlot(), onTable, 40) +
             "130 screenshot " + Path("out.png") + "\n" + Click(140, tray.Chip(1));
    r = Run(160, {"--scene", "2"}, script);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    e2e::Picture back = Shot("back.png"), out = Shot("out.png");
    EXPECT_GT(Unlike(back, tray.FirstSlot(), 25, strip), 0.5f) << "the tray came back empty";
    EXPECT_LT(Unlike(out, tray.FirstSlot(), 30, strip), 0.02f) << "something is left in the tray";
    EXPECT_GT(Unlike(out, onTable, 20, kTable), 0.9f) << "nothing where the drag ended";
    EXPECT_FALSE(e2e::ReadStoredValue(Path("data"), "Puzzle_meadow_2x2_Tray").present)
        << "an empty tray is still stored";
    const auto after = Positions(e2e::ReadStoredValue(Path("data"), "Puzzle_meadow_2x2_Positions").text);
    ASSERT_TRUE(before.count(0) && before.count(1) && after.count(0) && after.count(1));
    const float dx0 = after.at(0).first - before.at(0).first, dy0 = after.at(0).second - before.at(0).second;
    const float dx1 = after.at(1).first - before.at(1).first, dy1 = after.at(1).second - before.at(1).second;
    EXPECT_GT(std::abs(dx0) + std::abs(dy0), 1.f) << "the group did not move";
    EXPECT_NEAR(dx0, dx1, 1e-3f) << "the two moved apart";
    EXPECT_NEAR(dy0, dy1, 1e-3f) << "the two moved apart";
    EXPECT_EQ(e2e::ReadStoredValue(Path("data"), "Puzzle_meadow_2x2_Filter").text, "1;1;-1");
}

TEST_F(TrayTest, TheBorderFilterDimsTheOnePieceOfAThreeByThreePuzzleThatIsNoBorderPiece) {
    const std::string picture = std::string(TESSARO_ASSETS_DIR) + "/pictures/harbour.jpg";
    const std::vector<std::string> puzzle{"--image", picture, "--cols", "3", "--rows", "3"};
    const Strip tray = LookAtStrip(puzzle);
    ASSERT_GT(tray.laneLeft, 0);
    std::string script = "60 screenshot " + Path("all.png") + "\n" + Click(70, tray.Chip(1)) +
                         "90 screenshot " + Path("edges.png") + "\n" + Click(100, tray.Chip(0)) +
                         "120 screenshot " + Path("again.png") + "\n";
    e2e::RunResult r = Run(130, puzzle, script);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    e2e::Picture all = Shot("all.png"), edges = Shot("edges.png"), again = Shot("again.png");
    ASSERT_EQ(all.width, kW);

    // The table left of the tray, below the top bar: what changed between the shots.
    auto changes = [&](const e2e::Picture& a, const e2e::Picture& b, int& count) {
        int x0 = kW, y0 = kH, x1 = -1, y1 = -1;
        count = 0;
        const At lane{tray.laneLeft, 0};
        for (int y = 140; y < kH; ++y)
            for (int x = 0; x < lane.x; ++x)
                if (!Near(a.At(x, y), b.At(x, y), 30)) {
                    ++count;
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        return std::pair<int, int>{x1 - x0 + 1, y1 - y0 + 1};
    };
    int count = 0;
    const auto [w, h] = changes(all, edges, count);
    // One piece (a cell of about 86 pixels here, with its knobs) went faint; the others stayed.
    EXPECT_GT(count, 2500) << "nothing was dimmed";
    EXPECT_GT(w, 50);
    EXPECT_GT(h, 50);
    EXPECT_LT(w, 170) << "more than one piece was dimmed";
    EXPECT_LT(h, 170) << "more than one piece was dimmed";
    // The faint piece lies on the table's colour.
    int dimmedCount = 0;
    changes(all, again, dimmedCount);
    EXPECT_LT(dimmedCount, 50) << "the 'all pieces' chip did not undo the filter";
}

}  // namespace
