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

std::vector<Vec2> LayOutTable(const TableLayoutRequest& request, Random* random,
                              std::vector<char>* placedOut) {
    const size_t n = request.units.size();
    std::vector<Vec2> centres(n, Vec2(0.f));
    if (placedOut) placedOut->assign(n, 1);
    if (n == 0) return centres;
    const RectF& room = request.room;
    const bool inRoom = room.width > 0.f && room.height > 0.f;
    const bool byNearness = request.nearTo.size() == n;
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
    if (inRoom) {
        // The grid covers the room, however far it reaches past the picture (within reason).
        auto cellsTo = [](float d, float pitch) {
            return static_cast<int>(std::ceil(std::max(0.f, d) / pitch));
        };
        const Vec2 far = origin + Vec2(static_cast<float>(nx) * cell.x, static_cast<float>(ny) * cell.y);
        reach =
            std::max({reach, cellsTo(origin.x - room.xMin(), cell.x), cellsTo(room.xMax() - far.x, cell.x),
                      cellsTo(origin.y - room.yMin(), cell.y), cellsTo(room.yMax() - far.y, cell.y)});
        reach = std::min(reach, 512);
    }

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
    if (random && !byNearness)
        for (size_t k = n; k > 1; --k)
            std::swap(order[k - 1], order[static_cast<size_t>(random->Range(0, static_cast<int>(k)))]);
    if (!byNearness)
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return wide[a] * high[a] > wide[b] * high[b]; });

    std::unordered_set<std::int64_t> taken;
    taken.reserve(static_cast<size_t>(needed) * 2);
    // Every cell a kept-out rectangle reaches into (touching edges do not count).
    constexpr float kTouch = 1e-4f;
    for (const RectF& r : request.keepOut) {
        if (r.width <= 0.f || r.height <= 0.f) continue;
        const int i0 =
            std::max(-reach - 1, static_cast<int>(std::floor((r.xMin() - origin.x) / cell.x + kTouch)));
        const int i1 =
            std::min(nx + reach, static_cast<int>(std::ceil((r.xMax() - origin.x) / cell.x - kTouch)));
        const int j0 =
            std::max(-reach - 1, static_cast<int>(std::floor((r.yMin() - origin.y) / cell.y + kTouch)));
        const int j1 =
            std::min(ny + reach, static_cast<int>(std::ceil((r.yMax() - origin.y) / cell.y - kTouch)));
        for (int j = j0; j < j1; ++j)
            for (int i = i0; i < i1; ++i) taken.insert(Key(i, j));
    }
    auto blockCentre = [&](int i0, int j0, int w, int h) {
        return origin + Vec2((static_cast<float>(i0) + static_cast<float>(w) * 0.5f) * cell.x,
                             (static_cast<float>(j0) + static_cast<float>(h) * 0.5f) * cell.y);
    };
    auto free = [&](int i0, int j0, int w, int h) {
        if (inRoom) {
            const Vec2 lo = origin + Vec2(static_cast<float>(i0) * cell.x, static_cast<float>(j0) * cell.y);
            const Vec2 hi = lo + Vec2(static_cast<float>(w) * cell.x, static_cast<float>(h) * cell.y);
            if (lo.x < room.xMin() - kTouch || lo.y < room.yMin() - kTouch || hi.x > room.xMax() + kTouch ||
                hi.y > room.yMax() + kTouch)
                return false;
        }
        for (int j = j0; j < j0 + h; ++j)
            for (int i = i0; i < i0 + w; ++i) {
                if (i >= 0 && i < nx && j >= 0 && j < ny) return false;
                if (taken.count(Key(i, j))) return false;
            }
        return true;
    };
    auto take = [&](size_t u, int i0, int j0) {
        for (int j = j0; j < j0 + high[u]; ++j)
            for (int i = i0; i < i0 + wide[u]; ++i) taken.insert(Key(i, j));
        centres[u] = blockCentre(i0, j0, wide[u], high[u]);
    };
    if (byNearness) {
        // Each unit in turn: of the free blocks, the one whose centre lies nearest its point.
        for (size_t u : order) {
            const int w = wide[u], h = high[u];
            float best = -1.f;
            int bi = 0, bj = 0;
            for (int j = -reach - h; j < ny + reach; ++j)
                for (int i = -reach - w; i < nx + reach; ++i) {
                    const Vec2 d = blockCentre(i, j, w, h) - request.nearTo[u];
                    const float dd = d.x * d.x + d.y * d.y;
                    if (best >= 0.f && dd >= best) continue;
                    if (!free(i, j, w, h)) continue;
                    best = dd;
                    bi = i;
                    bj = j;
                }
            if (best >= 0.f)
                take(u, bi, bj);
            else if (placedOut)
                (*placedOut)[u] = 0;
        }
        return centres;
    }
    size_t firstFree = 0;  // cells before it are all taken
    for (size_t u : order) {
        const int w = wide[u], h = high[u];
        bool placed = false;
        for (size_t c = firstFree; c < cells.size() && !placed; ++c) {
            // A block grows away from the picture from the cell it starts at.
            const int i0 = cells[c].i < 0 ? cells[c].i - w + 1 : cells[c].i;
            const int j0 = cells[c].j < 0 ? cells[c].j - h + 1 : cells[c].j;
            if (!free(i0, j0, w, h)) continue;
            take(u, i0, j0);
            placed = true;
        }
        if (!placed && inRoom) {
            if (placedOut) (*placedOut)[u] = 0;
        } else if (!placed) {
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
