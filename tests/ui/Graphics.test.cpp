#include <gtest/gtest.h>

#include <algorithm>

#include "HeadlessWorld.hpp"
#include "platform/DrawList.hpp"
#include "platform/ui/BuiltinFontRenderer.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Label.hpp"
#include "ui/UiBuilders.hpp"

namespace tessaro {
namespace {

using test::HeadlessWorld;
using test::MakeCanvas;
using test::MakeElement;

struct Drawn {
    // In screen pixels with y pointing up, so yMax() is the top edge.
    RectF rect;  // bounds of the vertices
    // The part of the texture shown, as fractions of its size. Being bounds, it does not tell
    // whether the picture is mirrored.
    RectF uv;
    ColorRGBA color;
    const Texture* texture;
};

// Every quad of a draw list with its bounds (quads are four vertices each).
std::vector<Drawn> Quads(const DrawList& list) {
    std::vector<Drawn> out;
    for (const DrawBatch& b : list.batches()) {
        // Steps through whole groups of four; a shorter remainder at the end of a batch is left
        // out.
        for (size_t i = 0; i + 4 <= b.vertices.size(); i += 4) {
            // The bounds start inside out, so the first vertex replaces both ends. This holds for
            // coordinates within plus or minus 1e9.
            Vec2 lo(1e9f), hi(-1e9f), uvLo(1e9f), uvHi(-1e9f);
            for (size_t k = i; k < i + 4; ++k) {
                lo = glm::min(lo, b.vertices[k].position);
                hi = glm::max(hi, b.vertices[k].position);
                uvLo = glm::min(uvLo, b.vertices[k].uv);
                uvHi = glm::max(uvHi, b.vertices[k].uv);
            }
            // Position and texture bounds become origin plus size. The colour is taken from the
            // first vertex and stands for the whole quad.
            out.push_back({{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y},
                           {uvLo.x, uvLo.y, uvHi.x - uvLo.x, uvHi.y - uvLo.y},
                           b.vertices[i].color,
                           b.texture.get()});
        }
    }
    return out;
}

class GraphicsTest : public ::testing::Test {
  protected:
    HeadlessWorld hw{{.screenWidth = 800, .screenHeight = 600}};
    Canvas& canvas = MakeCanvas(hw.world(), {800.f, 600.f});
    // Starts from a fresh list on every call, so quads from an earlier draw never mix with the
    // current ones.
    std::vector<Drawn> Draw() {
        DrawList list;
        canvas.DrawScreen(list);
        return Quads(list);
    }
};

TEST_F(GraphicsTest, FilledImageShowsItsShareOfRectangleAndSprite) {
    SceneObject& bar = MakeElement(hw.world(), "bar", canvas.transform(), {0.f, 0.f}, {400.f, 20.f});
    Image& image = bar.AddComponent<Image>();
    image.sprite = Sprite::Create(Texture::Create(100, 10), {0, 0, 100, 10}, {0.5f, 0.5f});
    image.type = ImageType::Filled;
    struct Case {
        float amount;
        FillOrigin origin;
        float x, width, u, uWidth;
    };
    // The bar covers x 200 to 600. A fill of 0.35 shows 0.35 * 400 = 140 pixels; from the end it
    // starts at 600 - 140 = 460 and at texture position 1 - 0.35 = 0.65. The picture is cut rather
    // than squeezed, since the texture share equals the fill.
    const Case cases[] = {
        {0.35f, FillOrigin::Start, 200.f, 140.f, 0.f, 0.35f},
        {0.35f, FillOrigin::End, 460.f, 140.f, 0.65f, 0.35f},
        {1.7f, FillOrigin::Start, 200.f, 400.f, 0.f, 1.f},  // clamped to a full bar
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        image.fillAmount = c.amount;
        image.fillOrigin = c.origin;
        std::vector<Drawn> q = Draw();
        ASSERT_EQ(q.size(), 1u);
        EXPECT_NEAR(q[0].rect.x, c.x, 1e-3f);
        EXPECT_NEAR(q[0].rect.width, c.width, 1e-3f);
        EXPECT_NEAR(q[0].uv.x, c.u, 1e-5f);
        EXPECT_NEAR(q[0].uv.width, c.uWidth, 1e-5f);
    }
    image.fillAmount = 0.f;
    // An empty bar adds no quad at all, not one of zero width. Amounts below zero count as empty.
    EXPECT_TRUE(Draw().empty());
    image.fillAmount = -3.f;
    EXPECT_TRUE(Draw().empty());
}

// A covering image fills its whole rectangle and shows the centred part of the sprite with the
// rectangle's proportions: wide pictures lose their sides, tall ones their top and bottom.
TEST_F(GraphicsTest, ACoveringImageCropsToTheRectanglesProportionsAndNeverStretches) {
    SceneObject& back = MakeElement(hw.world(), "back", canvas.transform(), {0.f, 0.f}, {400.f, 200.f});
    Image& image = back.AddComponent<Image>();
    image.coverAspect = true;
    struct Case {
        int w, h;
        RectF uv;
    };
    // The share kept on the cropped axis is the ratio of the two proportions, and the rest is
    // split evenly. A 4:1 picture in a 2:1 rectangle keeps 2 / 4 = 0.5 of its width and starts at
    // (1 - 0.5) / 2 = 0.25.
    const Case cases[] = {
        {400, 100, {0.25f, 0.f, 0.5f, 1.f}},  // 4:1 into 2:1: half the width
        {100, 100, {0.f, 0.25f, 1.f, 0.5f}},  // 1:1 into 2:1: half the height
        {200, 100, {0.f, 0.f, 1.f, 1.f}},     // same shape: all of it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        image.sprite =
            Sprite::Create(Texture::Create(c.w, c.h), {0, 0, float(c.w), float(c.h)}, {0.5f, 0.5f});
        std::vector<Drawn> q = Draw();
        ASSERT_EQ(q.size(), 1u);
        EXPECT_NEAR(q[0].rect.width, 400.f, 1e-3f) << "the whole rectangle";
        EXPECT_NEAR(q[0].rect.height, 200.f, 1e-3f);
        EXPECT_NEAR(q[0].uv.x, c.uv.x, 1e-5f);
        EXPECT_NEAR(q[0].uv.y, c.uv.y, 1e-5f);
        EXPECT_NEAR(q[0].uv.width, c.uv.width, 1e-5f);
        EXPECT_NEAR(q[0].uv.height, c.uv.height, 1e-5f);
        // What is shown has the picture's own proportions on the screen.
        EXPECT_NEAR(q[0].uv.width * float(c.w) / (q[0].uv.height * float(c.h)), 2.f, 1e-4f);
    }
}

TEST_F(GraphicsTest, NativeSizeIsTheSpritesPixelSize) {
    SceneObject& pic = MakeElement(hw.world(), "pic", canvas.transform(), {0.f, 0.f}, {10.f, 10.f});
    Image& image = pic.AddComponent<Image>();
    image.sprite = Sprite::Create(Texture::Create(256, 128), {0, 0, 256, 128}, {0.5f, 0.5f});
    image.SetNativeSize();
    // With both anchors at one point, sizeDelta is the element's full size, so it can be compared
    // with the sprite's pixels directly.
    EXPECT_EQ(test::Get<RectTransform>(pic).sizeDelta, Vec2(256.f, 128.f));
}

TEST_F(GraphicsTest, LabelLinesAreAlignedAndStayInsideTheirRectangle) {
    // 200 × 40 units centred: x 300..500, y 280..320. Font 10: 6 px per character, 10 px lines.
    SceneObject& o = MakeElement(hw.world(), "text", canvas.transform(), {0.f, 0.f}, {200.f, 40.f});
    Label& label = o.AddComponent<Label>();
    label.fontSize = 10;
    label.color = ColorRGBA::Red();
    label.text = "ab\nabcd";
    struct Case {
        TextAnchor anchor;
        float firstX, secondX, firstTop;
    };
    const Case cases[] = {
        {TextAnchor::UpperLeft, 300.f, 300.f, 320.f},
        {TextAnchor::MiddleCenter, 394.f, 388.f, 310.f},
        {TextAnchor::LowerRight, 488.f, 476.f, 300.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        label.alignment = c.anchor;
        // A glyph quad each, with the ink only: an 'a' inks its cell's left column, and a 'b'
        // starts two pixels below the line's top at this size.
        std::vector<Drawn> q = Draw();
        ASSERT_EQ(q.size(), 6u);
        EXPECT_FLOAT_EQ(q[0].rect.x, c.firstX);
        EXPECT_FLOAT_EQ(q[2].rect.x, c.secondX);
        EXPECT_FLOAT_EQ(q[1].rect.yMax(), c.firstTop - 2.f);
        EXPECT_FLOAT_EQ(q[3].rect.yMax(), c.firstTop - 12.f);
        EXPECT_EQ(q[0].color, ColorRGBA::Red());
    }

    // A text far longer than the label wraps and is cut: nothing leaves the rectangle.
    label.text = std::string(500, 'x') + " the end";
    for (const Drawn& d : Draw()) {
        EXPECT_GE(d.rect.x, 300.f);
        EXPECT_LE(d.rect.xMax(), 500.f);
        EXPECT_GE(d.rect.y, 280.f);
        EXPECT_LE(d.rect.yMax(), 320.f);
    }
    EXPECT_TRUE(label.layout().truncated);
    EXPECT_EQ(label.layout().lines.size(), 4u);

    // Allowed to overflow its rectangle, it still wraps and cuts at the 800 × 600 screen.
    label.horizontalOverflow = HorizontalWrapMode::Overflow;
    label.verticalOverflow = VerticalWrapMode::Overflow;
    label.text = std::string(20000, 'x');
    Draw();
    EXPECT_LE(label.layout().width, 800.f);
    EXPECT_LE(label.layout().height(), 600.f);
    EXPECT_TRUE(label.layout().truncated);
}

TEST_F(GraphicsTest, LabelsFallBackToTheBuiltInFontOnce) {
    SceneObject& o = MakeElement(hw.world(), "text", canvas.transform(), {0.f, 0.f}, {200.f, 40.f});
    o.AddComponent<Label>().text = "Hi";
    Draw();
    Draw();
    // Two draws must leave exactly one message: none would hide the fallback, and one per draw
    // would flood the log.
    auto mentions = std::count_if(hw.logEntries().begin(), hw.logEntries().end(), [](const LogEntry& e) {
        return e.text.find("built-in bitmap font") != std::string::npos;
    });
    EXPECT_EQ(mentions, 1);
}

// What a TrueType renderer gives when its font file could not be opened: nothing.
class FontlessRenderer : public FontRenderer {
  public:
    std::shared_ptr<Texture> RenderText(std::string_view, const TextStyle&, int) override {
        return Texture::Create(1, 1);
    }
    Vec2 MeasureText(std::string_view, const TextStyle&, int) override { return {1.f, 1.f}; }
    // This answer is what should turn labels away from the renderer. The other methods still
    // return valid 1 x 1 results, so nothing else signals a failure.
    bool available() override { return false; }
};

TEST_F(GraphicsTest, ARendererWithoutItsFontGivesWayToTheBuiltInFont) {
    hw.world().AddService(std::make_unique<FontlessRenderer>());
    SceneObject& o = MakeElement(hw.world(), "text", canvas.transform(), {0.f, 0.f}, {200.f, 40.f});
    Label& label = o.AddComponent<Label>();
    label.text = "Hi";
    label.fontSize = 10;
    std::vector<Drawn> q = Draw();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].rect.x, 300.f);  // two built-in characters, 6 pixels apart
    EXPECT_GE(q[1].rect.x, 306.f);
    EXPECT_LE(q[1].rect.xMax(), 312.f);
    EXPECT_TRUE(hw.LogContains(LogLevel::Warning,
                               "The font renderer cannot draw text: labels use the built-in bitmap font"));
}

TEST(BuiltinFont, DrawsInkWithinExactMetrics) {
    BuiltinFontRenderer fonts;
    TextStyle style{20, false};
    EXPECT_EQ(fonts.MeasureText("abc", style, 0), Vec2(36.f, 20.f));
    // On one line the seven characters would need 84 pixels. Within 40 they break at the space
    // into two lines of 36 pixels, 40 high together.
    EXPECT_EQ(fonts.MeasureText("abc def", style, 40), Vec2(36.f, 40.f));
    auto tex = fonts.RenderText("I", style, 0);
    ASSERT_EQ(tex->width(), 12);
    ASSERT_EQ(tex->height(), 20);
    // The I's stem is in the middle column; the top and bottom rows of the cell stay clear.
    int inkMiddle = 0, inkEdgeRows = 0;
    for (int y = 0; y < 20; ++y) {
        if (tex->GetPixel32(5, y).a > 0) ++inkMiddle;
        // Rows 0, 1, 18 and 19 must be clear across the full width, which leaves 16 rows for the
        // stem.
        if (y < 2 || y >= 18)
            for (int x = 0; x < 12; ++x) inkEdgeRows += tex->GetPixel32(x, y).a > 0;
    }
    EXPECT_GT(inkMiddle, 10);
    EXPECT_EQ(inkEdgeRows, 0);
    // Empty text still gives a texture one pixel wide, not one of zero width.
    EXPECT_EQ(fonts.RenderText("", style, 0)->width(), 1);
}

}  // namespace
}  // namespace tessaro
