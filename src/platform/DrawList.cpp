#include "platform/DrawList.hpp"

#include <algorithm>

namespace tessaro {

DrawBatch& DrawList::BatchFor(const std::shared_ptr<const Texture>& texture) {
    bool clip = !clips_.empty();
    RectF rect = clip ? clips_.back() : RectF{};
    // Consecutive draws with the same texture and clip share a batch; order is kept.
    if (!batches_.empty() && batches_.size() > linesAfter_) {
        DrawBatch& last = batches_.back();
        if (last.texture == texture && last.clip == clip && (!clip || last.clipRect == rect)) return last;
    }
    batches_.push_back({texture, {}, clip, rect});
    return batches_.back();
}

void DrawList::AddQuad(std::shared_ptr<const Texture> texture, const Vec2 corners[4], const Vec2 uvs[4],
                       ColorRGBA color) {
    DrawBatch& b = BatchFor(texture);
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i : order) b.vertices.push_back({corners[i], uvs[i], color});
}

void DrawList::AddRect(std::shared_ptr<const Texture> texture, RectF r, ColorRGBA color, RectF uv) {
    const Vec2 corners[4] = {
        {r.xMin(), r.yMin()}, {r.xMax(), r.yMin()}, {r.xMax(), r.yMax()}, {r.xMin(), r.yMax()}};
    const Vec2 uvs[4] = {
        {uv.xMin(), uv.yMin()}, {uv.xMax(), uv.yMin()}, {uv.xMax(), uv.yMax()}, {uv.xMin(), uv.yMax()}};
    AddQuad(std::move(texture), corners, uvs, color);
}

void DrawList::AddTriangles(std::shared_ptr<const Texture> texture, std::vector<DrawVertex> vertices) {
    DrawBatch& b = BatchFor(texture);
    b.vertices.insert(b.vertices.end(), vertices.begin(), vertices.end());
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
    batches_.clear();
    lines_.clear();
    clips_.clear();
    linesAfter_ = 0;
}

}  // namespace tessaro
