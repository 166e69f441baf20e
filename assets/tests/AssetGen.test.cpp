/*
 * Calls RunAssetGen in process, as a command line would, and checks its exit code, what it prints
 * to the two streams and which files appear on disk. The fixture gives each test a scratch folder,
 * and its Run and Files helpers reduce a call to fresh text and a sorted list of paths that can be
 * compared whole. The codes expected are 0 for success, 1 when a file can't be written and 2 for a
 * wrong argument.
 */
#include "AssetGen.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "Pictures.hpp"

namespace tessaro::assetgen {
namespace {

namespace fs = std::filesystem;

class AssetGenCli : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ =
            fs::temp_directory_path() /
            ("assetgen-cli-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted run may have left. The folder isn't created again, so the
        // tool has to make it itself.
        fs::remove_all(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    int Run(std::vector<std::string> args) {
        // Drops the text of the previous call; otherwise a message from one case could satisfy the
        // check of the next.
        out_.str("");
        err_.str("");
        return RunAssetGen(args, out_, err_);
    }

    std::vector<std::string> Files() const {
        std::vector<std::string> files;
        // The iterator below would throw on a missing folder, which is the normal state after a
        // usage error.
        if (!fs::exists(root_)) return files;
        for (const auto& entry : fs::recursive_directory_iterator(root_)) {
            if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), root_).generic_string());
        }
        // Directory iteration has no specified order, so an exact comparison needs the sort.
        std::sort(files.begin(), files.end());
        return files;
    }

    fs::path root_;
    std::ostringstream out_, err_;
};

TEST_F(AssetGenCli, UsageErrorsNameTheProblemAndWriteNothing) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"logo"}, "--out is required"},
        {{"--out"}, "--out needs a folder"},
        {{"--out", root_.string(), "sprites"}, "unknown item \"sprites\""},
        {{"--out", root_.string(), "picture:nowhere"}, "no picture named \"nowhere\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.args), 2) << c.message;
        EXPECT_NE(err_.str().find(c.message), std::string::npos) << err_.str();
    }
    EXPECT_TRUE(Files().empty());
}

TEST_F(AssetGenCli, WritesOnlyTheItemsAsked) {
    ASSERT_EQ(Run({"--out", root_.string(), "logo", "sounds"}), 0) << err_.str();
    const std::vector<std::string> expected = {"logo.png",        "sounds/click.wav", "sounds/confetti.wav",
                                               "sounds/drop.wav", "sounds/grab.wav",  "sounds/hint.wav",
                                               "sounds/lose.wav", "sounds/snap.wav",  "sounds/win.wav"};
    EXPECT_EQ(Files(), expected);
}

TEST_F(AssetGenCli, APictureComesWithItsPreview) {
    ASSERT_EQ(Run({"--out", root_.string(), "--png-previews", "picture:tiles"}), 0) << err_.str();
    const std::vector<std::string> expected = {"pictures/tiles.jpg", "previews/tiles.jpg",
                                               "previews/tiles.png"};
    EXPECT_EQ(Files(), expected);
}

TEST_F(AssetGenCli, AFolderThatCannotBeWrittenFails) {
    fs::create_directories(root_);
    // The temporary stream closes at the end of this statement, so a plain file already stands
    // where the tool wants its folder.
    std::ofstream(root_ / "file") << "x";
    EXPECT_EQ(Run({"--out", (root_ / "file").string(), "logo"}), 1);
    EXPECT_NE(err_.str().find("file"), std::string::npos) << err_.str();
}

TEST_F(AssetGenCli, ListsThePictures) {
    ASSERT_EQ(Run({"--list"}), 0);
    std::string expected;
    for (const PictureRecipe& recipe : Pictures()) expected += std::string(recipe.name) + "\n";
    EXPECT_EQ(out_.str(), expected);
}

}  // namespace
}  // namespace tessaro::assetgen
