/*
 * Paints the logo once and examines it through alpha and colour: clear edges, a moderate share of
 * solid pixels, separate letters and distinct pieces. A hash of its bytes then pins down the exact
 * result. The tests share one image through a static pointer that lives for the whole suite, so
 * they must only read it.
 */
#include "Logo.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Fingerprint.hpp"

namespace tessaro::assetgen {
namespace {

class LogoTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { logo_ = new ImageRGBA(PaintLogo()); }
    static void TearDownTestSuite() {
        delete logo_;
        logo_ = nullptr;
    }
    static ImageRGBA* logo_;
};

ImageRGBA* LogoTest::logo_ = nullptr;

TEST_F(LogoTest, TransparentAroundItsEdges) {
    const ImageRGBA& logo = *logo_;
    ASSERT_EQ(logo.width, kLogoWidth);
    ASSERT_EQ(logo.height, kLogoHeight);
    // Holds the largest alpha met on the four borders, so a single pixel that isn't fully clear
    // fails the test.
    float edge = 0.0f;
    for (int x = 0; x < logo.width; ++x)
        edge = std::max({edge, logo.at(x, 0).a, logo.at(x, logo.height - 1).a});
    for (int y = 0; y < logo.height; ++y)
        edge = std::max({edge, logo.at(0, y).a, logo.at(logo.width - 1, y).a});
    EXPECT_EQ(edge, 0.0f);
    // And mostly transparent overall: a mark and a word, not a filled card.
    int solid = 0;
    for (const vec4& p : logo.pixels) solid += p.a > 0.5f ? 1 : 0;
    EXPECT_GT(solid, logo.width * logo.height / 10);
    EXPECT_LT(solid, logo.width * logo.height / 2);
}

// The word's seven letters stand apart: scanning across the word's band, solid columns form
// exactly seven runs.
TEST_F(LogoTest, WordHasSevenSeparateLetters) {
    const ImageRGBA& logo = *logo_;
    std::vector<bool> inked(static_cast<size_t>(logo.width), false);
    for (int x = 0; x < logo.width; ++x) {
        // One solid pixel anywhere in the band marks its column, so letters whose columns overlap
        // would merge into one run even if they don't touch.
        for (int y = kLogoWordTop; y < kLogoWordBottom; ++y) {
            if (logo.at(x, y).a > 0.5f) inked[static_cast<size_t>(x)] = true;
        }
    }
    int runs = 0;
    // Counts the columns where a run begins: solid, with no solid column to the left. Columns 0 1
    // 1 0 1 give 2. The x == 0 test keeps x - 1 from wrapping round.
    for (size_t x = 0; x < inked.size(); ++x) runs += inked[x] && (x == 0 || !inked[x - 1]) ? 1 : 0;
    EXPECT_EQ(runs, 7);
}

// Above the word sits the mark: four pieces in four different colours.
TEST_F(LogoTest, MarkShowsFourColouredPieces) {
    const ImageRGBA& logo = *logo_;
    const std::vector<std::pair<int, int>> centres = {{453, 87}, {571, 87}, {453, 205}, {587, 219}};
    std::vector<vec3> colours;
    for (auto [x, y] : centres) {
        // Nearly full alpha shows that the point lies inside a piece and not on a softened edge.
        ASSERT_GT(logo.at(x, y).a, 0.99f) << x << "," << y;
        colours.push_back(vec3(logo.at(x, y)));
    }
    for (size_t i = 0; i < colours.size(); ++i) {
        for (size_t j = i + 1; j < colours.size(); ++j)
            EXPECT_GT(glm::length(colours[i] - colours[j]), 0.3f) << i << " " << j;
    }
}

TEST_F(LogoTest, IsTheSameOnEveryBuild) {
    // The failure message prints the new hash in hex, ready to be recorded after an intended
    // change.
    const std::uint64_t fingerprint = Fingerprint(ToBytes(*logo_));
    EXPECT_EQ(fingerprint, 0xedd9a0181a933939ull) << std::hex << fingerprint;
}

}  // namespace
}  // namespace tessaro::assetgen
