#pragma once
// A bitmap font built into the program: 5 × 7 glyphs for printable ASCII (others show as a box,
// "…" as three dots), scaled to the asked pixel size. It serves headless worlds and tests (its
// metrics are exact: every character advances pixelSize × 0.6 rounded up, lines are pixelSize
// tall) and is the fallback when the TrueType font cannot be loaded.
#include "platform/Fonts.hpp"

namespace tessaro {

class BuiltinFontRenderer : public FontRenderer {
  public:
    static int Advance(const TextStyle& style);
    static int LineHeight(const TextStyle& style);

    std::shared_ptr<Texture> RenderText(std::string_view utf8, const TextStyle& style,
                                        int wrapWidth) override;
    Vec2 MeasureText(std::string_view utf8, const TextStyle& style, int wrapWidth) override;
    // A character's cell: Advance wide, LineHeight tall.
    bool RenderGlyph(char32_t codepoint, const TextStyle& style, GlyphBitmap& out) override;
    std::string FaceName(const TextStyle&) const override { return "builtin"; }
};

}  // namespace tessaro
