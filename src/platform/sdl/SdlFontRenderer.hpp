#pragma once
// The FontRenderer of the SDL backend: SDL_ttf with the DejaVu Sans faces (regular and bold).
//
// Layout is done here rather than by SDL_ttf's own wrapping, so that MeasureText and RenderText
// agree exactly: lines break at '\n' and, with a wrap width, between words (a word wider than the
// width is broken between characters). Lines are left-aligned, one line skip apart.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Fonts.hpp"

struct _TTF_Font;  // SDL_ttf's TTF_Font

namespace tessaro {
class Log;
}

namespace tessaro::sdl {

class SdlFontRenderer : public FontRenderer {
  public:
    static constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    // Starts SDL_ttf (counted: it stops when the last user quits it). `log` (optional) hears
    // about fonts that cannot be opened, once per face.
    explicit SdlFontRenderer(Log* log = nullptr, std::string regularPath = kRegularFont,
                             std::string boldPath = kBoldFont);
    ~SdlFontRenderer() override;
    SdlFontRenderer(const SdlFontRenderer&) = delete;
    SdlFontRenderer& operator=(const SdlFontRenderer&) = delete;

    std::shared_ptr<Texture> RenderText(std::string_view utf8, const TextStyle& style,
                                        int wrapWidth) override;
    Vec2 MeasureText(std::string_view utf8, const TextStyle& style, int wrapWidth) override;
    // The glyph as SDL_ttf draws it alone (its cell, a line tall), placed where it lies within a
    // line; pens move by the glyph's hinted advance and the face's kerning.
    bool RenderGlyph(char32_t codepoint, const TextStyle& style, GlyphBitmap& out) override;
    int Kerning(char32_t left, char32_t right, const TextStyle& style) override;
    std::string FaceName(const TextStyle& style) const override;

    // The lines the text is laid out in (exposed for tests).
    std::vector<std::string> LayOut(std::string_view utf8, const TextStyle& style, int wrapWidth);
    // SDL_ttf started and the regular face opens.
    bool available() override;

  private:
    using Font = _TTF_Font;
    struct CloseFont {
        void operator()(Font* font) const;
    };
    Font* FontFor(const TextStyle& style);
    int LineWidth(Font* font, const std::string& line) const;
    void WrapParagraph(Font* font, std::string_view paragraph, int wrapWidth,
                       std::vector<std::string>& out) const;

    Log* log_;
    std::string regularPath_;
    std::string boldPath_;
    bool ttfStarted_ = false;
    std::map<std::pair<int, bool>, std::unique_ptr<Font, CloseFont>> fonts_;
    bool reported_[2] = {false, false};  // regular, bold
};

}  // namespace tessaro::sdl
