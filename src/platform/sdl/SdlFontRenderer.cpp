/*
 * Opens TrueType faces through SDL_ttf, breaks text into lines, and turns lines or single glyphs
 * into RGBA pixels. FontFor supplies the font for a style and keeps it in fonts_, the state the
 * measuring and drawing methods share. Text goes through LayOut, which splits it at newlines and
 * hands each paragraph to WrapParagraph when there is a wrap width; MeasureText sizes the result
 * and RenderText copies the drawn lines into a texture of that size. Glyphs take a separate path,
 * with RenderGlyph giving the cell and advance and Kerning the adjustment between two of them.
 */
#include "platform/sdl/SdlFontRenderer.hpp"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>

#include "platform/Log.hpp"
#include "platform/sdl/SdlHandles.hpp"

namespace tessaro::sdl {

namespace {

// Sizes are clamped to this before they become a cache key, so 600 and 512 share one font.
constexpr int kMaxPixelSize = 512;

// Length in bytes of the UTF-8 sequence that starts at `s[i]` (1 for a stray byte).
size_t CodepointLength(std::string_view s, size_t i) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length: 0xC3 >> 5 is 6, so two bytes.
    size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    // A sequence cut short by the end of the text counts only the bytes left, so callers never
    // step past the end.
    return std::min(n, s.size() - i);
}

}  // namespace

void SdlFontRenderer::CloseFont::operator()(Font* font) const {
    TTF_CloseFont(font);
}

SdlFontRenderer::SdlFontRenderer(Log* log, std::string regularPath, std::string boldPath)
    : log_(log), regularPath_(std::move(regularPath)), boldPath_(std::move(boldPath)) {
    ttfStarted_ = TTF_Init() == 0;
    if (!ttfStarted_ && log_) log_->Error(std::string("Could not start SDL_ttf: ") + TTF_GetError());
}

SdlFontRenderer::~SdlFontRenderer() {
    fonts_.clear();  // fonts close before the library stops
    // SDL_ttf counts its users, so only a TTF_Init that succeeded is paired with a quit.
    if (ttfStarted_) TTF_Quit();
}

// Asking really opens the regular face at the default style's size, and the result stays cached.
bool SdlFontRenderer::available() {
    return FontFor(TextStyle{}) != nullptr;
}

// The returned pointer belongs to fonts_ and, as entries are not removed before the destructor,
// stays valid for the renderer's life. Null means SDL_ttf did not start or the face did not open.
SdlFontRenderer::Font* SdlFontRenderer::FontFor(const TextStyle& style) {
    if (!ttfStarted_) return nullptr;
    int size = std::clamp(style.pixelSize, 1, kMaxPixelSize);
    auto key = std::make_pair(size, style.bold);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second.get();
    const std::string& path = style.bold ? boldPath_ : regularPath_;
    std::unique_ptr<Font, CloseFont> font(TTF_OpenFont(path.c_str(), size));
    // Failures are cached per size and weight but reported per weight, so a second size of a
    // missing face is tried once more, silently.
    if (!font && log_ && !reported_[style.bold ? 1 : 0]) {
        reported_[style.bold ? 1 : 0] = true;
        log_->Error("Could not open the font " + path + ": " + TTF_GetError());
    }
    // A face that failed stays cached as missing, so it is not tried again every frame.
    return fonts_.emplace(key, std::move(font)).first->second.get();
}

