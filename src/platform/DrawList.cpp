/*
 * Gathers a frame's draws into batches. Quads and triangles alike give BatchFor their bounding
 * box, get back the batch to join, and append their vertices with indices shifted past those
 * already there. The innermost clip at the time of the call is part of the match, so a clip has to
 * be pushed before the draws it covers. Clear ends the frame and sets the batches aside for
 * NewBatch to use again.
 */
#include "platform/DrawList.hpp"

#include <algorithm>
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
           (!clip || clipRect == other.clipRect) && SameBytes(indices, other.indices) &&
           SameBytes(vertices, other.vertices);
}

namespace {
// Boxes that share pixels: overlapping, or closer than a pixel (a pixel on the line between two
// draws, and the filtering at their edges, may belong to either).
bool Touch(const RectF& a, const RectF& b) {
    // A box ending at x = 10 touches one starting at 10.5 (10.5 < 11), but not one starting at 11.
    return a.xMin() < b.xMax() + 1.f && b.xMin() < a.xMax() + 1.f && a.yMin() < b.yMax() + 1.f &&
           b.yMin() < a.yMax() + 1.f;
}
RectF Union(const RectF& a, const RectF& b) {
    const float x0 = std::min(a.xMin(), b.xMin()), y0 = std::min(a.yMin(), b.yMin());
    return {x0, y0, std::max(a.xMax(), b.xMax()) - x0, std::max(a.yMax(), b.yMax()) - y0};
}
// Needs at least one vertex, since v[0] is read unconditionally; both callers pass three or more.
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
// Limit on the single boxes compared for one draw. Going over it costs an extra batch, never a
// wrong order.
constexpr size_t kBoxesTested = 4096;
}  // namespace

DrawBatch& DrawList::NewBatch(const std::shared_ptr<const Texture>& texture) {
    if (spare_.empty()) {
        batches_.emplace_back();
    } else {
        // A spare batch arrives with empty vectors; the fields set below replace what it kept from
        // its last use, and BatchFor sets its bounds.
        batches_.push_back(std::move(spare_.back()));
        spare_.pop_back();
    }
    DrawBatch& b = batches_.back();
    b.texture = texture;
    b.textureVersion = texture ? texture->version() : 0;
    b.clip = !clips_.empty();
    b.clipRect = b.clip ? clips_.back() : RectF{};
    return b;
}

// The reference points into batches_, so it holds only until the next batch is added.
DrawBatch& DrawList::BatchFor(const std::shared_ptr<const Texture>& texture, const RectF& box) {
    const bool clip = !clips_.empty();
    const RectF rect = clip ? clips_.back() : RectF{};
    // Nothing moves before the debug lines' place: the batches ahead of it are the world's.
    const size_t first = std::max(linesAfter_, batches_.size() > static_cast<size_t>(kBatchesLookedBack)
                                                   ? batches_.size() - kBatchesLookedBack
                                                   : size_t{0});
    size_t tested = 0;
    for (size_t i = batches_.size(); i > first; --i) {
        DrawBatch& b = batches_[i - 1];
        // The match is tested before any overlap: a draw may cover others in its own batch,
        // because its triangles go after theirs.
        if (b.texture == texture && b.clip == clip && (!clip || b.clipRect == rect)) {
            b.boxes.push_back(box);
            b.bounds = b.boxes.size() == 1 ? box : Union(b.bounds, box);
            return b;
        }
        // The union box rules out the whole batch cheaply; only when it is touched are the single
        // boxes worth testing.
        if (!Touch(b.bounds, box)) continue;
        if (tested + b.boxes.size() > kBoxesTested) break;
        tested += b.boxes.size();
        // A touched box ends the search, as joining any earlier batch would put this draw
        // underneath that one.
        if (std::any_of(b.boxes.begin(), b.boxes.end(), [&](const RectF& r) { return Touch(r, box); })) break;
    }
    DrawBatch& b = NewBatch(texture);
    b.boxes.push_back(box);
    b.bounds = box;
    return b;
}

void DrawList::AddQuad(std::shared_ptr<const Texture> texture, const Vec2 corners[4], const Vec2 uvs[4],
                       ColorRGBA color) {
    DrawVertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = {corners[i], uvs[i], color};
    DrawBatch& b = BatchFor(texture, BoxOf(v, 4));
    const int base = static_cast<int>(b.vertices.size());
    b.vertices.insert(b.vertices.end(), v, v + 4);
    // Both triangles share the diagonal from corner 0 to corner 2. In a batch that already has 8
    // vertices the indices are 8, 9, 10, 8, 10, 11.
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

void DrawList::Clear() {
    for (DrawBatch& b : batches_) {
        // Let go here so that a spare batch doesn't keep a texture alive. The vectors below are
        // cleared, not replaced, which keeps their capacity.
        b.texture.reset();
        b.vertices.clear();
        b.indices.clear();
        b.boxes.clear();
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
