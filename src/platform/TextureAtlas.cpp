#include "platform/TextureAtlas.hpp"

#include <algorithm>

namespace tessaro {

RectF AtlasRegion::uvRect() const {
    if (!page || page->width() <= 0 || page->height() <= 0) return {};
    const float pw = static_cast<float>(page->width()), ph = static_cast<float>(page->height());
    return {static_cast<float>(x) / pw, static_cast<float>(y) / ph, static_cast<float>(width) / pw,
            static_cast<float>(height) / ph};
}

TextureAtlas::TextureAtlas(int pageSize, std::string name)
    : pageSize_(std::max(pageSize, 4 * kBorder + 1)), name_(std::move(name)) {}

TextureAtlas& TextureAtlas::Ui() {
    // The white block first, so plain colours share the first page whatever fills it later.
    static TextureAtlas atlas = [] {
        TextureAtlas a;
        a.White();
        return a;
    }();
    return atlas;
}

void TextureAtlas::AddPage() {
    auto page = Texture::Create(pageSize_, pageSize_);
    page->name = name_ + std::to_string(pages_.size());
    page->wrapMode = WrapMode::Clamp;
    pages_.push_back(std::move(page));
    layout_.emplace_back();
}

std::optional<AtlasRegion> TextureAtlas::Place(size_t p, int w, int h) {
    Page& page = layout_[p];
    // The lowest shelf that is tall enough and not much taller (a glyph does not take a panel's
    // row), else a new shelf on top.
    for (Shelf& shelf : page.shelves) {
        if (h <= shelf.height && h * 2 >= shelf.height && shelf.usedWidth + w <= pageSize_) {
            AtlasRegion r{pages_[p], shelf.usedWidth, shelf.y, w, h};
            shelf.usedWidth += w;
            return r;
        }
    }
    if (page.usedHeight + h > pageSize_) return std::nullopt;
    page.shelves.push_back({page.usedHeight, h, w});
    page.usedHeight += h;
    return AtlasRegion{pages_[p], 0, page.shelves.back().y, w, h};
}

std::optional<AtlasRegion> TextureAtlas::Add(int width, int height, std::span<const Color32> pixels) {
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
        return std::nullopt;
    const int w = width + 2 * kBorder, h = height + 2 * kBorder;
    if (w > pageSize_ || h > pageSize_) return std::nullopt;
    std::optional<AtlasRegion> placed;
    for (size_t p = 0; p < pages_.size() && !placed; ++p) placed = Place(p, w, h);
    if (!placed) {
        AddPage();
        placed = Place(pages_.size() - 1, w, h);
        if (!placed) return std::nullopt;
    }
    // Copy with the border: rows and columns beyond the picture repeat its edge.
    Texture& page = *placed->page;
    std::vector<Color32>& dst = page.mutableData();
    const size_t stride = static_cast<size_t>(pageSize_);
    for (int y = 0; y < h; ++y) {
        const int sy = std::clamp(y - kBorder, 0, height - 1);
        const Color32* src = &pixels[static_cast<size_t>(sy) * static_cast<size_t>(width)];
        Color32* row = &dst[static_cast<size_t>(placed->y + y) * stride + static_cast<size_t>(placed->x)];
        for (int x = 0; x < w; ++x) row[x] = src[std::clamp(x - kBorder, 0, width - 1)];
    }
    page.Apply(placed->x, placed->y, w, h);
    placed->x += kBorder;
    placed->y += kBorder;
    placed->width = width;
    placed->height = height;
    return placed;
}

const AtlasRegion& TextureAtlas::White() {
    if (!white_) {
        constexpr int kSide = 4;
        std::vector<Color32> white(kSide * kSide, Color32{255, 255, 255, 255});
        // Four pixels always fit an empty page.
        if (pages_.empty()) AddPage();
        const int w = kSide + 2 * kBorder;
        std::optional<AtlasRegion> r = Place(0, w, w);
        if (!r) {
            // The first page is full: a page of its own (rare, and it only costs a batch).
            AddPage();
            r = Place(pages_.size() - 1, w, w);
        }
        Texture& page = *r->page;
        for (int y = 0; y < w; ++y)
            for (int x = 0; x < w; ++x) page.SetPixel32(r->x + x, r->y + y, {255, 255, 255, 255});
        page.Apply(r->x, r->y, w, w);
        white_ = AtlasRegion{r->page, r->x + kBorder, r->y + kBorder, kSide, kSide};
    }
    return *white_;
}

RectF TextureAtlas::WhiteUv() {
    const AtlasRegion& w = White();
    const float pw = static_cast<float>(pageSize_);
    // The middle texels: filtering there reads only white.
    return {(static_cast<float>(w.x) + 1.5f) / pw, (static_cast<float>(w.y) + 1.5f) / pw,
            (static_cast<float>(w.width) - 3.f) / pw, (static_cast<float>(w.height) - 3.f) / pw};
}

}  // namespace tessaro
