#include "platform/DrawList.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tessaro {

namespace {
// The sizes are compared first so that memcmp stays inside both arrays; empty vectors skip it
// because their data() may be null.
template <class T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}
}  // namespace

bool DrawBatch::operator==(const DrawBatch& other) const {
    // Vertices are compared by their bytes: the same numbers written the same way each frame.
    return texture == other.texture && textureVersion == other.textureVersion && clip == other.clip &&
           pointSampled == other.pointSampled && (!clip || clipRect == other.clipRect) &&
           SameBytes(indices, other.indices) && SameBytes(vertices, other.vertices);
}

namespace {
// Boxes that share pixels: overlapping, or closer than a pixel (a pixel on the line between two
// draws, and the filtering at their edges, may belong to either).
bool Touch(const RectF& a, const RectF& b) {
    return a.xMin() < b.xMax() + 1.f && b.xMin() < a.xMax() + 1.f && a.yMin() < b.yMax() + 1.f &&
           b.yMin() < a.yMax() + 1.f;
}
RectF Union(const RectF& a, const RectF& b) {
    const float x0 = std::min(a.xMin(), b.xMin()), y0 = std::min(a.yMin(), b.yMin());
    return {x0, y0, std::max(a.xMax(), b.xMax()) - x0, std::max(a.yMax(), b.yMax()) - y0};
}
RectF BoxOf(const DrawVertex* v, size_t count) {
    float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
    for (size_t i = 1; i < count; ++i) {
        x0 = std::min(x0, v[i].position.x);
        x1 = std::max(x1, v[i].position.x);
        y0 = std::min(y0, v[i].position.y);
        y1 = std::max(y1, v[i].position.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}
// How far back a draw looks for its batch: a bound on the work per draw, not on what it finds in
// the frames a game draws (a few sheets and the UI).
constexpr int kBatchesLookedBack = 32;
constexpr size_t kBoxesTested = 4096;

// The grid of a batch's boxes: a batch with this many draws or more files them in screen cells, so
// that a draw asking whether it may move before the batch tests only the boxes near it (two sheets
// whose pieces lie at interleaved depths ask this of each other at every piece).
constexpr size_t kBoxesBeforeGrid = 64;
constexpr float kCellPixels = 32.f;
constexpr int kCellSlots = 1024;  // cells hash into these; a shared slot only adds candidates
constexpr int kMostCellsFiled = 16;
constexpr float kFarthestCoordinate = 1e6f;  // cells beyond are clamped: still correct, only slower

struct CellRange {
    int x0, y0, x1, y1;
    int count() const { return (x1 - x0 + 1) * (y1 - y0 + 1); }
};
// The cells a box reaches, its edges widened by a pixel (as Touch counts them).
CellRange CellsOf(const RectF& box) {
    auto cell = [](float v) {
        if (std::isnan(v)) v = 0.f;  // touches nothing anyway
        return static_cast<int>(
            std::floor(std::clamp(v, -kFarthestCoordinate, kFarthestCoordinate) / kCellPixels));
    };
    return {cell(box.xMin() - 1.f), cell(box.yMin() - 1.f), cell(box.xMax() + 1.f), cell(box.yMax() + 1.f)};
}
int SlotOf(int cx, int cy) {
    const auto h = static_cast<std::uint32_t>(cx) * 73856093u ^ static_cast<std::uint32_t>(cy) * 19349663u;
    return static_cast<int>(h & (kCellSlots - 1));
}
}  // namespace

void DrawBatch::FileBoxes() const {
    if (grid_.heads.empty()) grid_.heads.assign(kCellSlots, -1);
    for (; grid_.filed < boxes.size(); ++grid_.filed) {
        const int box = static_cast<int>(grid_.filed);
        const CellRange c = CellsOf(boxes[grid_.filed]);
        if (c.count() > kMostCellsFiled || c.count() <= 0) {
            grid_.wide.push_back(box);
            continue;
        }
        for (int y = c.y0; y <= c.y1; ++y)
            for (int x = c.x0; x <= c.x1; ++x) {
                int& head = grid_.heads[static_cast<size_t>(SlotOf(x, y))];
                grid_.links.push_back({box, head});
                head = static_cast<int>(grid_.links.size()) - 1;
            }
    }
}

void DrawBatch::ClearGrid() {
    if (!grid_.heads.empty()) std::fill(grid_.heads.begin(), grid_.heads.end(), -1);
    grid_.links.clear();
    grid_.wide.clear();
    grid_.filed = 0;
}

bool DrawBatch::Touches(const RectF& box, size_t& tested, size_t budget) const {
    auto touches = [&](int i) { return Touch(boxes[static_cast<size_t>(i)], box); };
    const CellRange c = CellsOf(box);
    if (boxes.size() < kBoxesBeforeGrid || c.count() > kMostCellsFiled || c.count() <= 0) {
        if (tested + boxes.size() > budget) return true;
        tested += boxes.size();
        return std::any_of(boxes.begin(), boxes.end(), [&](const RectF& r) { return Touch(r, box); });
    }
    FileBoxes();
    for (int i : grid_.wide) {
        if (++tested > budget || touches(i)) return true;
    }
    for (int y = c.y0; y <= c.y1; ++y)
        for (int x = c.x0; x <= c.x1; ++x)
            for (int l = grid_.heads[static_cast<size_t>(SlotOf(x, y))]; l >= 0;
                 l = grid_.links[static_cast<size_t>(l)].second) {
                if (++tested > budget || touches(grid_.links[static_cast<size_t>(l)].first)) return true;
            }
    return false;
}

DrawBatch& DrawList::NewBatch(const std::shared_ptr<const Texture>& texture, bool pointSampled) {
    if (spare_.empty()) {
        batches_.emplace_back();
    } else {
        batches_.push_back(std::move(spare_.back()));
        spare_.pop_back();
    }
    DrawBatch& b = batches_.back();
    b.texture = texture;
    b.textureVersion = texture ? texture->version() : 0;
    b.pointSampled = pointSampled;
    b.clip = !clips_.empty();
    b.clipRect = b.clip ? clips_.back() : RectF{};
    return b;
}

DrawBatch& DrawList::BatchFor(const std::shared_ptr<const Texture>& texture, const RectF& box,
                              bool pointSampled) {
    const bool clip = !clips_.empty();
    const RectF rect = clip ? clips_.back() : RectF{};
    // Nothing moves before the debug lines' place: the batches ahead of it are the world's.
    const size_t first = std::max(linesAfter_, batches_.size() > static_cast<size_t>(kBatchesLookedBack)
                                                   ? batches_.size() - kBatchesLookedBack
                                                   : size_t{0});
    size_t tested = 0;
    for (size_t i = batches_.size(); i > first; --i) {
        DrawBatch& b = batches_[i - 1];
        if (b.texture == texture && b.pointSampled == pointSampled && b.clip == clip &&
            (!clip || b.clipRect == rect)) {
            b.boxes.push_back(box);
            b.bounds = b.boxes.size() == 1 ? box : Union(b.bounds, box);
            return b;
        }
        if (!Touch(b.bounds, box)) continue;
        if (b.Touches(box, tested, kBoxesTested)) break;
    }
    DrawBatch& b = NewBatch(texture, pointSampled);
    b.boxes.push_back(box);
    b.bounds = box;
    return b;
}

void DrawList::AddQuad(std::shared_ptr<const Texture> texture, const Vec2 corners[4], const Vec2 uvs[4],
                       ColorRGBA color, bool pointSampled) {
    DrawVertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = {corners[i], uvs[i], color};
    DrawBatch& b = BatchFor(texture, BoxOf(v, 4), pointSampled);
    const int base = static_cast<int>(b.vertices.size());
    b.vertices.insert(b.vertices.end(), v, v + 4);
    for (int i : {0, 1, 2, 0, 2, 3}) b.indices.push_back(base + i);
}

void DrawList::AddRect(std::shared_ptr<const Texture> texture, RectF r, ColorRGBA color, RectF uv) {
    const Vec2 corners[4] = {
        {r.xMin(), r.yMin()}, {r.xMax(), r.yMin()}, {r.xMax(), r.yMax()}, {r.xMin(), r.yMax()}};
    const Vec2 uvs[4] = {
        {uv.xMin(), uv.yMin()}, {uv.xMax(), uv.yMin()}, {uv.xMax(), uv.yMax()}, {uv.xMin(), uv.yMax()}};
    AddQuad(std::move(texture), corners, uvs, color);
}

void DrawList::AddTriangles(std::shared_ptr<const Texture> texture, std::vector<DrawVertex> vertices) {
    // Vertices that don't fill a triangle are dropped: 7 become 6, and 2 become none.
    const size_t whole = vertices.size() - vertices.size() % 3;
    if (whole == 0) return;
    DrawBatch& b = BatchFor(texture, BoxOf(vertices.data(), whole));
    const int base = static_cast<int>(b.vertices.size());
    b.vertices.insert(b.vertices.end(), vertices.begin(),
                      vertices.begin() + static_cast<std::ptrdiff_t>(whole));
    for (int i = 0; i < static_cast<int>(whole); ++i) b.indices.push_back(base + i);
}

void DrawList::AddLine(Vec2 from, Vec2 to, ColorRGBA color) {
    lines_.push_back({from, to, color});
}

void DrawList::PushClip(RectF rect) {
    if (!clips_.empty()) {
        const RectF& outer = clips_.back();
        const float x0 = std::max(rect.xMin(), outer.xMin()), y0 = std::max(rect.yMin(), outer.yMin());
        const float x1 = std::min(rect.xMax(), outer.xMax()), y1 = std::min(rect.yMax(), outer.yMax());
        // Clips that don't meet give a size of zero, not a negative one: 20..30 inside 0..10 has
        // x0 = 20 and x1 = 10, so the width is 0.
        rect = {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
    }
    clips_.push_back(rect);
}
void DrawList::PopClip() {
    if (!clips_.empty()) clips_.pop_back();
}

std::uint64_t DrawList::NextPass() {
    static std::uint64_t last = 0;  // (the main thread draws)
    return ++last;
}

void DrawList::Clear() {
    pass_ = NextPass();
    for (DrawBatch& b : batches_) {
        b.texture.reset();
        b.vertices.clear();
        b.indices.clear();
        b.boxes.clear();
        b.ClearGrid();
        spare_.push_back(std::move(b));
    }
    batches_.clear();
    lines_.clear();
    clips_.clear();
    linesAfter_ = 0;
}

bool DrawList::SameAs(const DrawList& other) const {
    return clearColor == other.clearColor && linesAfter_ == other.linesAfter_ && batches_ == other.batches_ &&
           lines_ == other.lines_;
}

}  // namespace tessaro
