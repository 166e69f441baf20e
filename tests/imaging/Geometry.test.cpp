/*
 * Pins down how textures are rotated, flipped, cropped, expanded and created, using images small
 * enough to trace by hand. Pixels run row by row from the bottom, so pixel (x, y) of an image of
 * width w has index y * w + x. Most sources are numbered textures whose pixels all differ, which
 * lets an expected result name source pixels instead of colours. A refusal is checked by its null
 * or empty result together with its warning. Loops over refused input clear the captured log
 * first, so an earlier warning cannot satisfy a later case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "ImagingTestSupport.hpp"

namespace tessaro::test {
namespace {

class RotateTest : public ImagingTest {};

// One turn and its outcome. The result keeps the size of the source, so `from` needs exactly width
// * height entries.
struct RotateCase {
    int width, height;
    float angle;
    // Source index of each result pixel, bottom row first; nullopt where the corner stays empty.
    std::vector<std::optional<int>> from;
};

// Worked out with single-precision arithmetic: samples rounded up about the integer centre, so a
// half turn of a 3 x 3 image is not a clean point reflection (sin 180 degrees is -8.7e-8).
TEST_F(RotateTest, NearestSamplesRoundedUpAboutTheIntegerCentre) {
    const auto none = std::nullopt;
    // In the 4 x 2 quarter turn the centre is (2, 1). The last result pixel, (3, 1), lies one to
    // its right and takes index 2, which is source pixel (2, 0), one below the centre: positive
    // angles turn counter-clockwise. In the 4 x 4 quarter turn column 0 lies two left of the
    // centre and would need source row 4, which does not exist, so the column stays empty.
    const RotateCase cases[] = {
        {3, 3, 0.f, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {4, 2, 90.f, {none, none, 5, 5, none, none, 6, 2}},
        {3, 3, 180.f, {8, 8, 7, 5, 4, 6, 2, 1, 3}},
        {5, 4, 30.f, {10, 6, 6, 2, 3, 15, 11, 12, 8, 9, 16, 17, 12, 13, 9, none, none, 18, 19, none}},
        {4, 4, 90.f, {none, 12, 8, 4, none, 13, 9, 5, none, 14, 10, 6, none, 15, 11, 7}},
    };
    for (const RotateCase& c : cases) {
        auto source = NumberedTexture(c.width, c.height);
        auto rotated = TU::Rotate(source, c.angle);
        ASSERT_TRUE(rotated);
        // The sizes are asserted before the loop because it indexes the result by the length of
        // `from`.
        ASSERT_EQ(rotated->width(), c.width);
        ASSERT_EQ(rotated->height(), c.height);
        for (std::size_t i = 0; i < c.from.size(); ++i) {
            Color32 expected = c.from[i] ? source->data()[static_cast<std::size_t>(*c.from[i])] : Color32{};
            EXPECT_EQ(rotated->data()[i], expected)
                << c.width << "x" << c.height << " by " << c.angle << ", pixel " << i;
        }
    }
}

// With a NaN angle no source pixel is sampled: the call still returns a texture, and its six
// pixels all have the default value.
TEST_F(RotateTest, NonFiniteAngleGivesAnEmptyFrame) {
    auto rotated = TU::Rotate(NumberedTexture(3, 2), std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE(rotated);
    EXPECT_EQ(rotated->data(), std::vector<Color32>(6));
}

class FlipTest : public ImagingTest {};

// The width is odd, so the horizontal flip must leave the middle column, n[1] and n[4], where it
// is. The vertical flip swaps whole rows and keeps the order within them.
TEST_F(FlipTest, MirrorsAndFlippingTwiceRestores) {
    auto source = NumberedTexture(3, 2);  // rows bottom-up: 0 1 2 / 3 4 5
    const std::vector<Color32> n = Numbered(6);
    auto horizontal = TU::FlipHorizontally(source);
    EXPECT_EQ(horizontal->data(), (std::vector<Color32>{n[2], n[1], n[0], n[5], n[4], n[3]}));
    auto vertical = TU::FlipVertically(source);
    EXPECT_EQ(vertical->data(), (std::vector<Color32>{n[3], n[4], n[5], n[0], n[1], n[2]}));
    EXPECT_EQ(TU::FlipHorizontally(horizontal)->data(), source->data());
    EXPECT_EQ(TU::FlipVertically(vertical)->data(), source->data());
}

class CropTest : public ImagingTest {};

TEST_F(CropTest, ReadsTheRoundedUpBlock) {
    auto source = NumberedTexture(4, 3);
    auto whole = TU::Crop(source, {0.f, 0.f, 4.f, 3.f});
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->data(), source->data());

    // x 0.5 and width 2.2 round up to the block from x = 1, 3 pixels wide.
    auto part = TU::Crop(source, {0.5f, 0.f, 2.2f, 1.f});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->width(), 3);
    EXPECT_EQ(part->height(), 1);
    EXPECT_EQ(part->data(), (std::vector<Color32>{At(*source, 1, 0), At(*source, 2, 0), At(*source, 3, 0)}));

    // Row 0 is the bottom, so y = 1 with height 2 takes the upper two of the three rows, listed
    // lower row first.
    auto upper = TU::Crop(source, {1.f, 1.f, 2.f, 2.f});
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper->data(), (std::vector<Color32>{At(*source, 1, 1), At(*source, 2, 1), At(*source, 1, 2),
                                                   At(*source, 2, 2)}));
}

// Refused rectangles: outside the source, not a number, and those that only after rounding up
// reach past the edge (x 0.5 + width 2.2 fits a 3-pixel image, columns 1..3 do not) or hold no pixel.
TEST_F(CropTest, RectanglesOutsideTheSourceAreRefused) {
    auto source = NumberedTexture(3, 2);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The y of -0.5 would round up to row 0 and then fit, so the values must also be checked
    // before rounding. The height 1.5 from y = 1 ends at 2.5, past the two rows.
    const RectF refused[] = {
        {-1.f, 0.f, 2.f, 1.f}, {0.f, -0.5f, 2.f, 1.f}, {0.f, 0.f, -1.f, 1.f}, {0.f, 0.f, 3.5f, 1.f},
        {0.f, 1.f, 1.f, 1.5f}, {nan, 0.f, 1.f, 1.f},   {0.f, 0.f, nan, 1.f},  {0.5f, 0.f, 2.2f, 1.f},
        {0.f, 0.f, 0.f, 2.f},  {1.f, 1.f, 2.f, 0.f},
    };
    for (const RectF& r : refused) {
        log().ClearCaptured();
        EXPECT_EQ(TU::Crop(source, r), nullptr) << r.x << ", " << r.y << ", " << r.width << ", " << r.height;
        EXPECT_TRUE(
            Logged(LogLevel::Warning, "Crop is impossible! Crop _rect should be within _source rect"));
    }
}

class ExpandTest : public ImagingTest {};

TEST_F(ExpandTest, PlacesTheSourceByAlignmentOnATransparentRedCanvas) {
    auto source = NumberedTexture(4, 2);
    struct Case {
        TU::Alignment alignment;
        int x, y;
    };
    // 4 x 2 onto 7 x 5: the centring halves 3 into 1.
    const Case cases[] = {
        {TU::Alignment::TopLeft, 0, 3},     {TU::Alignment::TopRight, 3, 3},
        {TU::Alignment::TopCenter, 1, 3},   {TU::Alignment::BottomLeft, 0, 0},
        {TU::Alignment::BottomRight, 3, 0}, {TU::Alignment::BottomCenter, 1, 0},
    };
    const Color32 margin{255, 0, 0, 0};
    for (const Case& c : cases) {
        auto expanded = TU::Expand(source, 7, 5, c.alignment);
        ASSERT_TRUE(expanded);
        ASSERT_EQ(expanded->width(), 7);
        ASSERT_EQ(expanded->height(), 5);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                // Subtracting the case's offset maps a canvas position back to the source; outside
                // the 4 x 2 block the margin must show.
                bool inside = x >= c.x && x < c.x + 4 && y >= c.y && y < c.y + 2;
                EXPECT_EQ(At(*expanded, x, y), inside ? At(*source, x - c.x, y - c.y) : margin)
                    << "alignment " << static_cast<int>(c.alignment) << " at (" << x << ", " << y << ")";
            }
    }
    // The same size is the smallest that is accepted, and leaves no margin.
    EXPECT_EQ(TU::Expand(source, 4, 2, TU::Alignment::TopLeft)->data(), source->data());
    // With the value 9 as alignment the source is not drawn: all 15 pixels of the 5 x 3 canvas are
    // margin.
    EXPECT_EQ(TU::Expand(source, 5, 3, static_cast<TU::Alignment>(9))->data(),
              std::vector<Color32>(15, margin));
}

TEST_F(ExpandTest, SmallerSizeIsRefused) {
    auto source = NumberedTexture(4, 2);
    // One side that is too small is enough for a refusal, even when the other side grows.
    for (auto [w, h] : {std::pair{3, 5}, {7, 1}}) {
        log().ClearCaptured();
        EXPECT_EQ(TU::Expand(source, w, h, TU::Alignment::BottomLeft), nullptr);
        EXPECT_TRUE(
            Logged(LogLevel::Warning, "Expand is impossible! New size should be bigger than _source rect"));
    }
}

class AutoCropTest : public ImagingTest {};

TEST_F(AutoCropTest, CropsToTheContentBox) {
    // The background has a colour but zero alpha, so only alpha can tell it from content.
    std::vector<Color32> px(8 * 6, Color32{10, 20, 30, 0});
    px[0] = {1, 2, 3, 255};
    // This is pixel (5, 3). With the other visible pixel at (0, 0), the box spans columns 0 to 5
    // and rows 0 to 3, hence 6 x 4.
    px[3 * 8 + 5] = {4, 5, 6, 1};  // barely visible still counts
    auto source = MakeTexture(8, 6, px);
    auto cropped = TU::AutoCropTransparency(source);
    ASSERT_TRUE(cropped);
    EXPECT_EQ(cropped->width(), 6);
    EXPECT_EQ(cropped->height(), 4);
    EXPECT_EQ(At(*cropped, 0, 0), px[0]);
    EXPECT_EQ(At(*cropped, 5, 3), px[3 * 8 + 5]);

    // Nothing to cut away, and nothing visible at all: both keep the whole image.
    auto opaque = NumberedTexture(3, 2);
    EXPECT_EQ(TU::AutoCropTransparency(opaque)->data(), opaque->data());
    auto empty = MakeTexture(3, 2, std::vector<Color32>(6));
    EXPECT_EQ(TU::AutoCropTransparency(empty)->data(), empty->data());
}

TEST_F(AutoCropTest, CropsAwayABorderOfOneColour) {
    // 7 x 6 white with a 2-pixel border; the inner 3 x 2 differs (one inner pixel is white too).
    const Color32 white{255, 255, 255, 255};
    std::vector<Color32> px(7 * 6, white);
    for (int y = 2; y < 4; ++y)
        for (int x = 2; x < 5; ++x)
            px[static_cast<std::size_t>(y * 7 + x)] = {static_cast<std::uint8_t>(x), 0, 0, 255};
    // Source pixel (3, 2) lands at (1, 0) after the 2-pixel border is gone. Its neighbours keep it
    // inside the box, so the border colour within the content must survive.
    px[2 * 7 + 3] = white;
    auto cropped = TU::AutoCropColor(MakeTexture(7, 6, px), ColorRGBA::White());
    ASSERT_TRUE(cropped);
    EXPECT_EQ(cropped->width(), 3);
    EXPECT_EQ(cropped->height(), 2);
    EXPECT_EQ(At(*cropped, 0, 0), (Color32{2, 0, 0, 255}));
    EXPECT_EQ(At(*cropped, 1, 0), white);
}

class CreateTest : public ImagingTest {};

TEST_F(CreateTest, CreateAndClear) {
    const ColorRGBA c{0.2f, 0.4f, 0.6f, 0.8f};
    auto created = TU::CreateTexture(3, 2, c);
    ASSERT_TRUE(created);
    // The texture stores 8-bit levels, here (51, 102, 153, 204), while the pixel array below keeps
    // the floats exactly as given.
    EXPECT_EQ(created->data(), std::vector<Color32>(6, c.ToColor32()));
    EXPECT_EQ(TU::CreatePixelArray(3, 2, c), std::vector<ColorRGBA>(6, c));

    auto source = NumberedTexture(3, 2);
    auto cleared = TU::Clear(source, c);
    EXPECT_EQ(cleared->data(), std::vector<Color32>(6, c.ToColor32()));
    EXPECT_EQ(source->data(), Numbered(6));

    std::vector<ColorRGBA> pixels = ToFloats(Numbered(4));
    // Unlike the texture overload, this one overwrites the caller's vector and returns a reference
    // to it; the addresses are compared to prove that no copy was made.
    std::vector<ColorRGBA>& same = TU::Clear(pixels, c);
    EXPECT_EQ(&same, &pixels);
    EXPECT_EQ(pixels, std::vector<ColorRGBA>(4, c));
}

// A single side below one is enough, whether zero or negative. The texture call reports it with
// null, the array call with an empty vector.
TEST_F(CreateTest, SizeBelowOneIsRefused) {
    EXPECT_EQ(TU::CreateTexture(0, 2, ColorRGBA::White()), nullptr);
    EXPECT_TRUE(Logged(LogLevel::Warning, "CreateTexture is impossible! Size should be at least 1x1"));
    EXPECT_TRUE(TU::CreatePixelArray(3, -1, ColorRGBA::White()).empty());
    EXPECT_TRUE(Logged(LogLevel::Warning, "CreatePixelArray is impossible! Size should be at least 1x1"));
}

}  // namespace
}  // namespace tessaro::test