// Width in pixels; a line that cannot be measured counts as 0 and so passes for one that fits.
int SdlFontRenderer::LineWidth(TTF_Font* font, const std::string& line) const {
    if (line.empty()) return 0;
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Fills lines greedily, adding words to `current` while they fit. Needs wrapWidth above 0, and
// appends at least one line, so an empty paragraph still takes up a row.
void SdlFontRenderer::WrapParagraph(TTF_Font* font, std::string_view paragraph, int wrapWidth,
                                    std::vector<std::string>& out) const {
    std::string current;
    auto flushOverlong = [&] {
        // A single word wider than the line: break it between characters.
        while (LineWidth(font, current) > wrapWidth) {
            // The first character is taken even if it is too wide by itself, so each pass shortens
            // `current` and the loop ends. With 10-pixel characters and a width of 25, "abcde"
            // becomes "ab", "cd" and "e"; the "e" stays in `current` for the next word to join.
            size_t cut = CodepointLength(current, 0);
            for (size_t next = cut; next < current.size(); next += CodepointLength(current, next)) {
                size_t len = next + CodepointLength(current, next);
                if (LineWidth(font, current.substr(0, len)) > wrapWidth) break;
                cut = len;
            }
            if (cut >= current.size()) break;
            out.push_back(current.substr(0, cut));
            current.erase(0, cut);
        }
    };
    size_t start = 0;
    while (start <= paragraph.size()) {
        size_t space = paragraph.find(' ', start);
        if (space == std::string_view::npos) space = paragraph.size();
        std::string_view word = paragraph.substr(start, space - start);
        // After the last word this is size + 1, which ends the loop.
        start = space + 1;
        if (word.empty()) continue;  // runs of spaces collapse where lines may break
        std::string candidate = current.empty() ? std::string(word) : current + " " + std::string(word);
        if (current.empty() || LineWidth(font, candidate) <= wrapWidth) {
            current = std::move(candidate);
        } else {
            out.push_back(std::move(current));
            current = std::string(word);
        }
        flushOverlong();
    }
    out.push_back(std::move(current));
}

std::vector<std::string> SdlFontRenderer::LayOut(std::string_view utf8, const TextStyle& style,
                                                 int wrapWidth) {
    std::vector<std::string> lines;
    TTF_Font* font = FontFor(style);
    if (!font || utf8.empty()) return lines;
    size_t start = 0;
    // The `<=` keeps the empty line after a final newline: "a\n" gives "a" and "".
    while (start <= utf8.size()) {
        size_t end = utf8.find('\n', start);
        if (end == std::string_view::npos) end = utf8.size();
        std::string_view paragraph = utf8.substr(start, end - start);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
        if (wrapWidth > 0)
            WrapParagraph(font, paragraph, wrapWidth, lines);
        else
            lines.emplace_back(paragraph);
        start = end + 1;
    }
    return lines;
}

Vec2 SdlFontRenderer::MeasureText(std::string_view utf8, const TextStyle& style, int wrapWidth) {
    TTF_Font* font = FontFor(style);
    std::vector<std::string> lines = LayOut(utf8, style, wrapWidth);
    // Nothing to show still measures 1 x 1, so RenderText can create a texture.
    if (!font || lines.empty()) return {1.f, 1.f};
    int width = 0;
    for (const std::string& line : lines) width = std::max(width, LineWidth(font, line));
    // The last line counts its full height, not a skip: three lines with a skip of 20 and a height
    // of 24 take 2 * 20 + 24 = 64.
    int height = static_cast<int>(lines.size() - 1) * TTF_FontLineSkip(font) + TTF_FontHeight(font);
    return {static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1))};
}

