/*
 * Checks the colour arithmetic of TU on small inputs with hand-worked results, then checks faster
 * or alternative forms against the plain ones. The HSB conversions come first because the
 * ChangeHSB test uses them as its reference. Array forms work on floats and may leave 0..1, while
 * texture forms store 8-bit levels. The last test ties the two together by running both on the
 * same pixels and comparing the stored levels.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "ImagingTestSupport.hpp"

namespace tessaro::test {
namespace {

class HsbTest : public ImagingTest {};

// Hue is a fraction of a turn, not degrees. For (0.2, 0.8, 0.4) green is largest and the spread is
// 0.6, so the hue is (2 + 0.2 / 0.6) / 6 = 0.3889, the saturation 0.6 / 0.8 = 0.75 and the
// brightness 0.8. Greys and black have no hue or saturation and must give 0 for both, not a
// division by zero.
TEST_F(HsbTest, ColorToHSBA) {
    struct Case {
        ColorRGBA color;
        Vec4 hsba;
    };
    const Case cases[] = {
        {{1.f, 0.f, 0.f, 1.f}, {0.f, 1.f, 1.f, 1.f}},
        {{0.f, 0.f, 1.f, 0.5f}, {0.6666667f, 1.f, 1.f, 0.5f}},
        {{1.f, 0.f, 0.5f, 1.f}, {0.9166667f, 1.f, 1.f, 1.f}},  // red is largest, g < b: wraps past 360
        {{0.f, 0.f, 0.f, 0.3f}, {0.f, 0.f, 0.f, 0.3f}},
        {{0.5f, 0.5f, 0.5f, 1.f}, {0.f, 0.f, 0.5f, 1.f}},
        {{0.2f, 0.8f, 0.4f, 1.f}, {0.3888889f, 0.75f, 0.8f, 1.f}},
    };
    for (const Case& c : cases) {
        Vec4 hsba = TU::ColorToHSBA(c.color);
        EXPECT_NEAR(hsba.x, c.hsba.x, 1e-6f) << c.color;
        EXPECT_NEAR(hsba.y, c.hsba.y, 1e-6f) << c.color;
        // Brightness is the largest channel and alpha passes through, so these two are held to a
        // tighter comparison than the divided values above.
        EXPECT_FLOAT_EQ(hsba.z, c.hsba.z) << c.color;
        EXPECT_FLOAT_EQ(hsba.w, c.hsba.w) << c.color;
    }
}

// With h6 = 6 * hue, f its part above the floor, p = v(1 - s), q = v(1 - s f) and t = v(1 - s(1 -
// f)), the sector picks the order of the channels. Hue 0.25, saturation 0.5, brightness 0.8 gives
// f = 0.5, p = 0.4 and q = 0.6, hence (0.6, 0.8, 0.4). A hue outside 0..1 must not be wrapped:
// wrapping 1.2 to 0.2 would give (0.8, 1, 0) in place of the expected (1, 0.2, 0).
TEST_F(HsbTest, HSBAtoColorSectors) {
    struct Case {
        Vec4 hsba;
        ColorRGBA color;
    };
    const Case cases[] = {
        {{0.5f, 1.f, 1.f, 1.f}, {0.f, 1.f, 1.f, 1.f}},        // h6 = 3: (p, q, v)
        {{0.f, 0.f, 0.7f, 0.4f}, {0.7f, 0.7f, 0.7f, 0.4f}},   // no saturation: grey
        {{0.25f, 0.5f, 0.8f, 1.f}, {0.6f, 0.8f, 0.4f, 1.f}},  // h6 = 1.5: (q, v, p)
        {{0.9f, 1.f, 1.f, 1.f}, {1.f, 0.f, 0.6f, 1.f}},       // h6 = 5.4: (v, p, q)
        // h = 1.2 is not wrapped: h6 = 7.2 takes the (v, t, p) sector with f = 0.2.
        {{1.2f, 1.f, 1.f, 1.f}, {1.f, 0.2f, 0.f, 1.f}},
        // Negative hues too: h6 = -0.6, floor -1, f = 0.4.
        {{-0.1f, 1.f, 1.f, 1.f}, {1.f, 0.4f, 0.f, 1.f}},
    };
    for (const Case& c : cases) ExpectColorNear(TU::HSBAtoColor(c.hsba), c.color, 2e-6f);
}

TEST_F(HsbTest, ThereAndBackRestoresTheColour) {
    for (Color32 c : RandomPixels(500, 11)) {
        ColorRGBA color(c);
        // Equal only within a tolerance, because the divisions on the way to HSB and the products
        // on the way back each round.
        ExpectColorNear(TU::HSBAtoColor(TU::ColorToHSBA(color)), color, 2e-6f);
    }
}

class ColorFunctionTest : public ImagingTest {};

// ChangeHSB is exactly HSBAtoColor of the shifted ColorToHSBA, pixel by pixel, however it is
// computed: across every sector, hues shifted past a turn or below zero, saturation pushed to
// zero or below (grey), channels outside 0..1 and signed zeros.
TEST_F(ColorFunctionTest, ChangeHSBIsTheConversionThereAndBack) {
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> channel(-0.5f, 1.5f);
    // The first pixels are the ties: greys, a signed-zero black, then red with green, green with
    // blue and red with blue sharing the maximum. They pin down which channel counts as the
    // largest when two are equal.
    std::vector<ColorRGBA> source = {{0.f, 0.f, 0.f, 1.f},    {-0.f, 0.f, -0.f, 0.f},
                                     {1.f, 1.f, 1.f, 1.f},    {0.5f, 0.5f, 0.2f, 1.f},
                                     {0.2f, 0.5f, 0.5f, 1.f}, {0.5f, 0.2f, 0.5f, 1.f}};
    for (Color32 c : RandomPixels(300, 23)) source.emplace_back(c);
    // A braced list is evaluated left to right, so the channels draw from the generator in a fixed
    // order.
    for (int i = 0; i < 300; ++i) source.push_back({channel(rng), channel(rng), channel(rng), channel(rng)});
    // No shift, hues pushed past one turn, hues pulled below zero, and more than two turns with
    // the saturation driven below zero for ordinary colours.
    const Vec3 offsets[] = {{0.f, 0.f, 0.f}, {0.95f, 0.3f, -0.05f}, {-0.7f, -0.4f, 0.2f}, {2.5f, -2.f, 0.f}};
    for (const Vec3& o : offsets) {
        std::vector<ColorRGBA> shifted = TU::ChangeHSB(source, o.x, o.y, o.z);
        ASSERT_EQ(shifted.size(), source.size());
        for (std::size_t i = 0; i < source.size(); ++i) {
            Vec4 hsba = TU::ColorToHSBA(source[i]);
            ColorRGBA expected = TU::HSBAtoColor({hsba.x + o.x, hsba.y + o.y, hsba.z + o.z, hsba.w});
            // The bytes are compared, not the values, because == would treat 0 and -0 as equal and
            // hide a difference in the sign of zero.
            ASSERT_EQ(std::memcmp(&shifted[i], &expected, sizeof(ColorRGBA)), 0)
                << "pixel " << i << " " << source[i] << " gives " << shifted[i] << ", expected " << expected;
        }
    }
}

TEST_F(ColorFunctionTest, KnownPixels) {
    const std::vector<ColorRGBA> source = {{0.2f, 0.4f, 0.6f, 0.25f}, {0.3f, 0.6f, 0.9f, 1.f}};
    auto one = [&](std::vector<ColorRGBA> px) { return px.at(0); };

    // The array form leaves the colour channels at zero and fills only the alpha, here 1 - 0.25.
    // The texture form at the end of this test keeps the colour.
    ExpectColorNear(one(TU::InvertTransparency(source)), {0.f, 0.f, 0.f, 0.75f});
    ExpectColorNear(TU::Grayscale(source)[1], {0.6f, 0.6f, 0.6f, 1.f});
    // Each channel is source * tint * strength, for example blue 0.6 * 2 * 2 = 2.4, with no clamp
    // at 1. Alpha comes from the source, whatever the tint's alpha is.
    ExpectColorNear(one(TU::Colorize(source, {0.5f, 1.f, 2.f, 0.f}, 2.f)), {0.2f, 0.8f, 2.4f, 0.25f});
    // A negative strength gives black and not negative channels.
    ExpectColorNear(one(TU::Colorize(source, {0.5f, 1.f, 2.f, 1.f}, -1.f)), {0.f, 0.f, 0.f, 0.25f});
    // Average (0.25, 0.5, 0.75): 3m - 2c.
    ExpectColorNear(one(TU::Negative(source)), {0.35f, 0.7f, 1.05f, 0.25f});
    // A third of a turn takes pure red to pure green.
    ExpectColorNear(TU::ChangeHSB(std::vector<ColorRGBA>{ColorRGBA::Red()}, 1.f / 3.f, 0.f, 0.f)[0],
                    ColorRGBA::Green(), 1e-5f);

    auto texture = MakeTexture(1, 1, {ColorRGBA(0.2f, 0.4f, 0.6f, 0.25f).ToColor32()});
    EXPECT_EQ(At(*TU::InvertTransparency(texture), 0, 0), ColorRGBA(0.2f, 0.4f, 0.6f, 0.75f).ToColor32());
}

// Arguments that mean no change must not shift the colours beyond rounding. Contrast scales the
// distance from the average colour, so a factor of 1 gives every pixel back.
TEST_F(ColorFunctionTest, NeutralArgumentsKeepTheColours) {
    const std::vector<ColorRGBA> source = ToFloats(RandomPixels(200, 5));
    const std::pair<const char*, std::vector<ColorRGBA>> results[] = {
        {"ChangeHSB 0, 0, 0", TU::ChangeHSB(source, 0.f, 0.f, 0.f)},
        {"Contrast 1", TU::Contrast(source, 1.f)},
        {"Colorize white at 1", TU::Colorize(source, ColorRGBA::White(), 1.f)},
    };
    for (const auto& [what, result] : results) {
        SCOPED_TRACE(what);
        ASSERT_EQ(result.size(), source.size());
        for (std::size_t i = 0; i < source.size(); ++i) ExpectColorNear(result[i], source[i], 2e-6f);
    }
}

TEST_F(ColorFunctionTest, AverageBasedFunctions) {
    const std::vector<ColorRGBA> source = {{0.f, 0.2f, 1.f, 0.5f}, {1.f, 0.4f, 0.f, 1.f}};
    ExpectColorNear(TU::GetAverageColor(source), {0.5f, 0.3f, 0.5f, 0.75f});
    // An empty array has no average; the answer is the clear colour and not a division by zero.
    EXPECT_EQ(TU::GetAverageColor({}), ColorRGBA::Clear());
    // No contrast left: every pixel is the average colour with its own alpha.
    for (float k : {0.f, -2.f}) {
        std::vector<ColorRGBA> flat = TU::Contrast(source, k);
        ExpectColorNear(flat[0], {0.5f, 0.3f, 0.5f, 0.5f});
        ExpectColorNear(flat[1], {0.5f, 0.3f, 0.5f, 1.f});
    }
    // A uniform image is its own negative.
    const std::vector<ColorRGBA> uniform(5, {0.1f, 0.7f, 0.4f, 0.9f});
    // The average equals each pixel here, so 3m - 2c comes back to c.
    for (const ColorRGBA& c : TU::Negative(uniform)) ExpectColorNear(c, uniform[0]);
}

// A million-pixel average stays exact where a float running sum would drift.
TEST_F(ColorFunctionTest, AverageOfManyPixels) {
    // 2^20 reds of 0.1 add up to about 104,858, where neighbouring floats lie 1/128 apart. A float
    // sum would therefore round every further 0.1 noticeably, far beyond the 1e-7 allowed below.
    std::vector<ColorRGBA> many(1 << 20, {0.1f, 0.6f, 0.3f, 1.f});
    ExpectColorNear(TU::GetAverageColor(many), many[0], 1e-7f);
}

TEST_F(ColorFunctionTest, ColorDiapasonKeepsAHueRange) {
    const std::vector<ColorRGBA> source = {
        {1.f, 0.f, 0.f, 1.f},     // hue 0
        {0.f, 1.f, 0.f, 0.5f},    // hue 1/3
        {0.2f, 0.4f, 1.f, 1.f},   // hue 0.625
        {0.5f, 0.5f, 0.5f, 1.f},  // grey: hue 0
    };
    // Green only: the others turn grey with their alpha.
    std::vector<ColorRGBA> green = TU::ColorDiapason(source, ColorRGBA::Green(), ColorRGBA::Green());
    ExpectColorNear(green[0], {1.f / 3.f, 1.f / 3.f, 1.f / 3.f, 1.f});
    ExpectColorNear(green[1], source[1]);
    ExpectColorNear(green[2], {1.6f / 3.f, 1.6f / 3.f, 1.6f / 3.f, 1.f});
    // A range from hue 0 keeps red and the grey pixel too.
    std::vector<ColorRGBA> warm = TU::ColorDiapason(source, ColorRGBA::Red(), {1.f, 1.f, 0.f, 1.f});
    ExpectColorNear(warm[0], source[0]);
    ExpectColorNear(warm[3], source[3]);
    ExpectColorNear(warm[1], {1.f / 3.f, 1.f / 3.f, 1.f / 3.f, 0.5f});
    // The range does not wrap: start after end turns everything grey.
    std::vector<ColorRGBA> none = TU::ColorDiapason(source, ColorRGBA::Blue(), ColorRGBA::Green());
    ExpectColorNear(none[1], {1.f / 3.f, 1.f / 3.f, 1.f / 3.f, 0.5f});
}

TEST_F(ColorFunctionTest, MakeColorTransparent) {
    const ColorRGBA key{0.2f, 0.4f, 0.6f, 1.f};
    // The second pixel misses the key by 0.01 in blue and must stay. The third is off by about
    // 0.000001 in alpha, close enough to match.
    const std::vector<ColorRGBA> source = {key, {0.2f, 0.4f, 0.61f, 1.f}, {0.2f, 0.4f, 0.6f, 1.000001f}};
    std::vector<ColorRGBA> result = TU::MakeColorTransparent(source, key);
    ExpectColorNear(result[0], {0.2f, 0.4f, 0.6f, 0.f});
    ExpectColorNear(result[1], source[1]);
    EXPECT_EQ(result[2].a, 0.f) << "within the equality threshold";
    EXPECT_EQ(source[0].a, 1.f) << "the source array is unchanged";

    const Color32 level = key.ToColor32();
    auto texture = MakeTexture(2, 1, {level, {1, 2, 3, 255}});
    // The key is rebuilt from the stored level so that it equals the float the texture's pixel
    // converts to, and the test does not depend on how 0.2 or 0.6 round.
    auto keyed = TU::MakeColorTransparent(texture, ColorRGBA(level));
    EXPECT_EQ(At(*keyed, 0, 0), (Color32{level.r, level.g, level.b, 0}));
    EXPECT_EQ(At(*keyed, 1, 0), (Color32{1, 2, 3, 255}));
}

// Each channel, alpha included, is combined on its own and not clamped: adding gives alpha 1.3 and
// subtracting gives green -0.1. Subdivide is a / b, so red is 0.5 / 0.25 = 2. MaskAlpha keeps the
// colour of a with the alpha of b, and an unknown mode returns a.
TEST_F(ColorFunctionTest, BlendModes) {
    const ColorRGBA a{0.5f, 0.4f, 0.2f, 0.8f}, b{0.25f, 0.5f, 0.1f, 0.5f};
    struct Case {
        TU::BlendMode mode;
        ColorRGBA expected;
    };
    const Case cases[] = {
        {TU::BlendMode::Normal, b},
        {TU::BlendMode::Additive, {0.75f, 0.9f, 0.3f, 1.3f}},
        {TU::BlendMode::Subtraction, {0.25f, -0.1f, 0.1f, 0.3f}},
        {TU::BlendMode::Multiply, {0.125f, 0.2f, 0.02f, 0.4f}},
        {TU::BlendMode::Subdivide, {2.f, 0.8f, 2.f, 1.6f}},
        {TU::BlendMode::MaskAlpha, {0.5f, 0.4f, 0.2f, 0.5f}},
        {static_cast<TU::BlendMode>(9), a},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        ExpectColorNear(TU::BlendColors(a, b, c.mode), c.expected);
    }
}

// The texture forms work on 8-bit levels through tables; each must store exactly what its array
// form computes from the texture's float pixels.
TEST_F(ColorFunctionTest, TextureFormsStoreWhatTheArrayFormsCompute) {
    using TextureForm = std::function<std::shared_ptr<Texture>(const std::shared_ptr<Texture>&)>;
    using ArrayForm = std::function<std::vector<ColorRGBA>(const std::vector<ColorRGBA>&)>;
    // One function in its two forms. The lambdas below take auto, so each makes the same call and
    // the argument's type selects the texture or the array overload.
    struct Pair {
        std::string name;
        TextureForm texture;
        ArrayForm array;
        bool alphaFromSource;  // the array form leaves colour channels out
    };
    // At strength 0.8 the blue factor is 1.36, so bright blues pass 1 and the test also covers
    // levels that must stop at 255.
    const ColorRGBA tint{0.9f, 0.35f, 1.7f, 0.2f};
    const std::vector<Pair> pairs = {
        {"InvertTransparency", [](auto& t) { return TU::InvertTransparency(t); },
         [](auto& p) { return TU::InvertTransparency(p); }, true},
        {"ChangeHSB", [](auto& t) { return TU::ChangeHSB(t, 0.13f, -0.2f, 0.1f); },
         [](auto& p) { return TU::ChangeHSB(p, 0.13f, -0.2f, 0.1f); }, false},
        {"ChangeHSB past a turn", [](auto& t) { return TU::ChangeHSB(t, 0.95f, 0.3f, -0.05f); },
         [](auto& p) { return TU::ChangeHSB(p, 0.95f, 0.3f, -0.05f); }, false},
        {"Contrast", [](auto& t) { return TU::Contrast(t, 1.7f); },
         [](auto& p) { return TU::Contrast(p, 1.7f); }, false},
        {"ColorDiapason",
         [&](auto& t) {
             return TU::ColorDiapason(t, {1.f, 1.f, 0.f, 1.f}, {0.f, 1.f, 1.f, 1.f});
         },
         [&](auto& p) {
             return TU::ColorDiapason(p, {1.f, 1.f, 0.f, 1.f}, {0.f, 1.f, 1.f, 1.f});
         },
         false},
        {"Colorize", [&](auto& t) { return TU::Colorize(t, tint, 0.8f); },
         [&](auto& p) { return TU::Colorize(p, tint, 0.8f); }, false},
        {"Grayscale", [](auto& t) { return TU::Grayscale(t); }, [](auto& p) { return TU::Grayscale(p); },
         false},
        {"Negative", [](auto& t) { return TU::Negative(t); }, [](auto& p) { return TU::Negative(p); }, false},
    };
    // Random pixels, plus every level in every channel and the greys.
    std::vector<Color32> px = RandomPixels(64 * 64, 21);
    for (int v = 0; v < 256; ++v) {
        auto l = static_cast<std::uint8_t>(v);
        px.push_back({l, l, l, l});
        px.push_back({l, static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(v / 2), 255});
    }
    // 4096 random pixels and 2 * 256 added ones make 4608, exactly 72 rows of 64. If the counts
    // change, the resize drops an incomplete last row so that the data still fits the texture.
    const int width = 64, height = static_cast<int>(px.size()) / width;
    px.resize(static_cast<std::size_t>(width * height));
    auto texture = MakeTexture(width, height, px);
    // Read back from the texture, so both forms start from the same 8-bit values.
    const std::vector<ColorRGBA> floats = texture->GetPixels();

    for (const Pair& p : pairs) {
        std::vector<Color32> expected = ToLevels(p.array(floats));
        // The array form returns zero colour for this function, so the expected colour is taken
        // from the source and only the computed alpha is kept.
        if (p.alphaFromSource)
            for (std::size_t i = 0; i < px.size(); ++i)
                expected[i] = {px[i].r, px[i].g, px[i].b, expected[i].a};
        auto result = p.texture(texture);
        ASSERT_TRUE(result) << p.name;
        // Every difference is counted but just the first position is kept, which gives one
        // readable message per function and not thousands. With no difference, first stays 0 and
        // is still a valid index.
        std::size_t mismatches = 0, first = 0;
        for (std::size_t i = 0; i < px.size(); ++i)
            if (result->data()[i] != expected[i] && mismatches++ == 0) first = i;
        EXPECT_EQ(mismatches, 0u) << p.name << ": first at " << first << ", source " << px[first] << " gives "
                                  << result->data()[first] << ", expected " << expected[first];
    }
}

}  // namespace
}  // namespace tessaro::test
