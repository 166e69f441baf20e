// Piece masks: margins, where knobs and sockets land, how they fit, and laying a mask over pixels.
#include "generation/PuzzleElement.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "HeadlessWorld.hpp"
#include "TestImages.hpp"
#include "imaging/TextureUtility.hpp"

namespace tessaro {
namespace {

// A w x h template whose every pixel has its own alpha, (index + 1) / (w h + 1), so any misplaced,
// mirrored or turned copy shows.
struct Template {
    Template(int w, int h) : texture(w, h) {
        for (int i = 0; i < w * h; ++i)
            top.push_back(
                ColorRGBA(1.f, 1.f, 1.f, static_cast<float>(i + 1) / static_cast<float>(w * h + 1)));
        texture.SetPixels(top);
        left = TextureUtility::Rotate90(top, w, h, false);
    }
    PuzzleElement Make(int t, int l, int b, int r, int S) const {
        return PuzzleElement(t, l, b, r, S, texture, top, left);
    }
    float Alpha(int x, int y) const { return top[static_cast<size_t>(y * texture.width() + x)].a; }

    Texture texture;
    std::vector<ColorRGBA> top, left;
};

class PuzzleElementTest : public ::testing::Test {
  protected:
    test::HeadlessWorld hw;  // TextureUtility logs to the world
    Template knob{4, 3};     // w = 4, h = 3
};

TEST_F(PuzzleElementTest, MarginsAndMaskSizeFollowTheKnobs) {
    struct Case {
        int top, left, bottom, right;
        int maskWidth, maskHeight;
        RectF offset;  // left, top, right, bottom margins
    };
    const int S = 10;
    for (const Case& c : {
             Case{0, 0, 0, 0, S, S, {0, 0, 0, 0}},
             Case{0, 0, -1, 1, S + 3, S, {0, 0, 3, 0}},
             Case{1, 1, 1, 1, S + 6, S + 6, {3, 3, 3, 3}},
             Case{-1, -1, -1, -1, S, S, {0, 0, 0, 0}},
             Case{1, -1, 0, 0, S, S + 3, {0, 3, 0, 0}},
         }) {
        SCOPED_TRACE(::testing::Message() << c.top << " " << c.left << " " << c.bottom << " " << c.right);
        PuzzleElement e = knob.Make(c.top, c.left, c.bottom, c.right, S);
        EXPECT_FALSE(e.failed()) << e.failure();
        EXPECT_EQ(e.maskWidth, c.maskWidth);
        EXPECT_EQ(e.maskHeight, c.maskHeight);
        EXPECT_EQ(e.pixelOffset, c.offset);
        EXPECT_EQ(e.mask().size(), static_cast<size_t>(c.maskWidth * c.maskHeight));
        EXPECT_FALSE(e.texture);
    }

    PuzzleElement flat = knob.Make(0, 0, 0, 0, S);
    for (float v : flat.mask()) ASSERT_EQ(v, 1.f);

    PuzzleElement four = knob.Make(1, 1, 1, 1, S);
    for (int x : {0, 1, 2, S + 3, S + 5})
        for (int y : {0, 2, S + 3, S + 5}) EXPECT_EQ(four.MaskAt(x, y), 0.f) << x << "," << y;
}

TEST_F(PuzzleElementTest, KnobsPointOutAndSocketsPointIn) {
    // Corner piece: knob on the right, socket at the bottom. S = 10, w = 4, so half = 3.
    PuzzleElement e = knob.Make(0, 0, -1, 1, 10);
    // The bottom socket carves the unturned template (pointing up) into the lowest three rows.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(e.MaskAt(3 + c, r), 1.f - knob.Alpha(c, r));
    EXPECT_EQ(e.MaskAt(2, 0), 1.f);
    EXPECT_EQ(e.MaskAt(7, 0), 1.f);
    // The right knob lies in the margin, its base (template row 0) against the piece and its tip
    // (template row 2) outermost.
    for (int r = 3; r < 7; ++r) {
        float base = e.MaskAt(10, r), tip = e.MaskAt(12, r);
        bool isBaseRow = false, isTipRow = false;
        for (int x = 0; x < 4; ++x) {
            isBaseRow |= base == knob.Alpha(x, 0);
            isTipRow |= tip == knob.Alpha(x, 2);
        }
        EXPECT_TRUE(isBaseRow && isTipRow) << "row " << r;
    }
    for (int c = 10; c < 13; ++c) {
        EXPECT_EQ(e.MaskAt(c, 2), 0.f);
        EXPECT_EQ(e.MaskAt(c, 7), 0.f);
    }
}

TEST_F(PuzzleElementTest, AKnobAndItsSocketAddUpToFullCoverage) {
    const int S = 10, h = 3, half = 3, w = 4;
    // The knob side of one piece and the socket side of its neighbour, with the neighbour's other
    // margins varied so that the columns or rows of the shared side shift.
    struct Pair {
        const char* name;
        PuzzleElement knobPiece, socketPiece;
        // The knob's rectangle in knobPiece and the same place in socketPiece.
        int kx, ky, sx, sy, width, height;
    };
    std::vector<Pair> pairs;
    {
        PuzzleElement a = knob.Make(0, 1, 1, 0, S);   // bottom knob; left knob shifts its columns
        PuzzleElement b = knob.Make(-1, 0, 0, 1, S);  // top socket
        pairs.push_back({"bottom knob / top socket", a, b, h + half, 0, half, b.maskHeight - h, w, h});
    }
    {
        PuzzleElement a = knob.Make(1, 0, 0, 1, S);   // right knob; top knob shifts its rows
        PuzzleElement b = knob.Make(0, -1, 1, 0, S);  // left socket; bottom knob shifts its rows
        pairs.push_back({"right knob / left socket", a, b, S, half, 0, h + half, h, w});
    }
    {
        PuzzleElement a = knob.Make(1, 0, 0, 0, S);   // top knob
        PuzzleElement b = knob.Make(0, 0, -1, 0, S);  // bottom socket
        pairs.push_back({"top knob / bottom socket", a, b, half, S, half, 0, w, h});
    }
    {
        PuzzleElement a = knob.Make(0, 1, 0, 0, S);   // left knob
        PuzzleElement b = knob.Make(0, 0, 0, -1, S);  // right socket
        pairs.push_back({"left knob / right socket", a, b, 0, half, S - h, half, h, w});
    }
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.name);
        float knobTotal = 0.f;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                float k = p.knobPiece.MaskAt(p.kx + x, p.ky + y);
                EXPECT_NEAR(k + p.socketPiece.MaskAt(p.sx + x, p.sy + y), 1.f, 1e-6f) << x << "," << y;
                knobTotal += k;
            }
        EXPECT_GT(knobTotal, 0.5f) << "the rectangle compared is the knob's";
    }
}

