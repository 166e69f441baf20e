// The knob template has the shape of a jigsaw knob: a round head on a narrower neck, soft edges.
#include "generation/KnobTemplate.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace tessaro {
namespace {

// Covered width of one row, in pixels (alpha summed).
float RowWidth(const Texture& t, int row) {
    float sum = 0.f;
    for (int x = 0; x < t.width(); ++x) sum += static_cast<float>(t.GetPixel32(x, row).a) / 255.f;
    return sum;
}

TEST(KnobTemplate, IsARoundHeadOnANeckWithSoftEdges) {
    auto t = MakeKnobTemplate();
    ASSERT_EQ(t->width(), kKnobTemplateWidth);
    ASSERT_EQ(t->height(), kKnobTemplateHeight);
    const int w = t->width(), h = t->height();

    int soft = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Color32 c = t->GetPixel32(x, y);
            EXPECT_EQ(c.r, 255);
            soft += c.a > 0 && c.a < 255;
            ASSERT_EQ(c.a, t->GetPixel32(w - 1 - x, y).a) << "mirror-symmetric at " << x << "," << y;
        }
    EXPECT_GT(soft, 40) << "antialiased outline";

    // The base row joins the piece in the middle only; the corners are free.
    EXPECT_EQ(t->GetPixel32(w / 2, 0).a, 255);
    EXPECT_EQ(t->GetPixel32(0, 0).a, 0);
    EXPECT_EQ(t->GetPixel32(w - 1, 0).a, 0);
    // The head reaches the top without leaving the template.
    EXPECT_GT(RowWidth(*t, h - 2), 0.f);
    EXPECT_LT(RowWidth(*t, h - 1), 0.25f * static_cast<float>(w));

    // From the base up, the outline narrows to a neck, then widens into a head clearly wider than
    // the neck, then closes.
    int widest = 0;
    float widestWidth = 0.f;
    for (int y = 0; y < h; ++y)
        if (float rowWidth = RowWidth(*t, y); rowWidth > widestWidth) {
            widest = y;
            widestWidth = rowWidth;
        }
    const float baseWidth = RowWidth(*t, 0);
    float neck = baseWidth;
    for (int y = 0; y < widest; ++y) neck = std::min(neck, RowWidth(*t, y));
    EXPECT_LT(neck, baseWidth - 4.f) << "the neck is narrower than where it meets the side";
    EXPECT_GT(widestWidth, 1.6f * neck) << "the head overhangs the neck";
    EXPECT_GT(widest, h / 3);
    EXPECT_LT(widestWidth, static_cast<float>(w) - 2.f) << "room for the soft edge";
}

TEST(KnobTemplate, ScalesToOtherSizes) {
    auto small = MakeKnobTemplate(20, 18);
    auto tiny = MakeKnobTemplate(2, 2);
    EXPECT_EQ(small->width(), 20);
    EXPECT_EQ(small->GetPixel32(10, 0).a, 255);
    EXPECT_EQ(tiny->width(), 8) << "sizes below 8 are raised to 8";
}

}  // namespace
}  // namespace tessaro
