#include "platform/DrawList.hpp"

#include <algorithm>
#include <cstring>

namespace tessaro {

namespace {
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

DrawBatch& DrawList::BatchFor(const std::shared_ptr<const Texture>& texture) {
    bool clip = !clips_.empty();
    RectF rect = clip ? clips_.back() : RectF{};
    // Consecutive draws with the same texture and clip share a batch; order is kept.
    if (!batches_.empty() && batches_.size() > linesAfter_) {
        DrawBatch& last = batches_.back();
        if (last.texture == texture && last.clip == clip && (!clip || last.clipRect == rect)) return last;
    }
    if (spare_.empty()) {
        batches_.emplace_back();
    } else {
        batches_.push_back(std::move(spare_.back()));
        spare_.pop_back();
    }
    DrawBatch& b = batches_.back();
    b.texture = texture;
    b.textureVersion = texture ? texture->version() : 0;
    b.clip = clip;
    b.clipRect = rect;
    return b;
}

void DrawList::AddQuad(std::shared_ptr<const Texture> texture, const Vec2 corners[4], const Vec2 uvs[4],
                       ColorRGBA color) {
    DrawBatch& b = BatchFor(texture);
    const int base = static_cast<int>(b.vertices.size());
    for (int i = 0; i < 4; ++i) b.vertices.push_back({corners[i], uvs[i], color});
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
    const size_t whole = vertices.size() - vertices.size() % 3;
    if (whole == 0) return;
    DrawBatch& b = BatchFor(texture);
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
        rect = {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
    }
    clips_.push_back(rect);
}
void DrawList::PopClip() {
    if (!clips_.empty()) clips_.pop_back();
}

void DrawList::Clear() {
    for (DrawBatch& b : batches_) {
        b.texture.reset();
        b.vertices.clear();
        b.indices.clear();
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
