#pragma once
// GlyphAtlas: the characters of the UI's text, each rendered once per face, size and character and
// kept in a TextureAtlas (the UI's by default), so that labels draw as runs of glyph quads from a
// shared page instead of a texture per line: a text that changes every second (a clock) adds no
// texture and, once its characters are there, uploads nothing.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Fonts.hpp"
#include "platform/TextureAtlas.hpp"

namespace tessaro {

struct AtlasGlyph {
    std::optional<AtlasRegion> region;  // none: the character shows nothing (a space)
    int left = 0, top = 0;              // the region's top-left relative to the pen on the line's top
    int advance = 0;
};

// One glyph of a laid-out line: where it goes relative to the line's top-left corner (x right,
// y down, pixels), and where it lies in its page.
struct GlyphQuad {
    std::shared_ptr<Texture> page;
    int x = 0, y = 0, width = 0, height = 0;
    RectF uv;
};

class GlyphAtlas {
  public:
    // Borrows `atlas`, which must outlive this object.
    explicit GlyphAtlas(TextureAtlas& atlas) : atlas_(atlas) {}
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // The glyph, rendered and packed the first time it is asked for. Null when `fonts` cannot draw
    // single glyphs or the glyph's ink is larger than a quarter of a page's side.
    const AtlasGlyph* Find(FontRenderer& fonts, const TextStyle& style, char32_t codepoint);

    // One line (no line breaks) as glyph quads, placed as RenderText places them in its texture:
    // a glyph reaching left of the first pen moves the line right, as the texture would start
    // there. False (and `out` left empty) when a glyph cannot come from the atlas.
    bool LayOutLine(FontRenderer& fonts, std::string_view line, const TextStyle& style,
                    std::vector<GlyphQuad>& out);

    size_t glyphCount() const { return glyphs_.size(); }

    // The glyphs kept in TextureAtlas::Ui().
    static GlyphAtlas& Ui();

  private:
    struct Key {
        int face = 0;
        int pixelSize = 0;
        bool bold = false;
        char32_t codepoint = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<std::uint64_t>()((static_cast<std::uint64_t>(k.face) << 48) ^
                                              (static_cast<std::uint64_t>(k.pixelSize) << 33) ^
                                              (static_cast<std::uint64_t>(k.bold) << 32) ^ k.codepoint);
        }
    };
    int FaceId(const std::string& name);

    TextureAtlas& atlas_;
    std::unordered_map<std::string, int> faces_;
    // A null entry: the renderer could not draw the glyph (it is not asked again).
    std::unordered_map<Key, std::optional<AtlasGlyph>, KeyHash> glyphs_;
};

// Decodes the UTF-8 character starting at `i`; stray bytes read as U+FFFD, one byte each.
char32_t DecodeUtf8(std::string_view text, size_t i, size_t& length);

}  // namespace tessaro
