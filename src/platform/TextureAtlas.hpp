#pragma once
// TextureAtlas: many small pictures packed into a few large textures (pages), so that everything
// drawn from one page goes out in one draw call. Used for the UI: icons, rounded panels, glyphs
// and a white block that plain-colour rectangles sample.
//
// Pages have a fixed size and are filled shelf by shelf (rows of entries, the tallest of a row
// setting its height), from the bottom up. Nothing is ever removed: the UI's pictures are made
// once and shared. When no page has room for an entry a new page is added; an entry larger than
// a page (less its border) is refused, and the caller draws it from a texture of its own.
//
// Each entry is surrounded by a one-pixel border that repeats its edge pixels, so bilinear
// sampling at the entry's edge reads what a clamped texture of its own would read; entries never
// bleed into their neighbours. Adding an entry marks only its rectangle (with the border) as
// changed, so the renderer uploads that part of the page, not the whole page.
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/Math.hpp"
#include "platform/Texture.hpp"

namespace tessaro {

// Where an entry lies: its page and its pixels within it (bottom-left origin, as in Texture and
// Sprite), without the border.
struct AtlasRegion {
    std::shared_ptr<Texture> page;
    int x = 0, y = 0, width = 0, height = 0;

    RectF rect() const {
        return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                static_cast<float>(height)};
    }
    // The region in the page's normalised texture coordinates.
    RectF uvRect() const;
};

class TextureAtlas {
  public:
    static constexpr int kBorder = 1;

    // A 1024-pixel page holds the whole play screen's interface (icons, panels, the glyphs of
    // its sizes) and costs 4 MB on each side of the upload; a second page comes only when needed.
    explicit TextureAtlas(int pageSize = 1024, std::string name = "UiAtlas");

    // Copies a picture of width × height pixels (rows bottom-up, as in Texture) into a page.
    // Empty pictures and pictures larger than a page give nothing.
    std::optional<AtlasRegion> Add(int width, int height, std::span<const Color32> pixels);

    int pageSize() const { return pageSize_; }
    const std::vector<std::shared_ptr<Texture>>& pages() const { return pages_; }

    // A small opaque white block in the first page: a plain colour drawn through `WhiteUv` batches
    // with everything else drawn from that page.
    const AtlasRegion& White();
    // Texture coordinates inside the white block (away from its edges, so filtering stays white).
    RectF WhiteUv();

    // The atlas the UI draws from (icons, panels, text). One per program, like the pictures in it.
    static TextureAtlas& Ui();

  private:
    struct Shelf {
        int y = 0, height = 0, usedWidth = 0;
    };
    struct Page {
        std::vector<Shelf> shelves;
        int usedHeight = 0;
    };
    // A place of w × h (border included) in page `p`, if it has room.
    std::optional<AtlasRegion> Place(size_t p, int w, int h);
    void AddPage();

    int pageSize_;
    std::string name_;
    std::vector<std::shared_ptr<Texture>> pages_;
    std::vector<Page> layout_;
    std::optional<AtlasRegion> white_;
};

}  // namespace tessaro
