// A game kept on a wide screen and taken up on a tall one: the real program under the offscreen
// driver, its store read between the runs and the tall screen's edges looked at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "GameRun.hpp"

using namespace tessaro;

namespace {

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

bool IsTable(Color32 c) {
    constexpr Color32 kTable{41, 51, 61, 255};
    return std::abs(int(c.r) - kTable.r) <= 6 && std::abs(int(c.g) - kTable.g) <= 6 &&
           std::abs(int(c.b) - kTable.b) <= 6;
}

class TableReach : public e2e::GameRunTest {};

}  // namespace

TEST_F(TableReach, APieceLeftOffTheEdgeOfAWideScreenIsInSightOnATallOne) {
    // The first catalogue puzzle (2 x 2) with seed 1 lays a sky piece out left of the picture; it
    // is dragged to the wide screen's left edge, past the table the view is fitted to.
    const std::string key = "Puzzle_meadow_2x2_Positions";
    e2e::RunResult r = Run(Path("data"), 110, {"--no-ads", "--scene", "2"}, "40 drag left 262 240 30 360 30\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto wide = Positions(e2e::ReadStoredValue(Path("data"), key).text);
    ASSERT_EQ(wide.size(), 4u);

    r = Run(Path("data"), 70, {"--no-ads", "--scene", "2", "--windowed", "720x1280"},
            "60 screenshot " + Path("tall.png") + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_EQ(Positions(e2e::ReadStoredValue(Path("data"), key).text).size(), 4u);
    // No piece is cut by the tall screen's sides: between the buttons and the tray, the outermost
    // columns show the bare table.
    e2e::Picture shot = Shot("tall.png");
    ASSERT_EQ(shot.width, 720);
    for (int y = 220; y < 1000; ++y)
        for (int x : {0, 1, 718, 719}) ASSERT_TRUE(IsTable(shot.At(x, y))) << x << ", " << y;
}
