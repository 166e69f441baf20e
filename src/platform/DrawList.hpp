#pragma once
// DrawList: what a frame draws, in order, as textured triangles in screen pixels (bottom-left
// origin). The world and the UI write into it; the backend only draws it.
//
// Draws arrive in drawing order. Draws from one texture under one clip share a batch, which the
// backend sends as a single indexed geometry call: with sprites cut from shared sheets a frame's
// calls stay a handful however many sprites it holds. A draw joins the last batch of its texture
// even when other batches came after it, as long as it covers none of their pixels (by bounding
// boxes): drawn earlier it shows the same. Otherwise it starts a new batch, and so does the place
// of the debug lines, which nothing moves across.
#include <cstdint>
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
    std::uint64_t textureVersion = 0;        // the texture's version when it was drawn
    std::vector<DrawVertex> vertices;        // a quad's four corners are shared by its two triangles
    std::vector<int> indices;                // triangles: three indices into vertices each
    bool clip = false;
    RectF clipRect;  // pixels, when clip is set
    // Read texel by texel whatever the texture's filter (images without fine detail drawn at a
    // texel a pixel or less: a filter would blend what is alike, at several times the cost on a
    // software GPU).
    bool pointSampled = false;

    size_t triangleCount() const { return indices.size() / 3; }
    bool operator==(const DrawBatch& other) const;

    // The screen boxes of the draws in the batch and their union: what a later draw that would
    // move before this batch must not touch. (Derived from the vertices; not compared.)
    std::vector<RectF> boxes;
    RectF bounds;

    // Whether a box shares pixels with one of the draws, or may: past `budget` boxes tested (counted
    // in `tested`) it says yes. A batch of many draws answers through a coarse grid of screen cells
    // over its boxes, filed as they come, so that it tests only the boxes near the one asked about.
    bool Touches(const RectF& box, size_t& tested, size_t budget) const;

  private:
    friend class DrawList;
    struct BoxGrid {
        std::vector<int> heads;                  // per hashed cell: the first link, or -1
        std::vector<std::pair<int, int>> links;  // (box, next link)
        std::vector<int> wide;                   // boxes over too many cells to file
        size_t filed = 0;                        // boxes filed so far
    };
    mutable BoxGrid grid_;
    void FileBoxes() const;
    void ClearGrid();
};

struct DrawLine {
    Vec2 from, to;
    ColorRGBA color;
    bool operator==(const DrawLine&) const = default;
};

class DrawList {
  public:
    ColorRGBA clearColor = ColorRGBA::Black();

    // A quad given by its four corners: bottom-left, bottom-right, top-right, top-left.
    void AddQuad(std::shared_ptr<const Texture> texture, const Vec2 corners[4], const Vec2 uvs[4],
                 ColorRGBA color, bool pointSampled = false);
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
    // Empties the list for the next frame; the batches' memory is kept for reuse.
    void Clear();

    // The same picture: the same batches (textures at the same versions, geometry, colours, clips),
    // lines and clear colour. A frame that is the same as the one on screen need not be drawn.
    bool SameAs(const DrawList& other) const;

    // A number no other filling of any list has: it changes with every Clear. What a drawable
    // works out once for a frame it may keep under it (nothing moves while a frame is drawn).
    std::uint64_t pass() const { return pass_; }

  private:
    // The batch a draw covering `box` joins: the last one of its texture, sampling and clip that
    // no later batch's draws overlap, else a new one at the end.
    DrawBatch& BatchFor(const std::shared_ptr<const Texture>& texture, const RectF& box,
                        bool pointSampled = false);
    DrawBatch& NewBatch(const std::shared_ptr<const Texture>& texture, bool pointSampled);
    std::vector<DrawBatch> batches_;
    std::vector<DrawBatch> spare_;  // cleared batches whose vectors keep their capacity
    std::vector<DrawLine> lines_;
    std::vector<RectF> clips_;
    size_t linesAfter_ = 0;
    std::uint64_t pass_ = NextPass();
    static std::uint64_t NextPass();
};

}  // namespace tessaro
