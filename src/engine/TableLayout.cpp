#include "engine/TableLayout.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <unordered_set>

#include "platform/Random.hpp"

namespace tessaro {

namespace {

// Cells outside the preferred directions cost this much more per unit of distance.
constexpr float kOtherSideWeight = 3.f;

struct Cell {
    int i = 0, j = 0;
    float cost = 0.f;
};

std::int64_t Key(int i, int j) {
    return (static_cast<std::int64_t>(i) << 32) ^ static_cast<std::uint32_t>(j);
}

}  // namespace

std::vector<Vec2> LayOutTable(const TableLayoutRequest& request, Random* random) {
    const size_t n = request.units.size();
    std::vector<Vec2> centres(n, Vec2(0.f));
    if (n == 0) return centres;
    const Vec2 cell{std::max(request.cell.x, 1e-4f), std::max(request.cell.y, 1e-4f)};

    // The picture with its margin covers cells [0, nx) x [0, ny) of a grid whose origin is its
    // lower-left corner.
    const Vec2 origin = request.pictureMin - Vec2(request.margin);
    const Vec2 blocked = request.pictureMax - request.pictureMin + Vec2(2.f * request.margin);
    const int nx = std::max(0, static_cast<int>(std::ceil(blocked.x / cell.x - 1e-4f)));
    const int ny = std::max(0, static_cast<int>(std::ceil(blocked.y / cell.y - 1e-4f)));

    // Blocks of whole cells; the total tells how far the grid must reach.
    std::vector<int> wide(n), high(n);
    long long needed = 0;
    for (size_t u = 0; u < n; ++u) {
        wide[u] = std::max(1, static_cast<int>(std::ceil(request.units[u].x / cell.x - 1e-3f)));
        high[u] = std::max(1, static_cast<int>(std::ceil(request.units[u].y / cell.y - 1e-3f)));
        needed += static_cast<long long>(wide[u]) * high[u];
    }
    // Room for three times what is needed, so that the nearest cells on the preferred sides suffice.
    int reach = 1;
    while ((static_cast<long long>(nx + 2 * reach) * (ny + 2 * reach) - static_cast<long long>(nx) * ny) <
           3 * needed + 8)
        ++reach;

    const float wx = request.preferSides ? 1.f : kOtherSideWeight;
    const float wy = request.preferAbove ? 1.f : kOtherSideWeight;
    // Past every other cell's distance along its side.
    const float aboveLast = static_cast<float>(nx + ny + 4 * reach) * std::max(cell.x, cell.y);
    std::vector<Cell> cells;
    cells.reserve(static_cast<size_t>((nx + 2 * reach) * (ny + 2 * reach)));
    for (int j = -reach; j < ny + reach; ++j)
        for (int i = -reach; i < nx + reach; ++i) {
            const int di = i < 0 ? -i : (i >= nx ? i - nx + 1 : 0);
            const int dj = j < 0 ? -j : (j >= ny ? j - ny + 1 : 0);
            if (di == 0 && dj == 0) continue;  // the picture
            const float dx = static_cast<float>(di) * cell.x * wx;
            const float dy = static_cast<float>(dj) * cell.y * wy;
            // Nearest first; among cells as near, those nearer the middle of their side.
            float along =
                di > 0 ? std::fabs(static_cast<float>(j) + 0.5f - static_cast<float>(ny) * 0.5f) * cell.y
                       : std::fabs(static_cast<float>(i) + 0.5f - static_cast<float>(nx) * 0.5f) * cell.x;
            // Straight above the picture, under the play screen's labels, last of its ring.
            if (di == 0 && j >= ny) along += aboveLast;
            cells.push_back({i, j, std::max(dx, dy) * 1000.f + along});
        }
    std::stable_sort(cells.begin(), cells.end(),
                     [](const Cell& a, const Cell& b) { return a.cost < b.cost; });

    // Larger blocks first; one size in the shuffled order.
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t{0});
    if (random)
        for (size_t k = n; k > 1; --k)
            std::swap(order[k - 1], order[static_cast<size_t>(random->Range(0, static_cast<int>(k)))]);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return wide[a] * high[a] > wide[b] * high[b]; });

    std::unordered_set<std::int64_t> taken;
    taken.reserve(static_cast<size_t>(needed) * 2);
    auto free = [&](int i0, int j0, int w, int h) {
        for (int j = j0; j < j0 + h; ++j)
            for (int i = i0; i < i0 + w; ++i) {
                if (i >= 0 && i < nx && j >= 0 && j < ny) return false;
                if (taken.count(Key(i, j))) return false;
            }
        return true;
    };
    size_t firstFree = 0;  // cells before it are all taken
    for (size_t u : order) {
        const int w = wide[u], h = high[u];
        bool placed = false;
        for (size_t c = firstFree; c < cells.size() && !placed; ++c) {
            // A block grows away from the picture from the cell it starts at.
            const int i0 = cells[c].i < 0 ? cells[c].i - w + 1 : cells[c].i;
            const int j0 = cells[c].j < 0 ? cells[c].j - h + 1 : cells[c].j;
            if (!free(i0, j0, w, h)) continue;
            for (int j = j0; j < j0 + h; ++j)
                for (int i = i0; i < i0 + w; ++i) taken.insert(Key(i, j));
            centres[u] = origin + Vec2((static_cast<float>(i0) + static_cast<float>(w) * 0.5f) * cell.x,
                                       (static_cast<float>(j0) + static_cast<float>(h) * 0.5f) * cell.y);
            placed = true;
        }
        if (!placed) {
            // Past the prepared grid (a block larger than the whole reach): a row of its own below.
            const float below = static_cast<float>(-reach - h) * cell.y;
            centres[u] = origin + Vec2(static_cast<float>(w) * 0.5f * cell.x,
                                       below + static_cast<float>(h) * 0.5f * cell.y);
            for (int j = -reach - h; j < -reach; ++j)
                for (int i = 0; i < w; ++i) taken.insert(Key(i, j));
            reach += h;
        }
        while (firstFree < cells.size() && taken.count(Key(cells[firstFree].i, cells[firstFree].j)))
            ++firstFree;
    }
    return centres;
}

}  // namespace tessaro