TEST_F(PuzzleElementTest, TuckedSocketsLeaveNoTranslucentUnitOnTheCut) {
    // Laid together, one of the two pieces must be opaque wherever either shows anything, so
    // nothing behind them shows through along the cut; both outlines stay soft.
    Template soft(6, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            // A blob with a soft rim: opaque inside, half at the rim, clear outside.
            const int d = std::abs(2 * x - 5) + std::abs(2 * y - 4);
            soft.top[static_cast<size_t>(y * 6 + x)].a = d <= 3 ? 1.f : d <= 5 ? 0.5f : 0.f;
        }
    soft.texture.SetPixels(soft.top);
    soft.left = TextureUtility::Rotate90(soft.top, 6, 5, false);
    const int S = 14, h = 5, half = 4;
    PuzzleElement upper = soft.Make(0, 0, 1, 0, S);   // bottom knob
    PuzzleElement lower = soft.Make(-1, 0, 0, 0, S);  // top socket
    const std::vector<float> before = lower.mask();
    const std::vector<float> knobBefore = upper.mask();
    lower.TuckSocketEdges();
    upper.TuckSocketEdges();
    EXPECT_EQ(upper.mask(), knobBefore) << "a piece without sockets is left as it is";
    int softUnits = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 6; ++x) {
            float k = upper.MaskAt(half + x, y);
            float s = lower.MaskAt(half + x, S - h + y);
            EXPECT_TRUE(k == 1.f || s == 1.f) << x << "," << y << ": knob " << k << ", socket " << s;
            softUnits += s > 0.f && s < 1.f;
        }
    EXPECT_GT(softUnits, 0) << "the socket keeps a soft edge";
    // Outside the socket nothing changed.
    for (int y = 0; y < S - h; ++y)
        for (int x = 0; x < S; ++x) EXPECT_EQ(lower.MaskAt(x, y), before[static_cast<size_t>(y * S + x)]);
}

