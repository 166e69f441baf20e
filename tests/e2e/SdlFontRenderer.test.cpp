// Text through SDL_ttf with the DejaVu faces.
#include "platform/sdl/SdlFontRenderer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "GlyphCompose.hpp"
#include "platform/Log.hpp"
#include "platform/TextureAtlas.hpp"
#include "platform/ui/GlyphAtlas.hpp"

using namespace tessaro;
using tessaro::sdl::SdlFontRenderer;

namespace {

// Whether the bytes are whole UTF-8 sequences (a line break never splits a character).
bool WholeUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length; 0 marks a byte that cannot start a character. For "ü"
        // (C3 BC), 0xC3 >> 5 is 6, so n is 2; a line starting at the stray BC matches no pattern
        // and fails.
        size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        // Checked before the loop below, which would otherwise index past the end when a sequence
        // is cut short.
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
        i += n;
    }
    return true;
}

// Counts only pixels more than half opaque, so faint antialiased edges do not widen a row. Row 0
// is the bottom one.
int InkInRow(const Texture& t, int y) {
    int ink = 0;
    for (int x = 0; x < t.width(); ++x) ink += t.GetPixel32(x, y).a > 128 ? 1 : 0;
    return ink;
}

class FontTest : public ::testing::Test {
  protected:
    FontTest() : fonts_(&log_) {
        log_.SetConsoleEnabled(false);
        log_.SetCapturing(true);
    }
    // Declared before fonts_, whose constructor takes its address: members are built in this order
    // and destroyed in reverse.
    Log log_;
    SdlFontRenderer fonts_;
};

}  // namespace

TEST_F(FontTest, RendersWhiteTextUprightAtTheMeasuredSize) {
    const TextStyle style{.pixelSize = 32};
    EXPECT_TRUE(fonts_.available());
    auto tex = fonts_.RenderText("T", style, 0);
    Vec2 size = fonts_.MeasureText("T", style, 0);
    // Asserted rather than expected, as the pixel reads below rely on these dimensions.
    ASSERT_EQ(tex->width(), static_cast<int>(size.x));
    ASSERT_EQ(tex->height(), static_cast<int>(size.y));
    EXPECT_GT(tex->height(), 20);

    // The bar of the T is its widest row and lies in the upper half (rows run bottom-up).
    int widestRow = 0;
    // The strict comparison keeps the lowest of equally wide rows, so even the bar's lower edge
    // has to lie above the middle.
    for (int y = 0; y < tex->height(); ++y)
        if (InkInRow(*tex, y) > InkInRow(*tex, widestRow)) widestRow = y;
    EXPECT_GT(widestRow, tex->height() / 2);
    Color32 ink = tex->GetPixel32(tex->width() / 2, widestRow);
    EXPECT_EQ(ink, (Color32{255, 255, 255, 255}));
    // The bottom-left corner lies beside the stem of the T, where nothing is drawn.
    EXPECT_EQ(tex->GetPixel32(0, 0).a, 0);

    // Bold is heavier; empty text is a single clear pixel.
    EXPECT_GT(fonts_.MeasureText("Wide words", {.pixelSize = 32, .bold = true}, 0).x,
              fonts_.MeasureText("Wide words", style, 0).x);
    auto empty = fonts_.RenderText("", style, 0);
    EXPECT_EQ(empty->width(), 1);
    EXPECT_EQ(empty->height(), 1);
    EXPECT_EQ(empty->GetPixel32(0, 0).a, 0);
}

