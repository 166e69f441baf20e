#pragma once
// DrawList: what a frame draws, in order, as textured triangles in screen pixels (bottom-left
// origin). The world and the UI write into it; the backend only draws it.
#include <memory>
#include <vector>

#include "platform/Math.hpp"
#include "platform/Texture.hpp"

namespace tessaro {

struct DrawVertex {
    Vec2 position;  // pixels
    Vec2 uv;        // texture coordinates, v up
    ColorRGBA color;
};

struct DrawBatch {
    std::shared_ptr<const Texture> texture;  // none: plain colour
    std::vector<DrawVertex> vertices;        // triangles, three vertices each
    bool clip = false;
    RectF clipRect;  // pixels, when clip is set
};

struct DrawLine {
    Vec2 from, to;
    ColorRGBA color;
};

class DrawList {
  public:
    ColorRGBA clearColor = ColorRGBA::Black();

    // A quad given by its four corners: bottom-left, bottom-right, top-right, top-left.
    void AddQuad(std::shared_ptr<const Texture> texture, const Vec2 corners[4], const Vec2 uvs[4],
                 ColorRGBA color);
    // An axis-aligned rectangle with the whole texture (or a plain colour).
    void AddRect(std::shared_ptr<const Texture> texture, RectF screenRect, ColorRGBA color,
                 RectF uvRect = {0.f, 0.f, 1.f, 1.f});
    void AddTriangles(std::shared_ptr<const Texture> texture, std::vector<DrawVertex> vertices);
    void AddLine(Vec2 from, Vec2 to, ColorRGBA color);
    // Clipping for the batches that follow (UI masks); PopClip ends it. A clip pushed inside
    // another keeps only what lies within both.
    void PushClip(RectF rect);
    void PopClip();

    const std::vector<DrawBatch>& batches() const { return batches_; }
    const std::vector<DrawLine>& lines() const { return lines_; }
    // Lines are drawn after the batch with this index (so UI covers debug lines).
    size_t linesAfterBatch() const { return linesAfter_; }
    void MarkLinesHere() { linesAfter_ = batches_.size(); }
    void Clear();

  private:
    DrawBatch& BatchFor(const std::shared_ptr<const Texture>& texture);
    std::vector<DrawBatch> batches_;
    std::vector<DrawLine> lines_;
    std::vector<RectF> clips_;
    size_t linesAfter_ = 0;
};

}  // namespace tessaro