std::shared_ptr<Texture> SdlFontRenderer::RenderText(std::string_view utf8, const TextStyle& style,
                                                     int wrapWidth) {
    Vec2 size = MeasureText(utf8, style, wrapWidth);
    auto texture = Texture::Create(static_cast<int>(size.x), static_cast<int>(size.y));
    texture->name = "Text";
    texture->wrapMode = WrapMode::Clamp;
    TTF_Font* font = FontFor(style);
    // The same arguments as MeasureText used give the same lines, so the texture fits them.
    std::vector<std::string> lines = LayOut(utf8, style, wrapWidth);
    if (!font || lines.empty()) return texture;

    const int tw = texture->width();
    const int th = texture->height();
    std::vector<Color32>& pixels = texture->mutableData();
    const SDL_Color white{255, 255, 255, 255};
    for (size_t i = 0; i < lines.size(); ++i) {
        // An empty line has no surface to draw, but its index still moves the next line down.
        if (lines[i].empty()) continue;
        SurfacePtr rendered(TTF_RenderUTF8_Blended(font, lines[i].c_str(), white));
        if (!rendered) continue;
        SurfacePtr rgba(SDL_ConvertSurfaceFormat(rendered.get(), SDL_PIXELFORMAT_RGBA32, 0));
        if (!rgba) continue;
        const int top = static_cast<int>(i) * TTF_FontLineSkip(font);
        // Rows and columns are cut to the texture, since the copy below has no bounds check of its
        // own.
        const int rows = std::min(rgba->h, th - top);
        const int cols = std::min(rgba->w, tw);
        for (int y = 0; y < rows; ++y) {
            const auto* src =
                reinterpret_cast<const Color32*>(static_cast<const std::uint8_t*>(rgba->pixels) +
                                                 static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch));
            // Texture rows run bottom-up.
            size_t dstRow = static_cast<size_t>(th - 1 - (top + y)) * static_cast<size_t>(tw);
            // Copied row by row because a surface's pitch may exceed its width in bytes.
            std::memcpy(&pixels[dstRow], src, static_cast<size_t>(cols) * sizeof(Color32));
        }
    }
    texture->Apply();
    return texture;
}

// The size is not part of the name, and no font is opened to find it.
std::string SdlFontRenderer::FaceName(const TextStyle& style) const {
    return "ttf:" + (style.bold ? boldPath_ : regularPath_);
}

int SdlFontRenderer::Kerning(char32_t left, char32_t right, const TextStyle& style) {
    // Lines follow the pen as SDL_ttf moves it. Shaped by HarfBuzz (the desktop build) they come
    // out at the glyphs' advances alone; without it (the browser build) SDL_ttf adds the face's
    // kerning.
    static const bool shaped = [] {
        int major = 0, minor = 0, patch = 0;
        // SDL_ttf reports version 0.0.0 when built without HarfBuzz.
        TTF_GetHarfBuzzVersion(&major, &minor, &patch);
        return major != 0 || minor != 0 || patch != 0;
    }();
    TTF_Font* font = FontFor(style);
    if (shaped || !font) return 0;
    return TTF_GetFontKerningSizeGlyphs32(font, static_cast<Uint32>(left), static_cast<Uint32>(right));
}

bool SdlFontRenderer::RenderGlyph(char32_t codepoint, const TextStyle& style, GlyphBitmap& out) {
    // Cleared first, so an early failure does not leave the previous glyph in `out`.
    out = {};
    TTF_Font* font = FontFor(style);
    if (!font) return false;
    const auto cp = static_cast<Uint32>(codepoint);
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &advance) != 0) return false;
    out.advance = advance;
    // Spaces carry an advance and no pixels.
    if (codepoint == U' ' || codepoint == 0xA0) return true;
    const SDL_Color white{255, 255, 255, 255};
    SurfacePtr rendered(TTF_RenderGlyph32_Blended(font, cp, white));
    if (!rendered) return true;  // nothing to show
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(rendered.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) return false;
    out.width = rgba->w;
    out.height = rgba->h;
    // The cell starts at the pen, or where the glyph reaches left of it.
    out.left = std::min(0, minx);
    out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    for (int y = 0; y < out.height; ++y) {
        const auto* src =
            reinterpret_cast<const Color32*>(static_cast<const std::uint8_t*>(rgba->pixels) +
                                             static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch));
        // Rows are flipped to bottom-up: in a cell 20 high, surface row 0 lands in row 19.
        std::memcpy(&out.pixels[static_cast<size_t>(out.height - 1 - y) * static_cast<size_t>(out.width)],
                    src, static_cast<size_t>(out.width) * sizeof(Color32));
    }
    return true;
}

}  // namespace tessaro::sdl