TEST_F(PuzzleElementTest, OverlappingSocketsMultiply) {
    Template tall(4, 5);  // h = 5 of S = 8: the top and left sockets overlap near the corner
    const int S = 8;
    PuzzleElement both = tall.Make(-1, -1, 0, 0, S);
    PuzzleElement topOnly = tall.Make(-1, 0, 0, 0, S);
    PuzzleElement leftOnly = tall.Make(0, -1, 0, 0, S);
    int overlapping = 0;
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            float t = topOnly.MaskAt(x, y), l = leftOnly.MaskAt(x, y);
            EXPECT_FLOAT_EQ(both.MaskAt(x, y), t * l) << x << "," << y;
            overlapping += (t < 1.f && l < 1.f);
        }
    EXPECT_GT(overlapping, 0);
}

TEST_F(PuzzleElementTest, AnOddSpareUnitGoesToTheFarSide) {
    // S - w = 7: half = 3, so the top knob covers columns 3..6 with 3 free columns before it and 4 after.
    PuzzleElement e = knob.Make(1, 0, 0, 0, 11);
    const int row = e.maskHeight - 1;
    for (int c = 0; c < 11; ++c) {
        bool inKnob = c >= 3 && c <= 6;
        EXPECT_EQ(e.MaskAt(c, row) > 0.f, inKnob) << "column " << c;
    }
}

TEST_F(PuzzleElementTest, FillMaskWritesCarvesAndTurns) {
    const int W = 6;
    std::vector<float> mask(static_cast<size_t>(W * 5), 1.f);
    // Stepping backwards lays the template turned half a turn: (c, r) takes (w-1-c, h-1-r).
    ASSERT_TRUE(PuzzleElement::FillMask(1, 1, 5, 4, W, mask, knob.top, -1, 0));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(mask[static_cast<size_t>((1 + r) * W + 1 + c)], knob.Alpha(3 - c, 2 - r));
    EXPECT_EQ(mask[0], 1.f);

    std::vector<float> carved(static_cast<size_t>(W * 5), 0.5f);
    ASSERT_TRUE(PuzzleElement::FillMask(2, 0, 6, 3, W, carved, knob.top, 1, -1));
    EXPECT_FLOAT_EQ(carved[2], 0.5f * (1.f - knob.Alpha(0, 0)));
    EXPECT_FLOAT_EQ(carved[static_cast<size_t>(2 * W + 5)], 0.5f * (1.f - knob.Alpha(3, 2)));

    // Rectangles that leave the mask, or need more template than there is, change nothing.
    struct Bad {
        int x, y, endX, endY;
    };
    for (const Bad& b : {Bad{-1, 0, 3, 3}, Bad{3, 0, 7, 3}, Bad{0, 3, 4, 6}, Bad{0, 0, 5, 3}}) {
        std::vector<float> untouched(static_cast<size_t>(W * 5), 0.25f);
        EXPECT_FALSE(PuzzleElement::FillMask(b.x, b.y, b.endX, b.endY, W, untouched, knob.top))
            << b.x << "," << b.y << " " << b.endX << "," << b.endY;
        for (float v : untouched) ASSERT_EQ(v, 0.25f);
    }
}

