/*
 * Checks the TU functions that combine pixels by position: alpha masks, boolean overlays of two
 * textures and strokes along edges. Expected images are worked out from explicit placements, small
 * grids or literal pixels, so they do not depend on the code under test. Pixel data runs from the
 * bottom row up, which the literal arrays follow and Grid converts to. Refused input is checked
 * through both the result and the captured warning.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "ImagingTestSupport.hpp"

namespace tessaro::test {
namespace {

class ApplyMaskTest : public ImagingTest {};

// Mask pixels by nearest neighbour, floor(mask size * i / size): a 3 x 3 mask on a 4 x 2 image
// takes mask columns 0 0 1 2 and rows 0 1.
TEST_F(ApplyMaskTest, ReplacesAlphaByTheScaledMask) {
    std::vector<Color32> maskPx;
    // The alphas 10 to 90 are all different, so each result names the mask pixel it came from. The
    // colour 9 must not appear in the result.
    for (int i = 0; i < 9; ++i) maskPx.push_back({9, 9, 9, static_cast<std::uint8_t>(10 * (i + 1))});
    auto mask = MakeTexture(3, 3, maskPx);
    auto source = NumberedTexture(4, 2);
    // For columns, 3 * i / 4 is 0, 0.75, 1.5 and 2.25. For rows, 3 * i / 2 is 0 and 1.5, so the
    // mask's top row is never used.
    const int columns[] = {0, 0, 1, 2}, rows[] = {0, 1};

    auto masked = TU::ApplyMask(source, mask);
    ASSERT_TRUE(masked);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            Color32 s = At(*source, x, y);
            EXPECT_EQ(At(*masked, x, y), (Color32{s.r, s.g, s.b, At(*mask, columns[x], rows[y]).a}));
        }

    // The array form changes the alphas of the array itself and writes it into the result.
    std::vector<ColorRGBA> pixels = source->GetPixels();
    auto result = Texture::Create(4, 2);
    TU::ApplyMask(pixels, mask, result);
    EXPECT_EQ(result->data(), masked->data());
    // A new texture starts at version 1, as the next test shows, so 2 means that the pixels were
    // applied exactly once.
    EXPECT_EQ(result->version(), 2u) << "uploaded";
    // Index 7 is pixel (3, 1) of the 4-wide image, which maps to mask pixel (2, 1) with alpha 60.
    EXPECT_FLOAT_EQ(pixels[7].a, ColorRGBA(At(*mask, 2, 1)).a);
}

TEST_F(ApplyMaskTest, MismatchedArrayChangesNothing) {
    // Five pixels cannot fill the 4 x 2 result. The size must be checked before anything is
    // written, because both the caller's array and the result have to stay as they were.
    std::vector<ColorRGBA> pixels(5, ColorRGBA::White());
    auto result = Texture::Create(4, 2);
    TU::ApplyMask(pixels, NumberedTexture(2, 2), result);
    EXPECT_TRUE(Logged(LogLevel::Warning,
                       "ApplyMask is impossible! _sourcePixels should hold as many pixels as _result"));
    EXPECT_EQ(pixels, std::vector<ColorRGBA>(5, ColorRGBA::White()));
    EXPECT_EQ(result->version(), 1u);
    // Without a mask the texture form returns null and not an unmasked copy.
    EXPECT_EQ(TU::ApplyMask(NumberedTexture(2, 2), nullptr), nullptr);
    EXPECT_TRUE(
        Logged(LogLevel::Warning, "ApplyMask is impossible! _mask should be a texture of at least 1x1"));
}

class BooleanTest : public ImagingTest {};

// Both are opaque and share no colour, so each canvas pixel tells which image it came from.
const Color32 kBase{200, 0, 0, 255}, kAddition{0, 0, 200, 255};

std::shared_ptr<Texture> Filled(int w, int h, Color32 c) {
    return MakeTexture(w, h, std::vector<Color32>(static_cast<std::size_t>(w * h), c));
}

// On each axis the canvas is as long as the larger of the base and the addition plus the size of
// the offset. With an offset of 0 or more the base stays at 0 and the addition starts at the
// offset. With a negative one the addition starts at 0 and the base moves to the far end: base 10,
// addition 20 and offset -5 give a canvas of 25 with the base at 15. The last case mixes both
// directions, since the axes are independent.
TEST_F(BooleanTest, CanvasPlacements) {
    struct Case {
        int baseW, baseH, addW, addH;
        Vec2 offset;
        int canvasW, canvasH, baseX, baseY, addX, addY;
    };
    const Case cases[] = {
        {10, 10, 10, 10, {5.f, 0.f}, 15, 10, 0, 0, 5, 0},   {10, 10, 10, 10, {-5.f, 0.f}, 15, 10, 5, 0, 0, 0},
        {10, 10, 4, 4, {2.3f, 2.f}, 10, 10, 0, 0, 3, 2},  // the offset rounds up
        {10, 10, 4, 4, {-3.f, 0.f}, 10, 10, 0, 0, 0, 0},  // no growth: the addition sits on the left edge
        {10, 10, 20, 10, {-5.f, 0.f}, 25, 10, 15, 0, 0, 0}, {6, 4, 3, 3, {1.f, -2.f}, 6, 5, 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset.x) + ", " + std::to_string(c.offset.y));
        auto result = TU::ApplyBooleanOperation(TU::BooleanOperation::Union, Filled(c.baseW, c.baseH, kBase),
                                                Filled(c.addW, c.addH, kAddition), c.offset);
        ASSERT_TRUE(result);
        ASSERT_EQ(result->width(), c.canvasW);
        ASSERT_EQ(result->height(), c.canvasH);
        for (int y = 0; y < c.canvasH; ++y)
            for (int x = 0; x < c.canvasW; ++x) {
                bool inAddition = x >= c.addX && x < c.addX + c.addW && y >= c.addY && y < c.addY + c.addH;
                bool inBase = x >= c.baseX && x < c.baseX + c.baseW && y >= c.baseY && y < c.baseY + c.baseH;
                // In a union the addition covers the base where they overlap, and canvas that
                // neither image reaches stays clear.
                Color32 expected = inAddition ? kAddition : inBase ? kBase : Color32{};
                ASSERT_EQ(At(*result, x, y), expected) << "at (" << x << ", " << y << ")";
            }
    }
}

// Base 4 x 1: visible, visible, clear, clear. Addition 4 x 1 at (1, 0): visible (alpha 1),
// clear, visible, clear; the canvas grows to 5.
TEST_F(BooleanTest, Operations) {
    // a0 has alpha 1, the smallest that is not clear, to show that any alpha above zero counts as
    // visible.
    const Color32 b0{10, 0, 0, 255}, b1{20, 0, 0, 128}, a0{0, 30, 0, 1}, a2{0, 40, 0, 255};
    auto base = MakeTexture(4, 1, {b0, b1, {}, {}});
    auto addition = MakeTexture(4, 1, {a0, {}, a2, {}});
    auto run = [&](TU::BooleanOperation op) {
        return TU::ApplyBooleanOperation(op, base, addition, {1.f, 0.f})->data();
    };
    EXPECT_EQ(run(TU::BooleanOperation::Union), (std::vector<Color32>{b0, a0, {}, a2, {}}));
    // Subtraction clears only column 1, where both images are visible, and leaves the addition's
    // colour there with alpha 0. Visible addition outside the base, a2 in column 3, stays. An
    // unknown operation falls into the same branch.
    const std::vector<Color32> cut{b0, {0, 30, 0, 0}, {}, a2, {}};
    EXPECT_EQ(run(TU::BooleanOperation::Subtraction), cut);
    EXPECT_EQ(run(static_cast<TU::BooleanOperation>(7)), cut);
    // Column 1 is the only one where both are visible, and the pixel kept is the addition's.
    EXPECT_EQ(run(TU::BooleanOperation::Intersection), (std::vector<Color32>{{}, a0, {}, {}, {}}));

    auto apart = TU::ApplyBooleanOperation(TU::BooleanOperation::Intersection, Filled(2, 2, kBase),
                                           Filled(2, 2, kAddition), {2.f, 0.f});
    // An offset of 2 puts the squares side by side on a 4 x 2 canvas. They touch but share no
    // pixel, so all 8 pixels are clear.
    EXPECT_EQ(apart->data(), std::vector<Color32>(8));
}

TEST_F(BooleanTest, UnusableInputIsRefused) {
    EXPECT_EQ(TU::ApplyBooleanOperation(TU::BooleanOperation::Union, nullptr, Filled(2, 2, kBase), {}),
              nullptr);
    EXPECT_TRUE(Logged(LogLevel::Warning,
                       "ApplyBooleanOperation is impossible! _base should be a texture of at least 1x1"));
    // An offset far too large, one that is not a number, and one where only the sum is too large:
    // 16000 + 900 = 16900 exceeds 16384. Comparisons such as "greater than the limit" are false
    // for NaN, so the check must be built to refuse it too.
    for (Vec2 offset :
         {Vec2{1e9f, 0.f}, Vec2{0.f, std::numeric_limits<float>::quiet_NaN()}, Vec2{16000.f, 0.f}}) {
        // Every round logs the same text; without clearing, a warning from an earlier round would
        // satisfy the later ones.
        log().ClearCaptured();
        EXPECT_EQ(TU::ApplyBooleanOperation(TU::BooleanOperation::Union, Filled(2, 2, kBase),
                                            Filled(900, 2, kBase), offset),
                  nullptr);
        EXPECT_TRUE(Logged(LogLevel::Warning,
                           "ApplyBooleanOperation is impossible! Size should be at most 16384x16384"));
    }
}

class StrokeTest : public ImagingTest {};

// Rows top to bottom, a digit per pixel.
std::vector<int> Grid(std::initializer_list<const char*> rowsTopDown) {
    std::vector<const char*> rows(rowsTopDown);
    std::vector<int> out;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        for (const char* c = *it; *c; ++c) out.push_back(*c - '0');
    return out;
}

// A 7 x 7 opaque black image with a transparent centre, stroked 3 deep with red 0.1 added: each
// pixel gains 0.1 for every k that meets the test (an edge at distance k, or the hole at k).
TEST_F(StrokeTest, AdditiveBlendsOncePerMatchingDistance) {
    std::vector<Color32> px(49, Color32{0, 0, 0, 255});
    // Row 3, column 3 is index 24, the centre, which the expectation below treats separately
    // because a clear pixel is not stroked.
    px[3 * 7 + 3] = {};
    auto stroked = TU::Stroke(MakeTexture(7, 7, px), 3, {0.1f, 0.f, 0.f, 0.f}, TU::BlendMode::Additive);
    ASSERT_TRUE(stroked);
    // k runs over 0, 1 and 2, and a border pixel meets its edge at k = 0. The corner meets both
    // edges at the same k and counts once, while its neighbour meets one at 0 and the other at 1
    // and counts twice. The hole counts only straight along a row or column: the middle of the
    // bottom row is 3 away from it, out of reach, and gets 1. Pixels diagonal to the hole gain
    // nothing from it.
    const std::vector<int> count =
        Grid({"1221221", "2122212", "2212122", "1220221", "2212122", "2122212", "1221221"});
    for (std::size_t i = 0; i < 49; ++i) {
        Color32 expected =
            i == 24 ? Color32{} : ColorRGBA(0.1f * static_cast<float>(count[i]), 0.f, 0.f, 1.f).ToColor32();
        EXPECT_EQ(stroked->data()[i], expected) << "pixel " << i;
    }
}

TEST_F(StrokeTest, ThinStrokesAndNone) {
    auto source = Filled(5, 4, {0, 0, 0, 255});
    // A thickness of zero or less leaves the picture as it is and still returns a texture, not
    // null.
    for (int none : {0, -2})
        EXPECT_EQ(TU::Stroke(source, none, ColorRGBA::Red(), TU::BlendMode::Normal)->data(), source->data());

    // One deep means only k = 0, so just the outermost pixels are replaced and the next ring stays
    // black.
    auto ring = TU::Stroke(source, 1, ColorRGBA::Red(), TU::BlendMode::Normal);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            bool edge = x == 0 || y == 0 || x == 4 || y == 3;
            EXPECT_EQ(At(*ring, x, y), (edge ? Color32{255, 0, 0, 255} : Color32{0, 0, 0, 255}))
                << x << ", " << y;
        }
}

// Pixels blended before count with their new alpha for the ones visited after them (those to
// their right and above), and a pixel is blended again for every k that meets the test. An 8 x 7
// image of mixed alphas, stroked 2 deep by subtracting (0.2, 0.2, 0.2, 0.4), against the result
// of visiting the pixels column by column, one at a time, as the stroke is defined.
TEST_F(StrokeTest, StrokedPixelsCountWithTheirNewAlpha) {
    // Eight pixels make a row, so two lines of this table are one row, starting at the bottom.
    const std::vector<Color32> source = {
        {197, 215, 20, 120}, {248, 207, 155, 90},  {183, 111, 71, 120},  {71, 48, 128, 0},
        {75, 158, 50, 255},  {169, 241, 51, 120},  {222, 161, 104, 0},   {244, 226, 133, 255},
        {7, 47, 204, 255},   {252, 170, 124, 120}, {32, 97, 113, 200},   {72, 229, 46, 255},
        {163, 250, 55, 120}, {149, 63, 170, 0},    {104, 147, 227, 255}, {197, 162, 123, 120},
        {94, 96, 95, 255},   {133, 243, 35, 255},  {66, 76, 19, 255},    {200, 141, 120, 200},
        {214, 140, 230, 90}, {182, 42, 166, 0},    {59, 249, 171, 200},  {124, 8, 138, 255},
        {112, 190, 87, 120}, {218, 31, 51, 200},   {112, 23, 37, 255},   {63, 96, 61, 90},
        {46, 189, 59, 255},  {11, 99, 94, 255},    {245, 107, 31, 255},  {217, 51, 133, 255},
        {113, 36, 154, 120}, {223, 92, 31, 0},     {239, 20, 51, 90},    {102, 133, 183, 90},
        {86, 104, 29, 200},  {82, 175, 128, 255},  {226, 89, 6, 90},     {209, 159, 182, 90},
        {128, 78, 6, 90},    {40, 171, 23, 0},     {143, 69, 122, 90},   {180, 147, 183, 0},
        {67, 158, 198, 90},  {41, 0, 98, 120},     {81, 122, 114, 90},   {193, 212, 16, 90},
        {214, 23, 84, 90},   {32, 132, 80, 90},    {249, 0, 19, 90},     {166, 159, 239, 255},
        {212, 96, 42, 200},  {7, 205, 213, 120},   {1, 109, 7, 255},     {50, 97, 60, 0}};
    // Each blend takes 51 from the colours and 102 from alpha, stopping at 0. Pixel 28 at (4, 3)
    // shows why the order matters: it is not near an edge and its four neighbours all start
    // visible, but pixel 20 below it has already dropped from alpha 90 to 0. It is therefore
    // blended once, from alpha 255 to 153. Pixel 1 shows that blending stops once a pixel is
    // clear: it is on the bottom edge and next to the left one, yet it loses 51 only once.
    const std::vector<Color32> expected = {
        {146, 164, 0, 18}, {197, 156, 104, 0}, {81, 9, 0, 0},       {71, 48, 128, 0},   {0, 56, 0, 51},
        {67, 139, 0, 0},   {222, 161, 104, 0}, {142, 124, 31, 51},  {0, 0, 102, 51},    {201, 119, 73, 18},
        {0, 46, 62, 98},   {21, 178, 0, 153},  {112, 199, 4, 18},   {149, 63, 170, 0},  {53, 96, 176, 153},
        {95, 60, 21, 0},   {43, 45, 44, 153},  {82, 192, 0, 153},   {66, 76, 19, 255},  {200, 141, 120, 200},
        {163, 89, 179, 0}, {182, 42, 166, 0},  {8, 198, 120, 98},   {22, 0, 36, 51},    {61, 139, 36, 18},
        {167, 0, 0, 98},   {112, 23, 37, 255}, {63, 96, 61, 90},    {0, 138, 8, 153},   {0, 48, 43, 153},
        {194, 56, 0, 153}, {166, 0, 82, 153},  {11, 0, 52, 0},      {223, 92, 31, 0},   {188, 0, 0, 0},
        {51, 82, 132, 0},  {35, 53, 0, 98},    {82, 175, 128, 255}, {175, 38, 0, 0},    {158, 108, 131, 0},
        {77, 27, 0, 0},    {40, 171, 23, 0},   {92, 18, 71, 0},     {180, 147, 183, 0}, {16, 107, 147, 0},
        {0, 0, 47, 18},    {30, 71, 63, 0},    {142, 161, 0, 0},    {163, 0, 33, 0},    {0, 81, 29, 0},
        {198, 0, 0, 0},    {64, 57, 137, 51},  {110, 0, 0, 0},      {0, 103, 111, 0},   {0, 7, 0, 51},
        {50, 97, 60, 0}};
    auto stroked =
        TU::Stroke(MakeTexture(8, 7, source), 2, {0.2f, 0.2f, 0.2f, 0.4f}, TU::BlendMode::Subtraction);
    ASSERT_TRUE(stroked);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(stroked->data()[i], expected[i]) << "pixel " << i;
}

TEST_F(StrokeTest, ThicknessBeyondTheImageIsTheWholeDepth) {
    auto source = MakeTexture(6, 4, RandomPixels(24, 9));
    // 6 is the longer side, so k up to 5 already reaches every edge and hole. A larger thickness
    // must add no further blends, and INT_MAX must neither overflow nor loop that many times.
    auto deepest = TU::Stroke(source, 6, {0.01f, 0.02f, 0.03f, 0.f}, TU::BlendMode::Additive);
    auto huge = TU::Stroke(source, INT_MAX, {0.01f, 0.02f, 0.03f, 0.f}, TU::BlendMode::Additive);
    EXPECT_EQ(huge->data(), deepest->data());
}

}  // namespace
}  // namespace tessaro::test
