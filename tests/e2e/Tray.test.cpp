// The tray and the filters as a player meets them: the real program under the offscreen driver,
// scripted mouse drags and clicks, checked through screenshots and the store it leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "GameRun.hpp"

using namespace tessaro;

namespace {

constexpr int kW = e2e::kWindowWidth, kH = e2e::kWindowHeight;
constexpr float kScale = 0.9f;                 // pixels a canvas unit at 1280 x 720
constexpr float kSurfaceWidth = kW / kScale;   // 1422.2 units
constexpr float kSurfaceHeight = kH / kScale;  // 800 units
// The tray along the right side: a lane of 58 units (handle, then chips) and a band of 100-unit
// slots from the top.
constexpr float kLane = 58.f, kSlot = 100.f;

struct At {
    int x, y;
};
At Units(float ux, float uy) {
    return {static_cast<int>(std::lround(ux * kScale)), static_cast<int>(std::lround(kH - uy * kScale))};
}
const At kFirstSlot = Units(kSurfaceWidth - kSlot / 2, kSurfaceHeight - kSlot / 2);
const At kTrayMiddle = Units(kSurfaceWidth - kSlot / 2, kSurfaceHeight / 2);
At Chip(int index) {  // 0 all, 1 border pieces, then the colours
    return Units(kSurfaceWidth - kSlot - kLane / 2,
                 kSurfaceHeight - kLane * (static_cast<float>(index) + 1.5f));
}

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

class TrayTest : public e2e::GameRunTest {
  protected:
    e2e::RunResult Run(int frames, std::vector<std::string> extra, const std::string& script) {
        extra.insert(extra.begin(), "--no-ads");
        return GameRunTest::Run(Path("data"), frames, std::move(extra), script);
    }
};

TEST_F(TrayTest, APieceGoesIntoTheTrayIsKeptThereAndIsDraggedOutOntoTheTable) {
    // The first catalogue puzzle (2 x 2) with seed 1 lays a sky piece out left of the picture.
    const At piece{298, 240}, onTable{640, 600};
    std::string script = "60 screenshot " + Path("start.png") + "\n" + Drag(70, piece, kTrayMiddle) +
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

TEST_F(TrayTest, TheBorderFilterDimsTheOnePieceOfAThreeByThreePuzzleThatIsNoBorderPiece) {
    const std::string picture = std::string(TESSARO_ASSETS_DIR) + "/pictures/harbour.jpg";
    std::string script = "60 screenshot " + Path("all.png") + "\n" + Click(70, Chip(1)) + "90 screenshot " +
                         Path("edges.png") + "\n" + Click(100, Chip(0)) + "120 screenshot " +
                         Path("again.png") + "\n";
    e2e::RunResult r = Run(130, {"--image", picture, "--cols", "3", "--rows", "3"}, script);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    e2e::Picture all = Shot("all.png"), edges = Shot("edges.png"), again = Shot("again.png");
    ASSERT_EQ(all.width, kW);

    // The table left of the tray, below the top bar: what changed between the shots.
    auto changes = [&](const e2e::Picture& a, const e2e::Picture& b, int& count) {
        int x0 = kW, y0 = kH, x1 = -1, y1 = -1;
        count = 0;
        const At lane = Units(kSurfaceWidth - kSlot - kLane, 0.f);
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
