// Choosing the columns and the scale of the selection's cards for the room there is.
#include "scenes/GridLayout.hpp"

#include <gtest/gtest.h>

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
