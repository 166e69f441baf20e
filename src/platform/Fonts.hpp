#pragma once
// Text to pixels, for the UI's labels. The SDL backend provides SDL_ttf with the DejaVu font;
// headless worlds get a plain block renderer with the same metrics contract.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.hpp"
#include "platform/Texture.hpp"
#include "platform/World.hpp"

namespace tessaro {

struct TextStyle {
    int pixelSize = 24;
    bool bold = false;
};

// One character for the glyph atlas: white on transparent pixels, rows from the bottom up, placed
// relative to the pen on a line's top edge.
struct GlyphBitmap {
    int width = 0, height = 0;  // 0 × 0 for a character that shows nothing (a space)
    std::vector<Color32> pixels;
    int left = 0;     // the bitmap's left edge, pixels right of the pen
    int top = 0;      // its top edge, pixels below the line's top
    int advance = 0;  // how far the pen then moves, pixels
};

class FontRenderer : public EngineService {
  public:
    // The character `codepoint` as RenderText draws it within a line, so that text can be drawn
    // as glyphs from a shared atlas: a line's glyphs at their pens (each pen the previous one plus
    // its advance and the kerning) give the same pixels as RenderText. False when this renderer
    // cannot draw single glyphs; labels then draw RenderText's textures.
    virtual bool RenderGlyph(char32_t /*codepoint*/, const TextStyle& /*style*/, GlyphBitmap& /*out*/) {
        return false;
    }
    // The change of the pen between two characters, pixels (kerning).
    virtual int Kerning(char32_t /*left*/, char32_t /*right*/, const TextStyle& /*style*/) { return 0; }
    // Names the face that draws `style`; renderers that name the same face share their glyphs.
    virtual std::string FaceName(const TextStyle& /*style*/) const { return {}; }

    // White text on transparent pixels; lines break at '\n' and, when wrapWidth > 0, at that width
    // in pixels. An empty text gives a 1 × 1 transparent texture.
    virtual std::shared_ptr<Texture> RenderText(std::string_view utf8, const TextStyle& style,
                                                int wrapWidth) = 0;
    // Size in pixels that RenderText would produce.
    virtual Vec2 MeasureText(std::string_view utf8, const TextStyle& style, int wrapWidth) = 0;
    // False when the renderer cannot draw text at all (its font would not open); the UI then
    // uses the built-in bitmap font.
    virtual bool available() { return true; }
};

}  // namespace tessaro