TEST_F(PuzzleElementTest, ASocketDeeperThanThePieceFails) {
    Template tall(2, 6);  // 6 high, on a cell of 4
    struct Case {
        int top, left, bottom, right;
        bool fails;
    };
    for (const Case& c : {Case{-1, 0, 0, 0, true}, Case{0, 0, 0, -1, true}, Case{1, 1, 1, 1, false},
                          Case{-1, 0, 1, 0, false}}) {
        PuzzleElement e = tall.Make(c.top, c.left, c.bottom, c.right, 4);
        EXPECT_EQ(e.failed(), c.fails) << c.top << " " << c.left << " " << c.bottom << " " << c.right;
        if (c.fails) {
            EXPECT_NE(e.failure().find("does not fit"), std::string::npos) << e.failure();
        }
    }
}

TEST_F(PuzzleElementTest, ApplyMaskScalesTheMaskByNearestNeighbour) {
    PuzzleElement e = knob.Make(0, 0, -1, 1, 10);  // 13 x 10 mask with fractional values
    ASSERT_EQ(e.maskWidth, 13);

    // Exactly the mask's size: each value once. Colours stay.
    std::vector<ColorRGBA> source(13 * 10, ColorRGBA(0.2f, 0.4f, 0.6f, 0.8f));
    Texture same(13, 10);
    auto before = same.version();
    e.ApplyMask(source, same);
    EXPECT_GT(same.version(), before);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 13; ++x) {
            Color32 got = same.GetPixel32(x, y);
            EXPECT_EQ(got, ColorRGBA(0.2f, 0.4f, 0.6f, 0.8f * e.MaskAt(x, y)).ToColor32()) << x << "," << y;
        }

    // Twice as large: every value fills a 2 x 2 block.
    std::vector<ColorRGBA> opaque(26 * 20, ColorRGBA(1.f, 1.f, 1.f, 1.f));
    Texture twice(26, 20);
    e.ApplyMask(opaque, twice);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 26; ++x)
            EXPECT_EQ(twice.GetPixel32(x, y).a, ColorRGBA(1, 1, 1, e.MaskAt(x / 2, y / 2)).ToColor32().a);

    // A source of the wrong size is left alone.
    Texture wrong(5, 5);
    e.ApplyMask(source, wrong);
    EXPECT_EQ(wrong.GetPixel32(0, 0), Color32{});
}

TEST_F(PuzzleElementTest, TheBlockFormMatchesTheFloatForm) {
    PuzzleElement e = knob.Make(-1, 1, 1, -1, 10);  // 13 x 13
    auto picture = test::PatternTexture(40, 30);
    std::vector<Color32>& px = picture->mutableData();
    for (size_t i = 0; i < px.size(); ++i) px[i].a = static_cast<std::uint8_t>(i * 37 % 256);

    Texture viaFloats(13, 13), viaBlock(13, 13);
    e.ApplyMask(picture->GetPixels(7, 5, 13, 13), viaFloats);
    std::vector<int> identity(13);
    for (int i = 0; i < 13; ++i) identity[static_cast<size_t>(i)] = i;
    ASSERT_TRUE(e.ApplyMask(*picture, 7, 5, identity, identity, viaBlock));
    EXPECT_EQ(viaBlock.data(), viaFloats.data());

    // Indices outside the mask give no coverage; a block outside the image is refused.
    std::vector<int> shifted = identity;
    shifted[0] = -1;
    ASSERT_TRUE(e.ApplyMask(*picture, 7, 5, shifted, identity, viaBlock));
    EXPECT_EQ(viaBlock.GetPixel32(0, 6).a, 0);
    EXPECT_FALSE(e.ApplyMask(*picture, 30, 5, identity, identity, viaBlock));
}

}  // namespace
}  // namespace tessaro
