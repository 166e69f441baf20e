/*
 * Turns text into quads that sample a shared texture atlas. LayOutLine walks a line, decodes each
 * character and asks Find for its glyph. Find renders a glyph on the first request, trims it to
 * its ink and packs it, then answers later requests from its map. One glyph that cannot be had
 * fails the whole line, so the caller needs another way to draw it.
 */
#include "platform/ui/GlyphAtlas.hpp"

#include <algorithm>

#include "platform/ui/TextLayout.hpp"

namespace tessaro {

// Strips the marker bits from each byte and joins the rest, six bits per continuation byte: C3 A9
// gives (3 << 6) | 0x29 = U+00E9. `i` must lie inside `text`, since the bytes are read unchecked.
char32_t DecodeUtf8(std::string_view text, size_t i, size_t& length) {
    length = Utf8SequenceLength(text, i);
    auto b = [&](size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(text[i + k])); };
    switch (length) {
        case 2:
            return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
        case 3:
            return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
        case 4:
            return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
        default:
            return b(0) < 0x80 ? b(0) : 0xFFFD;
    }
}

GlyphAtlas& GlyphAtlas::Ui() {
    static GlyphAtlas glyphs(TextureAtlas::Ui());
    return glyphs;
}

int GlyphAtlas::FaceId(const std::string& name) {
    auto it = faces_.find(name);
    if (it != faces_.end()) return it->second;
    // Ids count up from 1 and stay unique because names are not removed.
    const int id = static_cast<int>(faces_.size()) + 1;
    faces_.emplace(name, id);
    return id;
}

// The renderer is not part of the key, so renderers that report the same face name share glyphs.
// The returned pointer survives later insertions, as an unordered_map does not move its elements.
const AtlasGlyph* GlyphAtlas::Find(FontRenderer& fonts, const TextStyle& style, char32_t codepoint) {
    const std::string face = fonts.FaceName(style);
    if (face.empty()) return nullptr;  // a renderer that shares no glyphs
    const Key key{FaceId(face), style.pixelSize, style.bold, codepoint};
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second ? &*it->second : nullptr;

    std::optional<AtlasGlyph> glyph;
    GlyphBitmap bitmap;
    if (fonts.RenderGlyph(codepoint, style, bitmap) &&
        bitmap.pixels.size() >= static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height)) {
        glyph.emplace();
        glyph->advance = bitmap.advance;
        // Only the inked part goes into the atlas. Rows are bottom-up: row h - 1 is the top.
        const int w = bitmap.width, h = bitmap.height;
        // The bounds start inside out, so a bitmap without ink leaves x1 below x0 and keeps its
        // advance with no region.
        int x0 = w, x1 = -1, y0 = h, y1 = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (bitmap.pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]
                        .a != 0) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
        if (x1 >= x0) {
            const int iw = x1 - x0 + 1, ih = y1 - y0 + 1;
            std::vector<Color32> inked(static_cast<size_t>(iw) * static_cast<size_t>(ih));
            for (int y = 0; y < ih; ++y)
                std::copy_n(&bitmap.pixels[static_cast<size_t>(y0 + y) * static_cast<size_t>(w) +
                                           static_cast<size_t>(x0)],
                            iw, &inked[static_cast<size_t>(y) * static_cast<size_t>(iw)]);
            // Headline-sized glyphs would crowd out the rest: a quarter of a page at most.
            const int largest = atlas_.pageSize() / 4;
            if (iw <= largest && ih <= largest) glyph->region = atlas_.Add(iw, ih, inked);
            // An inked glyph without a region must become null, or it would pass for a space and
            // vanish from the line.
            if (!glyph->region)
                glyph.reset();
            else {
                glyph->left = bitmap.left + x0;
                // Adds the blank rows above the ink: with h = 10 and y1 = 7, top moves down by 2.
                glyph->top = bitmap.top + (h - 1 - y1);
            }
        }
    }
    auto placed = glyphs_.emplace(key, std::move(glyph)).first;
    return placed->second ? &*placed->second : nullptr;
}

bool GlyphAtlas::LayOutLine(FontRenderer& fonts, std::string_view line, const TextStyle& style,
                            std::vector<GlyphQuad>& out) {
    out.clear();
    int pen = 0, leftmost = 0;
    char32_t previous = 0;
    for (size_t i = 0; i < line.size();) {
        size_t n = 1;
        const char32_t cp = DecodeUtf8(line, i, n);
        i += n;
        const AtlasGlyph* g = Find(fonts, style, cp);
        if (!g) {
            out.clear();
            return false;
        }
        if (previous != 0) pen += fonts.Kerning(previous, cp, style);
        previous = cp;
        if (g->region) {
            const AtlasRegion& r = *g->region;
            out.push_back({r.page, pen + g->left, g->top, r.width, r.height, r.uvRect()});
            leftmost = std::min(leftmost, pen + g->left);
        }
        pen += g->advance;
    }
    // The shift is known only after the last glyph: if the leftmost starts at -2, the whole line
    // moves right by 2.
    for (GlyphQuad& q : out) q.x -= leftmost;
    return true;
}

}  // namespace tessaro
