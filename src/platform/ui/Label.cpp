/*
 * Draws a block of text in two stages. The first lays the text out and prepares its lines, and is
 * repeated only when the text, pixel size, weight, box or renderer changes. The second applies
 * colour, alignment and position on each visible draw, so those stay out of the cache key. Lines
 * come from atlas glyphs, or all from textures of their own if one glyph is unavailable.
 */
#include "platform/ui/Label.hpp"

#include <cmath>

#include "platform/World.hpp"

namespace tessaro {

namespace {

// Both helpers rely on TextAnchor listing three columns per row: MiddleRight is 5, so column 2 and
// row 1.
int Column(TextAnchor a) {
    return static_cast<int>(a) % 3;
}  // 0 left, 1 centre, 2 right
int Row(TextAnchor a) {
    return static_cast<int>(a) / 3;
}  // 0 upper, 1 middle, 2 lower

}  // namespace

void Label::DrawGraphic(DrawList& out, const UiDrawContext& context) {
    if (!context.fonts) return;
    const RectF& rect = context.rect;
    // Overflowing labels may leave their rectangle, but never the screen: they wrap and cut there.
    const Screen& screen = World::Get().screen;
    TextBox box;
    box.width =
        horizontalOverflow == HorizontalWrapMode::Wrap ? rect.width : static_cast<float>(screen.width);
    box.height =
        verticalOverflow == VerticalWrapMode::Truncate ? rect.height : static_cast<float>(screen.height);
    CacheKey key;
    key.text = text;
    // A fontSize of 24 at 1.5 pixels per unit becomes 36; the minimum of 1 keeps tiny scales from
    // rounding to 0.
    key.pixelSize =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * context.pixelsPerUnit)));
    key.bold = bold;
    key.width = box.width;
    key.height = box.height;
    key.fonts = context.fonts;
    if (!cached_ || !(key == cacheKey_)) {
        TextStyle style{key.pixelSize, bold};
        layout_ = LayoutText(*context.fonts, text, style, box);
        lineTextures_.clear();
        glyphLines_.clear();
        GlyphAtlas& glyphs = GlyphAtlas::Ui();
        fromAtlas_ = true;
        for (const std::string& line : layout_.lines) {
            // Added before the empty check, so that an index here still equals the line's row when
            // drawn.
            GlyphLine& g = glyphLines_.emplace_back();
            if (line.empty()) continue;
            if (!glyphs.LayOutLine(*context.fonts, line, style, g.glyphs)) {
                fromAtlas_ = false;
                break;
            }
            const Vec2 size = context.fonts->MeasureText(line, style, 0);
            g.width = size.x;
            g.height = size.y;
        }
        if (!fromAtlas_) {
            glyphLines_.clear();
            for (const std::string& line : layout_.lines)
                lineTextures_.push_back(line.empty() ? nullptr : context.fonts->RenderText(line, style, 0));
        }
        cacheKey_ = std::move(key);
        cached_ = true;
    }

    // Tested after the cache update, so layout() is current even for a transparent label.
    ColorRGBA tint = color * context.multiply;
    if (tint.a <= 0.f) return;
    float lineHeight = layout_.lineHeight;
    float total = layout_.height();
    float top = rect.yMax();
    // y points up: with rect.y 100, height 50 and total 30, a middle block has its top at 140 and
    // a lower one at 130.
    if (Row(alignment) == 1) top = rect.y + rect.height * 0.5f + total * 0.5f;
    if (Row(alignment) == 2) top = rect.y + total;
    top = std::round(top);
    auto lineLeft = [&](float w) {
        float x = rect.x;
        if (Column(alignment) == 1) x = rect.x + (rect.width - w) * 0.5f;
        if (Column(alignment) == 2) x = rect.xMax() - w;
        return std::round(x);  // whole pixels keep the glyphs sharp
    };
    // At least one of glyphLines_ and lineTextures_ is empty here, so no line is drawn twice.
    for (size_t i = 0; i < glyphLines_.size(); ++i) {
        const GlyphLine& line = glyphLines_[i];
        if (line.glyphs.empty()) continue;
        const float x = lineLeft(line.width);
        const float lineTop = top - lineHeight * static_cast<float>(i);
        for (const GlyphQuad& g : line.glyphs) {
            const float h = static_cast<float>(g.height);
            // Quad offsets run down from the line's top while the screen runs up: y 3 and height
            // 10 under a top of 140 put the bottom edge at 127.
            out.AddRect(g.page,
                        {x + static_cast<float>(g.x), lineTop - static_cast<float>(g.y) - h,
                         static_cast<float>(g.width), h},
                        tint, g.uv);
        }
    }
    for (size_t i = 0; i < lineTextures_.size(); ++i) {
        const auto& tex = lineTextures_[i];
        if (!tex) continue;
        float w = static_cast<float>(tex->width()), h = static_cast<float>(tex->height());
        float x = rect.x;
        if (Column(alignment) == 1) x = rect.x + (rect.width - w) * 0.5f;
        if (Column(alignment) == 2) x = rect.xMax() - w;
        float lineTop = top - lineHeight * static_cast<float>(i);
        // Whole pixels keep the glyphs sharp.
        out.AddRect(tex, {std::round(x), lineTop - h, w, h}, tint);
    }
}

}  // namespace tessaro
