/*
 * Checks TU's texture resizing and quarter turns by comparing whole images, pixel by pixel. Scaled
 * pixels are held against the source texture's own bilinear sampling, so the wrap mode set on the
 * source decides both sides of the comparison. Turned images are held against hand-ordered pixel
 * lists and against their own round trips, once as textures and once as float arrays. Refused
 * input must give null or an empty array and leave a warning in the captured log.
 */
#include <gtest/gtest.h>

#include "ImagingTestSupport.hpp"

namespace tessaro::test {
namespace {

class ScaleTest : public ImagingTest {};

struct ScaleCase {
    int sourceWidth, sourceHeight, targetWidth, targetHeight;
    WrapMode wrap;
};

// Every target pixel is the platform's bilinear sample at the pixel's lower-left corner, for
// enlarging, reducing, the same size and 1 x 1, at both wrap modes (which decide the far edges).
TEST_F(ScaleTest, EachPixelIsTheBilinearSampleAtItsLowerLeftCorner) {
    const ScaleCase cases[] = {
        {5, 3, 11, 7, WrapMode::Repeat}, {5, 3, 11, 7, WrapMode::Clamp}, {9, 6, 4, 2, WrapMode::Repeat},
        {9, 6, 4, 2, WrapMode::Clamp},   {4, 4, 4, 4, WrapMode::Repeat}, {4, 4, 1, 1, WrapMode::Clamp},
        {1, 1, 3, 2, WrapMode::Repeat},  {7, 2, 7, 5, WrapMode::Clamp},
    };
    for (const ScaleCase& c : cases) {
        auto source =
            MakeTexture(c.sourceWidth, c.sourceHeight, RandomPixels(c.sourceWidth * c.sourceHeight, 7));
        // Set before scaling, because the expected samples further down are read from this same
        // source and must see the same wrap mode as Scale did.
        source->wrapMode = c.wrap;
        auto scaled = TU::Scale(source, c.targetWidth, c.targetHeight);
        ASSERT_TRUE(scaled);
        ASSERT_EQ(scaled->width(), c.targetWidth);
        ASSERT_EQ(scaled->height(), c.targetHeight);
        for (int i = 0; i < c.targetHeight; ++i)
            for (int j = 0; j < c.targetWidth; ++j) {
                // No half-pixel offset is added, which is what puts the sample at the corner. From
                // 5 to 11 columns, column 10 gives u = 10/11, or 4.55 source texels; that lies
                // past the last texel centre at 4.5, so the wrap mode picks the other texel of the
                // blend.
                float u = static_cast<float>(j) / static_cast<float>(c.targetWidth);
                float v = static_cast<float>(i) / static_cast<float>(c.targetHeight);
                ASSERT_EQ(At(*scaled, j, i), source->GetPixelBilinear(u, v).ToColor32())
                    << c.sourceWidth << "x" << c.sourceHeight << " to " << c.targetWidth << "x"
                    << c.targetHeight << " wrap " << static_cast<int>(c.wrap) << " at (" << j << ", " << i
                    << ")";
            }
    }
}

// The same size still resamples: the first column samples half a texel left of the first
// centre, where a repeating texture blends in its last column.
TEST_F(ScaleTest, SameSizeIsNotACopy) {
    auto source = MakeTexture(2, 1, {{0, 0, 0, 255}, {255, 255, 255, 255}});
    auto scaled = TU::Scale(source, 2, 1);
    ASSERT_TRUE(scaled);
    // u = 0 lies midway between the wrapped white column and the black one, and 127.5 rounds up to
    // 128. Column 1 has u = 0.5, midway between the two centres, and gets the same grey.
    EXPECT_EQ(At(*scaled, 0, 0), (Color32{128, 128, 128, 255}));
    EXPECT_EQ(At(*scaled, 1, 0), (Color32{128, 128, 128, 255}));
    source->wrapMode = WrapMode::Clamp;
    scaled = TU::Scale(source, 2, 1);
    // Clamped, the neighbour to the left of the first column is that column itself, so black
    // blends with black. Column 1 lies between two real texels and does not depend on the wrap
    // mode.
    EXPECT_EQ(At(*scaled, 0, 0), (Color32{0, 0, 0, 255}));
    EXPECT_EQ(At(*scaled, 1, 0), (Color32{128, 128, 128, 255}));
}

TEST_F(ScaleTest, TargetBelowOneIsRefused) {
    auto source = NumberedTexture(3, 2);
    for (auto [w, h] : {std::pair{0, 10}, {10, 0}, {-3, 4}}) {
        // Emptied for each size, or the first size's warning would satisfy the check for the later
        // ones.
        log().ClearCaptured();
        EXPECT_EQ(TU::Scale(source, w, h), nullptr);
        EXPECT_TRUE(Logged(LogLevel::Warning, "Scale is impossible! Target size should be at least 1x1"))
            << w << "x" << h;
    }
}

TEST_F(ScaleTest, MissingEmptyOrHugeIsRefused) {
    EXPECT_EQ(TU::Scale(nullptr, 4, 4), nullptr);
    EXPECT_EQ(TU::Scale(Texture::Create(0, 0), 4, 4), nullptr);
    EXPECT_TRUE(
        Logged(LogLevel::Warning, "Scale is impossible! _source should be a texture of at least 1x1"));
    // One side a single pixel over the limit is enough to be refused, however small the other is.
    EXPECT_EQ(TU::Scale(NumberedTexture(2, 2), Texture::kMaxSide + 1, 4), nullptr);
    EXPECT_TRUE(Logged(LogLevel::Warning, "Scale is impossible! Size should be at most 16384x16384"));
}

class Rotate90Test : public ImagingTest {};

// A 3 x 2 image numbered 0..5 from the bottom-left:   3 4 5
//                                                      0 1 2
TEST_F(Rotate90Test, QuarterTurnsOfAThreeByTwoImage) {
    auto source = NumberedTexture(3, 2);
    const std::vector<Color32> n = Numbered(6);
    // Clockwise:  0 3      counterclockwise:  5 2
    //             1 4                         4 1
    //             2 5                         3 0
    const std::vector<Color32> clockwise = {n[2], n[5], n[1], n[4], n[0], n[3]};
    // Lists run row by row from the bottom, so the drawings above are read from their lowest line
    // up: 3 0, then 4 1, then 5 2. The two turns differ by a half turn, which makes this list the
    // clockwise one reversed.
    const std::vector<Color32> counter = {n[3], n[0], n[4], n[1], n[5], n[2]};

    auto cw = TU::Rotate90(source);
    ASSERT_TRUE(cw);
    EXPECT_EQ(cw->width(), 2);
    EXPECT_EQ(cw->height(), 3);
    EXPECT_EQ(cw->data(), clockwise);
    EXPECT_EQ(At(*cw, 1, 2), At(*source, 0, 1)) << "top-left ends top-right";
    auto ccw = TU::Rotate90(source, false);
    EXPECT_EQ(ccw->data(), counter);
    EXPECT_EQ(At(*ccw, 0, 0), At(*source, 0, 1)) << "top-left ends bottom-left";

    const std::vector<ColorRGBA> floats = ToFloats(n);
    // The array form has no size of its own and must be told the width and height before the turn.
    EXPECT_EQ(TU::Rotate90(floats, 3, 2), ToFloats(clockwise));
    EXPECT_EQ(TU::Rotate90(floats, 3, 2, false), ToFloats(counter));
}

// Larger than one tile of the turn and not square, with floats that are not 8-bit levels.
TEST_F(Rotate90Test, RoundTripsRestoreTheImage) {
    const int w = 70, h = 131;
    std::vector<ColorRGBA> start;
    // Red differs from pixel to pixel, running from 0 to 9.169, so a misplaced pixel shows. The
    // negative blue and the alpha above one would not survive clamping or a trip through 8 bits.
    for (int i = 0; i < w * h; ++i) start.push_back({static_cast<float>(i) * 0.001f, 0.3333f, -0.25f, 1.5f});

    std::vector<ColorRGBA> turned = start;
    int tw = w, th = h;
    for (int turn = 0; turn < 4; ++turn) {
        turned = TU::Rotate90(turned, tw, th);
        // A quarter turn exchanges the sides, so the next call needs 131 x 70 after 70 x 131. Four
        // exchanges end at the starting size.
        std::swap(tw, th);
    }
    EXPECT_EQ(turned, start);
    // The outer call gets h before w because its input has already been turned once.
    EXPECT_EQ(TU::Rotate90(TU::Rotate90(start, w, h), h, w, false), start);

    auto texture = MakeTexture(w, h, RandomPixels(w * h, 3));
    std::shared_ptr<Texture> t = texture;
    for (int turn = 0; turn < 4; ++turn) t = TU::Rotate90(t);
    EXPECT_EQ(t->data(), texture->data());
    EXPECT_EQ(TU::Rotate90(TU::Rotate90(texture), false)->data(), texture->data());
}

TEST_F(Rotate90Test, WrongArrayLengthOrEmptySourceIsRefused) {
    // Six pixels cannot fill 4 x 2, which needs eight; the array form reports this with an empty
    // result where the texture form gives null.
    EXPECT_TRUE(TU::Rotate90(ToFloats(Numbered(6)), 4, 2).empty());
    EXPECT_TRUE(
        Logged(LogLevel::Warning, "Rotate90 is impossible! _source should hold _width x _height pixels"));
    EXPECT_EQ(TU::Rotate90(std::shared_ptr<Texture>()), nullptr);
    EXPECT_TRUE(
        Logged(LogLevel::Warning, "Rotate90 is impossible! _source should be a texture of at least 1x1"));
}

}  // namespace
}  // namespace tessaro::test