TEST_F(FontTest, LinesBreakAtNewlinesAndWithinTheWrapWidth) {
    const TextStyle style{.pixelSize = 20};
    Vec2 one = fonts_.MeasureText("Line", style, 0);
    Vec2 three = fonts_.MeasureText("Line\n\nLine", style, 0);
    EXPECT_EQ(three.x, one.x);
    // The empty middle line must take up height too: were it dropped, two lines would come to
    // about 2 × one.y and fail.
    EXPECT_GT(three.y, 2.5f * one.y);
    EXPECT_EQ(fonts_.LayOut("a\r\nb", style, 0), (std::vector<std::string>{"a", "b"}));

    // Mixes characters of two bytes (ö, ß, ü, é) and three (€), so a break at a wrong byte would
    // show.
    const std::string text = "Größere Stücke passen über die Kante, né? Überall €-Zeichen";
    const int wrap = 140;
    auto lines = fonts_.LayOut(text, style, wrap);
    EXPECT_GT(lines.size(), 2u);
    std::string joined;
    for (const std::string& line : lines) {
        // Measured with wrap 0, so that a line that is too wide is not wrapped again and its
        // excess hidden.
        EXPECT_LE(fonts_.MeasureText(line, style, 0).x, static_cast<float>(wrap)) << line;
        EXPECT_TRUE(WholeUtf8(line)) << line;
        // A break swallows the space it falls on, so one is put back. A word split in the middle
        // would gain a space and fail the comparison below.
        joined += (joined.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(joined, text);
    auto tex = fonts_.RenderText(text, style, wrap);
    EXPECT_LE(tex->width(), wrap);
    EXPECT_EQ(static_cast<float>(tex->height()), fonts_.MeasureText(text, style, wrap).y);

    // A word wider than the line is broken between characters.
    auto broken = fonts_.LayOut("ÜÜÜÜÜÜÜÜÜÜÜÜÜÜÜÜÜÜ", style, 50);
    EXPECT_GT(broken.size(), 2u);
    for (const std::string& line : broken) {
        // An empty line would pass both checks below, so it is ruled out by itself.
        EXPECT_FALSE(line.empty());
        EXPECT_TRUE(WholeUtf8(line));
        EXPECT_LE(fonts_.MeasureText(line, style, 0).x, 50.f);
    }
}

TEST(SdlFonts, AMissingFontIsReportedOnceAndGivesAnEmptyPicture) {
    Log log;
    log.SetConsoleEnabled(false);
    log.SetCapturing(true);
    SdlFontRenderer fonts(&log, "/nonexistent/Regular.ttf", "/nonexistent/Bold.ttf");
    EXPECT_FALSE(fonts.available());
    auto tex = fonts.RenderText("Hello", {}, 0);
    fonts.RenderText("Hello again", {}, 0);
    EXPECT_EQ(tex->width(), 1);
    EXPECT_EQ(tex->height(), 1);
    auto errors = std::count_if(log.captured().begin(), log.captured().end(),
                                [](const LogEntry& e) { return e.level == LogLevel::Error; });
    // Two renders have failed by now, yet the captured log holds a single error.
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Could not open the font /nonexistent/Regular.ttf"));
}

namespace {

// The line drawn as glyphs from an atlas (alpha composited, as the renderer blends them) into an
// image the size of RenderText's texture.
std::vector<float> ComposeGlyphs(SdlFontRenderer& fonts, GlyphAtlas& glyphs, const std::string& line,
                                 const TextStyle& style, int width, int height) {
    std::vector<GlyphQuad> quads;
    // A failed expectation does not stop the helper: whatever quads were laid out are still
    // composed and compared.
    EXPECT_TRUE(glyphs.LayOutLine(fonts, line, style, quads)) << line;
    return test::ComposeGlyphQuads(quads, width, height);
}

}  // namespace

TEST_F(FontTest, GlyphsFromTheAtlasDrawTheLineAsRenderTextDoes) {
    // One atlas serves every size and weight below, so a glyph cached for one style must not be
    // used for another.
    TextureAtlas atlas(512);
    GlyphAtlas glyphs(atlas);
    const std::string lines[] = {"Hello, World", "AVATAR Wa To yj fi", "12:07 35 x 35", "Pièces: 1225 ½ €…",
                                 "Tidy up the tray"};
    for (int size : {14, 21, 32}) {
        for (bool bold : {false, true}) {
            const TextStyle style{.pixelSize = size, .bold = bold};
            for (const std::string& line : lines) {
                auto tex = fonts_.RenderText(line, style, 0);
                const int w = tex->width(), h = tex->height();
                std::vector<float> composed = ComposeGlyphs(fonts_, glyphs, line, style, w, h);
                float worst = 0.f;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        // Texture rows run bottom-up and the composed image top-down: y = 0 is
                        // compared with texture row h - 1.
                        const float want = tex->GetPixel32(x, h - 1 - y).a / 255.f;
                        const float got = composed[static_cast<size_t>(y) * static_cast<size_t>(w) +
                                                   static_cast<size_t>(x)];
                        worst = std::max(worst, std::fabs(want - got));
                    }
                // One alpha step is 1/255, about 0.004, so a pixel may be off by two steps
                // (0.0078) but not three (0.0118).
                EXPECT_LT(worst, 0.01f) << line << " at " << size << (bold ? " bold" : "");
            }
        }
    }
}
