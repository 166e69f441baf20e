/*
 * Checks EncodeWav byte by byte: the fields of the 44-byte header first, then how float samples
 * become 16-bit integers. The small readers assemble little-endian values from single bytes, so
 * the result doesn't depend on the byte order of the machine running the tests.
 */
#include "Wav.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tessaro::assetgen {
namespace {

// Each byte is widened before the shift, since it would otherwise become a signed int and << 24
// could reach its sign bit.
std::uint32_t U32(const std::vector<unsigned char>& b, size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t U16(const std::vector<unsigned char>& b, size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
// Samples follow the header, two bytes each, so index 3 starts at byte 50. The cast restores the
// sign: 0xC000 reads as -16384.
std::int16_t Sample(const std::vector<unsigned char>& b, size_t index) {
    return static_cast<std::int16_t>(U16(b, 44 + index * 2));
}

TEST(Wav, HeaderDescribesSixteenBitMonoPcm) {
    const std::vector<float> samples(1001, 0.25f);
    const std::vector<unsigned char> wav = EncodeWav(samples, 22050);
    ASSERT_EQ(wav.size(), 44u + 2002u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    // The RIFF size leaves out the first eight bytes: 2046 - 8 = 2038 here.
    EXPECT_EQ(U32(wav, 4), wav.size() - 8);
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(U32(wav, 16), 16u);
    EXPECT_EQ(U16(wav, 20), 1u);          // PCM
    EXPECT_EQ(U16(wav, 22), 1u);          // mono
    EXPECT_EQ(U32(wav, 24), 22050u);      // sample rate
    EXPECT_EQ(U32(wav, 28), 22050u * 2);  // byte rate
    EXPECT_EQ(U16(wav, 32), 2u);          // block align
    EXPECT_EQ(U16(wav, 34), 16u);         // bits
    EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
    EXPECT_EQ(U32(wav, 40), 2002u);
}

TEST(Wav, SamplesAreScaledAndClippedNeverWrapped) {
    struct Case {
        float in;
        std::int16_t out;
    };
    // The scale is 32767 on both sides, so -1 gives -32767 and not -32768; 0.5 gives 16383.5,
    // rounded away from zero. Unclipped, 1.7 would be about 55704 and wrap to a negative sample.
    const std::vector<Case> cases = {{0.0f, 0},       {0.5f, 16384}, {-0.5f, -16384}, {1.0f, 32767},
                                     {-1.0f, -32767}, {1.7f, 32767}, {-3.0f, -32767}};
    std::vector<float> samples;
    for (const Case& c : cases) samples.push_back(c.in);
    const std::vector<unsigned char> wav = EncodeWav(samples, 44100);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(Sample(wav, i), cases[i].out) << "input " << cases[i].in;
}

}  // namespace
}  // namespace tessaro::assetgen
