/*
 * Checks that text assembled from glyph quads on an atlas page matches text rendered whole, and
 * that glyphs already on the page cost no further upload. The first two tests call LayOutLine on
 * an atlas of their own, comparing pixels, glyph counts and page versions. The label tests go
 * through Canvas::DrawScreen instead and look at which texture the batches use, with
 * TextureAtlas::Ui() as the shared atlas. A version has to be read after the glyphs are first laid
 * out or drawn, since adding them changes the page.
 */
#include "platform/ui/GlyphAtlas.hpp"

#include <gtest/gtest.h>

#include <set>

#include "GlyphCompose.hpp"
#include "HeadlessWorld.hpp"
#include "platform/DrawList.hpp"
#include "platform/ui/BuiltinFontRenderer.hpp"
#include "platform/ui/Label.hpp"
#include "ui/UiBuilders.hpp"

namespace tessaro {
namespace {

using test::HeadlessWorld;
using test::MakeCanvas;
using test::MakeElement;

// The alpha of a line drawn from `quads` (top-left origin), as the renderer blends them.
std::vector<int> Compose(const std::vector<GlyphQuad>& quads, int width, int height) {
    const std::vector<float> alpha = test::ComposeGlyphQuads(quads, width, height, [](int x, int y) {
        ADD_FAILURE() << "a glyph outside the line's texture at " << x << ", " << y;
    });
    std::vector<int> out;
    // Rounding undoes the division by 255: a texel of alpha 128 covered by one quad becomes 128 /
    // 255 and comes back as 128, so exact comparison works.
    for (float a : alpha) out.push_back(static_cast<int>(std::lround(a * 255.f)));
    return out;
}

TEST(GlyphAtlas, ALineOfGlyphsIsThePictureRenderTextDraws) {
    BuiltinFontRenderer fonts;
    TextureAtlas atlas(256);
    GlyphAtlas glyphs(atlas);
    for (const TextStyle style : {TextStyle{10, false}, TextStyle{23, true}}) {
        // Leading and double spaces show that gaps keep their width, and the fourth line has
        // characters of two and three bytes.
        for (const std::string line :
             {"0:59", "Hi there", "  two  spaces", "caf\xC3\xA9 \xE2\x80\xA6", "x"}) {
            SCOPED_TRACE(line);
            auto tex = fonts.RenderText(line, style, 0);
            std::vector<GlyphQuad> quads;
            ASSERT_TRUE(glyphs.LayOutLine(fonts, line, style, quads));
            std::vector<int> want;
            // Texture rows are bottom-up, so reading from the highest row down gives the top-left
            // order Compose returns.
            for (int y = tex->height() - 1; y >= 0; --y)
                for (int x = 0; x < tex->width(); ++x) want.push_back(tex->GetPixel32(x, y).a);
            EXPECT_EQ(Compose(quads, tex->width(), tex->height()), want);
        }
    }
}

TEST(GlyphAtlas, EachGlyphIsRenderedOnceAndAHeadlineSizedOneIsRefused) {
    BuiltinFontRenderer fonts;
    TextureAtlas atlas(128);
    GlyphAtlas glyphs(atlas);
    const TextStyle style{20, false};
    std::vector<GlyphQuad> quads;
    ASSERT_TRUE(glyphs.LayOutLine(fonts, "10:00", style, quads));
    EXPECT_EQ(glyphs.glyphCount(), 3u);  // 1, 0, :
    const std::uint64_t version = atlas.pages()[0]->version();
    ASSERT_TRUE(glyphs.LayOutLine(fonts, "01:10", style, quads));
    EXPECT_EQ(glyphs.glyphCount(), 3u);
    EXPECT_EQ(atlas.pages()[0]->version(), version) << "nothing new to upload";
    // The same character at another size or weight is another glyph.
    ASSERT_TRUE(glyphs.LayOutLine(fonts, "1", {21, false}, quads));
    ASSERT_TRUE(glyphs.LayOutLine(fonts, "1", {20, true}, quads));
    // Three glyphs from before, plus the "1" at size 21 and the bold "1" at size 20.
    EXPECT_EQ(glyphs.glyphCount(), 5u);

    // A glyph larger than a quarter of the page's side would crowd it: the line cannot come
    // from the atlas.
    EXPECT_TRUE(glyphs.LayOutLine(fonts, "1", {40, false}, quads));
    // A quarter of the 128-pixel page is 32 pixels. One refused glyph refuses the whole line.
    EXPECT_FALSE(glyphs.LayOutLine(fonts, "a1", {60, false}, quads));
    // The call before left a quad in here, so a refusal must also clear earlier results.
    EXPECT_TRUE(quads.empty());
}

class LabelAtlasTest : public ::testing::Test {
  protected:
    HeadlessWorld hw{{.screenWidth = 800, .screenHeight = 600}};
    Canvas& canvas = MakeCanvas(hw.world(), {800.f, 600.f});
    DrawList Draw() {
        DrawList list;
        canvas.DrawScreen(list);
        return list;
    }
};

TEST_F(LabelAtlasTest, ATickingClockDrawsFromTheAtlasAndUploadsNothingOnceItsDigitsAreThere) {
    SceneObject& o = MakeElement(hw.world(), "clock", canvas.transform(), {0.f, 0.f}, {200.f, 40.f});
    Label& clock = o.AddComponent<Label>();
    clock.fontSize = 30;
    // Warm up: every digit once.
    clock.text = "0123456789:";
    // Drawing is what puts the digits on the page; the list itself is not needed.
    Draw();
    const Texture& first = *TextureAtlas::Ui().pages()[0];
    const std::uint64_t version = first.version();
    for (int s = 0; s < 70; ++s) {
        // Seconds are padded to two digits: 65 gives "1:05". Seventy steps also cross the change
        // of minute.
        clock.text = std::to_string(s / 60) + ":" + (s % 60 < 10 ? "0" : "") + std::to_string(s % 60);
        DrawList list = Draw();
        ASSERT_EQ(list.batches().size(), 1u);
        EXPECT_EQ(list.batches()[0].texture.get(), &first);
        // Two triangles per character, so "0:07" makes 8; a clock text has no spaces, which would
        // leave no ink to draw.
        EXPECT_EQ(list.batches()[0].triangleCount(), 2 * Utf8Length(clock.text));
    }
    EXPECT_EQ(first.version(), version);
}

TEST_F(LabelAtlasTest, TextTooLargeForTheAtlasIsDrawnFromATextureOfItsOwn) {
    SceneObject& o = MakeElement(hw.world(), "huge", canvas.transform(), {0.f, 0.f}, {800.f, 600.f});
    Label& label = o.AddComponent<Label>();
    label.fontSize = 1000;  // glyphs larger than the atlas takes
    label.horizontalOverflow = HorizontalWrapMode::Overflow;
    label.verticalOverflow = VerticalWrapMode::Overflow;
    label.text = "W";
    DrawList list = Draw();
    ASSERT_EQ(list.batches().size(), 1u);
    const Texture& drawn = *list.batches()[0].texture;
    // Compared by address with each page, as the shared atlas may hold more than one.
    for (const auto& page : TextureAtlas::Ui().pages()) EXPECT_NE(&drawn, page.get());
    EXPECT_EQ(drawn.width(), BuiltinFontRenderer::Advance({1000, false}));
}

}  // namespace
}  // namespace tessaro
