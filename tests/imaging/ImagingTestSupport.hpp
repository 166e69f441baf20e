#pragma once
// Small images with known pixels for the TextureUtility suites.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <random>
#include <vector>

#include "HeadlessWorld.hpp"
#include "imaging/TextureUtility.hpp"
#include "platform/Texture.hpp"

namespace tessaro::test {

using TU = TextureUtility;

// A texture of width x height from 8-bit pixels listed bottom row first.
inline std::shared_ptr<Texture> MakeTexture(int width, int height, const std::vector<Color32>& pixels) {
    auto t = Texture::Create(width, height);
    t->SetPixels32(pixels);
    t->Apply();
    return t;
}

// Pixel i gets the levels (i + 1, 10 * (i + 1), 255 - i, 255): every pixel differs and shows where
// it came from.
inline std::vector<Color32> Numbered(int count) {
    std::vector<Color32> px;
    for (int i = 0; i < count; ++i)
        px.push_back({static_cast<std::uint8_t>(i + 1), static_cast<std::uint8_t>(10 * (i + 1)),
                      static_cast<std::uint8_t>(255 - i), 255});
    return px;
}

inline std::shared_ptr<Texture> NumberedTexture(int width, int height) {
    return MakeTexture(width, height, Numbered(width * height));
}

inline std::vector<Color32> RandomPixels(int count, unsigned seed, bool randomAlpha = true) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> level(0, 255);
    std::vector<Color32> px(static_cast<std::size_t>(count));
    for (Color32& c : px)
        c = {static_cast<std::uint8_t>(level(rng)), static_cast<std::uint8_t>(level(rng)),
             static_cast<std::uint8_t>(level(rng)),
             static_cast<std::uint8_t>(randomAlpha ? level(rng) : 255)};
    return px;
}

inline std::vector<ColorRGBA> ToFloats(const std::vector<Color32>& px) {
    std::vector<ColorRGBA> out;
    for (Color32 c : px) out.emplace_back(c);
    return out;
}

inline std::vector<Color32> ToLevels(const std::vector<ColorRGBA>& px) {
    std::vector<Color32> out;
    for (const ColorRGBA& c : px) out.push_back(c.ToColor32());
    return out;
}

inline Color32 At(const Texture& t, int x, int y) {
    return t.data()[static_cast<std::size_t>(y * t.width() + x)];
}

// Expects two float colours to agree channel by channel within `tolerance`.
inline void ExpectColorNear(const ColorRGBA& actual, const ColorRGBA& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

// A headless world (for the log and the data folder) around each test.
class ImagingTest : public ::testing::Test {
  protected:
    HeadlessWorld headless;
    Log& log() { return headless.world().log; }
    bool Logged(LogLevel level, std::string_view text) const { return headless.LogContains(level, text); }
};

}  // namespace tessaro::test

namespace tessaro {
// Printable colours for failure messages (found by argument-dependent lookup).
inline std::ostream& operator<<(std::ostream& os, const Color32& c) {
    return os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}
inline std::ostream& operator<<(std::ostream& os, const ColorRGBA& c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}
}  // namespace tessaro
