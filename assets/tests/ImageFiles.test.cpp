/*
 * Checks the image encoders, the downscaler and the atomic file writer by their results. Encoded
 * bytes go back through stb_image and the decoded pixels are compared, with wide margins for lossy
 * JPEG and exact bytes for PNG. The file tests work in a scratch folder that their fixture creates
 * and removes, and they count directory entries to show that no stray file stays behind.
 */
#include "ImageFiles.hpp"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>
#include <fstream>

namespace tessaro::assetgen {
namespace {

namespace fs = std::filesystem;

// `channels` is the count stb_image found in the encoded data; `pixels` is laid out with the count
// the caller asked for, and the two may differ.
struct Decoded {
    int width = 0, height = 0, channels = 0;
    std::vector<unsigned char> pixels;
};

// `channels` must be 1 to 4, since it also sizes the copy; 0 would let stb_image choose and leave
// nothing copied. Data that can't be decoded gives empty pixels.
Decoded Decode(const std::vector<unsigned char>& bytes, int channels) {
    Decoded d;
    unsigned char* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &d.width,
                                                &d.height, &d.channels, channels);
    if (data != nullptr) {
        // The buffer belongs to stb_image, so the pixels are copied out before it is freed.
        d.pixels.assign(data, data + d.width * d.height * channels);
        stbi_image_free(data);
    }
    return d;
}

// Red at the top left, blue at the bottom right: a picture whose orientation and channel
// order show if either is wrong.
Image Quadrants() {
    // The other two quadrants are green. Borders run at x = 32 and y = 24.
    Image img(64, 48);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            const bool right = x >= 32, bottom = y >= 24;
            img.at(x, y) = !right && !bottom ? vec3(1, 0, 0)
                           : right && bottom ? vec3(0, 0, 1)
                                             : vec3(0, 1, 0);
        }
    }
    return img;
}

TEST(ImageFiles, JpegKeepsSizeOrientationAndChannelOrder) {
    // The points probed below lie at least 16 pixels from a border between quadrants, clear of the
    // colour bleeding JPEG causes at edges.
    const Decoded d = Decode(EncodeJpeg(Quadrants(), 90), 3);
    ASSERT_EQ(d.width, 64);
    ASSERT_EQ(d.height, 48);
    auto at = [&](int x, int y, int c) {
        // Pixels are interleaved row by row: blue at (56, 40) is byte (40 * 64 + 56) * 3 + 2 =
        // 7850.
        return static_cast<int>(d.pixels[static_cast<size_t>((y * 64 + x) * 3 + c)]);
    };
    EXPECT_GT(at(8, 8, 0), 200);  // top left red
    EXPECT_LT(at(8, 8, 2), 60);
    EXPECT_GT(at(56, 40, 2), 200);  // bottom right blue
    EXPECT_LT(at(56, 40, 0), 60);
    EXPECT_GT(at(56, 8, 1), 200);  // top right green
}

TEST(ImageFiles, PngKeepsAlphaAndClearPixelsCarryNoColour) {
    ImageRGBA img(4, 2);
    img.at(0, 0) = vec4(1.0f, 0.5f, 0.0f, 1.0f);
    img.at(1, 0) = vec4(0.2f, 0.4f, 0.6f, 0.5f);
    img.at(2, 1) = vec4(0.9f, 0.9f, 0.9f, 0.0f);  // invisible: stored as transparent black
    const Decoded d = Decode(EncodePng(img), 4);
    ASSERT_EQ(d.width, 4);
    ASSERT_EQ(d.height, 2);
    const std::vector<unsigned char> first(d.pixels.begin(), d.pixels.begin() + 8);
    // 0.5 * 255 = 127.5 is expected to round up to 128. The second pixel is half transparent yet
    // keeps 51, 102, 153, so its colour must not be multiplied by alpha.
    EXPECT_EQ(first, (std::vector<unsigned char>{255, 128, 0, 255, 51, 102, 153, 128}));
    // Pixel (2, 1) in rows of four pixels, four bytes each, starts at byte 24.
    const size_t hidden = (1 * 4 + 2) * 4;
    EXPECT_EQ(std::vector<unsigned char>(d.pixels.begin() + hidden, d.pixels.begin() + hidden + 4),
              (std::vector<unsigned char>{0, 0, 0, 0}));
}

TEST(ImageFiles, DownscaleAveragesBlocksInsteadOfPickingPixels) {
    // A one-pixel checker: point sampling would give solid black or white.
    Image checker(10, 10);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) checker.at(x, y) = vec3((x + y) % 2 ? 1.0f : 0.0f);
    }
    // Plus one bright block, which must land in the matching preview pixel.
    for (int y = 5; y < 10; ++y) {
        for (int x = 0; x < 5; ++x) checker.at(x, y) = vec3(1.0f, 0.0f, 0.0f);
    }
    // A factor of 5 turns 10 × 10 pixels into 2 × 2. The red block covers x 0–4 and y 5–9, so it
    // must fill pixel (0, 1) alone; swapped axes would put it at (1, 0).
    const Image small = Downscale(checker, 5);
    ASSERT_EQ(small.width, 2);
    ASSERT_EQ(small.height, 2);
    EXPECT_NEAR(small.at(0, 0).r, 0.48f, 1e-5f);  // 12 of 25 pixels white
    EXPECT_NEAR(small.at(1, 1).g, 0.48f, 1e-5f);
    EXPECT_NEAR(small.at(0, 1).r, 1.0f, 1e-5f);
    EXPECT_NEAR(small.at(0, 1).g, 0.0f, 1e-5f);
}

class WriteFile : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("assetgen-write-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        // Unlike the target folders inside it, the root must exist beforehand, because one test
        // puts a plain file straight into it.
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

TEST_F(WriteFile, CreatesFoldersAndReplacesOldContent) {
    const fs::path path = root_ / "a" / "b" / "file.bin";
    std::string error;
    // The second content is shorter on purpose: overwriting in place without truncating would read
    // back as 9, 2, 3, 4, 5.
    const std::vector<unsigned char> first = {1, 2, 3, 4, 5}, second = {9};
    ASSERT_TRUE(WriteFileAtomically(path, first, error)) << error;
    ASSERT_TRUE(WriteFileAtomically(path, second, error)) << error;
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> read((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    EXPECT_EQ(read, second);
    EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1)
        << "no temporary file is left beside it";
}

TEST_F(WriteFile, FailureIsReportedAndLeavesNothingBehind) {
    // The parent "folder" is a plain file, so nothing can be written below it.
    const fs::path blocker = root_ / "blocker";
    std::ofstream(blocker) << "x";
    std::string error;
    const std::vector<unsigned char> bytes = {1};
    EXPECT_FALSE(WriteFileAtomically(blocker / "out.jpg", bytes, error));
    EXPECT_NE(error.find("blocker"), std::string::npos) << error;
    // The one entry left is the blocker itself.
    EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace tessaro::assetgen
