// Input over the game's limits is refused with a message that says which limit, before the game
// spends memory on it. (Downloads over the size cap or past their timeout, and pictures with a side
// over Texture::kMaxSide, are covered with the web client and the image functions.)
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "HeadlessWorld.hpp"
#include "scenes/Catalogue.hpp"
#include "scenes/GameAssets.hpp"

namespace tessaro::test {
namespace {

using scenes::kMaxCatalogueBytes;
using scenes::kMaxCatalogueEntries;

// A file of `size` bytes that takes no room on disk (a hole).
std::string SparseFile(const std::string& folder, const std::string& name, std::uintmax_t size) {
    const std::string path = folder + "/" + name;
    std::ofstream(path).put(' ');
    std::filesystem::resize_file(path, size);
    return path;
}

TEST(Limits, ACatalogueWithTooManyPuzzlesKeepsTheFirstOnesAndSaysSo) {
    std::string text = R"({"puzzles": [)";
    for (int i = 0; i <= kMaxCatalogueEntries; ++i)
        text +=
            std::string(i ? "," : "") + R"({"name": "p)" + std::to_string(i) + R"(", "picture": "p.jpg"})";
    text += "]}";
    const scenes::Catalogue c = scenes::ParseCatalogue(text, "many.json");
    EXPECT_EQ(c.entries.size(), static_cast<size_t>(kMaxCatalogueEntries));
    ASSERT_EQ(c.problems.size(), 1u);
    EXPECT_EQ(c.problems[0], "many.json: more than 500 puzzles; the rest were left out");
}

TEST(Limits, ACatalogueFileOverItsSizeIsNotReadAndTheLogSaysWhy) {
    HeadlessWorld hw;
    const std::string path = SparseFile(hw.dataFolder(), "huge.json", kMaxCatalogueBytes + 1);
    const scenes::Catalogue c = scenes::LoadCatalogue(path);
    EXPECT_TRUE(c.entries.empty());
    const std::string message =
        path + ": the catalogue is 1048577 bytes, more than the limit of 1048576; no puzzles were read";
    ASSERT_EQ(c.problems.size(), 1u);
    EXPECT_EQ(c.problems[0], message);
    EXPECT_TRUE(hw.LogContains(LogLevel::Warning, message));
}

// Only a regular file is read as a catalogue: a named pipe would hold the game until somebody
// writes into it, and a folder has no size to read.
TEST(Limits, ACatalogueThatIsNoRegularFileIsRefusedWithItsKind) {
    HeadlessWorld hw;
    const std::string fifo = hw.dataFolder() + "/pipe.json", folder = hw.dataFolder() + "/folder.json";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(folder);
    for (const auto& [path, kind] : {std::pair{fifo, "a named pipe (FIFO)"}, std::pair{folder, "a folder"}}) {
        const scenes::Catalogue c = scenes::LoadCatalogue(path);
        EXPECT_TRUE(c.entries.empty());
        ASSERT_EQ(c.problems.size(), 1u);
        EXPECT_EQ(c.problems[0], path + ": the catalogue cannot be read (" + path + " is " + kind +
                                     ", not a file); no puzzles are available");
        EXPECT_EQ(c.problems[0].find("9223372036854775807"), std::string::npos);
    }
}

TEST(Limits, APictureFileOverItsSizeIsRefusedBeforeItIsRead) {
    HeadlessWorld hw;
    const std::string path = SparseFile(hw.dataFolder(), "huge.jpg", (64u << 20) + 1);
    std::string error;
    EXPECT_FALSE(scenes::GameAssets::LoadImageFile(path, &error));
    EXPECT_EQ(error, path + " is 67108865 bytes, more than the limit of 67108864");
}

}  // namespace
}  // namespace tessaro::test
