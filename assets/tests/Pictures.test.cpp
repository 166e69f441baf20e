#include "Pictures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "Color.hpp"
#include "Fingerprint.hpp"

namespace tessaro::assetgen {

// Test names and failures show the recipe by name.
void PrintTo(const PictureRecipe& recipe, std::ostream* os) {
    *os << recipe.name;
}

namespace {

constexpr int kGrid = 35;  // the finest cut the catalogue offers

struct CellStats {
    int flat = 0;          // cells with no visible structure
    int flatClusters = 0;  // 2 × 2 blocks of flat cells: a flat area several pieces wide
    int hueBins = 0;       // hue twelfths holding a real share of the coloured pixels
};

// Structure of a cell: the spread of luma over 4 × 4 pixel block means, so that per-pixel grain
// (which does not help anyone place a piece) averages away.
float CellStructure(const Image& img, int x0, int y0, int x1, int y1) {
    std::vector<float> means;
    for (int y = y0; y + 4 <= y1; y += 4) {
        for (int x = x0; x + 4 <= x1; x += 4) {
            float sum = 0.0f;
            for (int j = 0; j < 4; ++j) {
                for (int i = 0; i < 4; ++i) sum += Luma(img.at(x + i, y + j));
            }
            means.push_back(sum / 16.0f);
        }
    }
    float mean = 0.0f;
    for (float m : means) mean += m;
    mean /= static_cast<float>(means.size());
    float var = 0.0f;
    for (float m : means) var += (m - mean) * (m - mean);
    return std::sqrt(var / static_cast<float>(means.size()));
}

CellStats Measure(const Image& img) {
    CellStats stats;
    std::vector<bool> flat(kGrid * kGrid);
    for (int cy = 0; cy < kGrid; ++cy) {
        for (int cx = 0; cx < kGrid; ++cx) {
            const int x0 = cx * img.width / kGrid, x1 = (cx + 1) * img.width / kGrid;
            const int y0 = cy * img.height / kGrid, y1 = (cy + 1) * img.height / kGrid;
            const bool isFlat = CellStructure(img, x0, y0, x1, y1) < 0.012f;
            flat[static_cast<size_t>(cy * kGrid + cx)] = isFlat;
            stats.flat += isFlat ? 1 : 0;
        }
    }
    for (int cy = 0; cy + 1 < kGrid; ++cy) {
        for (int cx = 0; cx + 1 < kGrid; ++cx) {
            auto f = [&](int dx, int dy) { return flat[static_cast<size_t>((cy + dy) * kGrid + cx + dx)]; };
            if (f(0, 0) && f(1, 0) && f(0, 1) && f(1, 1)) ++stats.flatClusters;
        }
    }
    std::vector<int> bins(12, 0);
    int coloured = 0;
    for (const vec3& p : img.pixels) {
        const vec3 c = glm::clamp(p, 0.0f, 1.0f);
        const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
        if (mx < 0.15f || mx - mn < 0.25f * mx) continue;
        float h;
        if (mx == c.r)
            h = std::fmod((c.g - c.b) / (mx - mn) + 6.0f, 6.0f);
        else if (mx == c.g)
            h = (c.b - c.r) / (mx - mn) + 2.0f;
        else
            h = (c.r - c.g) / (mx - mn) + 4.0f;
        ++bins[static_cast<size_t>(std::min(11.0f, h * 2.0f))];
        ++coloured;
    }
    for (int b : bins) stats.hueBins += b * 100 >= coloured ? 1 : 0;
    return stats;
}

class Picture : public ::testing::TestWithParam<PictureRecipe> {};

std::uint64_t RecordedFingerprint(std::string_view name) {
    static const std::map<std::string_view, std::uint64_t> recorded = {
        {"mountains", 0xf36aa52a487c654cull}, {"meadow", 0x4e9b1332569044e5ull},
        {"garden", 0x0a19b9161b6571a1ull},    {"balloons", 0x6b6c5dbfdf12f8a2ull},
        {"harbour", 0x63fd1b9734cdebbaull},   {"skyline", 0x4234e843884c8321ull},
        {"reef", 0x72911d325d86d6c7ull},      {"planets", 0x9a1d55d6eb31373bull},
        {"mandala", 0x520f4ff7c9cd5c48ull},   {"glass", 0xbfb072e41706923cull},
        {"tiles", 0x85576f2b83006a29ull},     {"autumn", 0xe53c98699e577757ull},
    };
    const auto it = recorded.find(name);
    return it == recorded.end() ? 0 : it->second;
}

// Each picture must be solvable by eye when cut 35 × 35: no cell without structure beyond a
// handful, no flat area spanning several pieces, and colours from across the wheel.
TEST_P(Picture, HasDetailEverywhereAndVariedColour) {
    const Image img = GetParam().paint();
    ASSERT_EQ(img.width, kPictureWidth);
    ASSERT_EQ(img.height, kPictureHeight);
    const CellStats stats = Measure(img);
    EXPECT_LE(stats.flat, kGrid * kGrid / 50) << "cells without structure";
    EXPECT_EQ(stats.flatClusters, 0) << "flat areas two pieces across";
    EXPECT_GE(stats.hueBins, 4) << "hues in use";
}

// The same bytes on every build: nothing may depend on memory, time, a shared generator or the
// order in which a compiler evaluates arguments. The recorded hashes pin the pictures down; one
// that changes on purpose gets its new hash from the failure message.
TEST_P(Picture, IsTheSameEveryTimeAndOnEveryBuild) {
    const Image a = GetParam().paint();
    const Image b = GetParam().paint();
    ASSERT_EQ(a.pixels.size(), b.pixels.size());
    EXPECT_TRUE(std::equal(a.pixels.begin(), a.pixels.end(), b.pixels.begin())) << "differs between two runs";
    EXPECT_EQ(Fingerprint(ToBytes(a)), RecordedFingerprint(GetParam().name))
        << std::hex << Fingerprint(ToBytes(a));
}

INSTANTIATE_TEST_SUITE_P(All, Picture, ::testing::ValuesIn(Pictures().begin(), Pictures().end()),
                         [](const ::testing::TestParamInfo<PictureRecipe>& param) {
                             return std::string(param.param.name);
                         });

TEST(Pictures, TheMeasureRejectsAPlainGradientSky) {
    // A smooth sky with grain: what the detail check exists to catch.
    Image sky(kPictureWidth, kPictureHeight);
    for (int y = 0; y < sky.height; ++y) {
        for (int x = 0; x < sky.width; ++x) {
            const float t = static_cast<float>(y) / static_cast<float>(sky.height);
            const float grain = static_cast<float>((x * 7919 + y * 104729) % 17) / 17.0f * 0.03f;
            sky.at(x, y) = glm::mix(Rgb(0x2F6FD0), Rgb(0xCFE6F7), t) + vec3(grain);
        }
    }
    const CellStats stats = Measure(sky);
    EXPECT_GT(stats.flat, kGrid * kGrid / 2);
    EXPECT_GT(stats.flatClusters, 0);
}

TEST(Pictures, AtLeastTenWithDistinctNames) {
    std::vector<std::string> names;
    for (const PictureRecipe& recipe : Pictures()) names.emplace_back(recipe.name);
    EXPECT_GE(names.size(), 10u);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    EXPECT_NE(FindPicture("harbour"), nullptr);
    EXPECT_EQ(FindPicture("nowhere"), nullptr);
}

}  // namespace
}  // namespace tessaro::assetgen
