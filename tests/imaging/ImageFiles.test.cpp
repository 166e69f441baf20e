#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ImagingTestSupport.hpp"
#include "LocalHttpServer.hpp"

// An independent reader for the written files (stb's header is a system header: no warnings).
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace tessaro::test {
namespace {

namespace fs = std::filesystem;

class ImageFilesTest : public ImagingTest {
  protected:
    std::string folder() const { return headless.dataFolder(); }
    std::string FileAddress(const std::string& name) const { return "file://" + folder() + "/" + name; }
    std::vector<std::string> FolderNames() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> PngNames() const {
        std::vector<std::string> names;
        for (const std::string& n : FolderNames())
            if (n.size() > 4 && n.substr(n.size() - 4) == ".png") names.push_back(n);
        return names;
    }
    // Asks for the address frame after frame until the request has failed.
    void WaitForFailure(const std::string& address) {
        ASSERT_EQ(TU::LoadTexture(address), nullptr);
        bool failed = false;
        ASSERT_TRUE(headless.StepUntilWithin([&] {
            if (failed) return true;
            log().ClearCaptured();
            EXPECT_EQ(TU::LoadTexture(address), nullptr);
            failed = !Logged(LogLevel::Info, "is still downloading");
            return failed;
        }));
    }
    // The three lines of a failed load, in order, with the given reason in the third.
    void ExpectLoadFailure(const std::string& path, const std::string& reason) {
        const auto& entries = headless.logEntries();
        ASSERT_GE(entries.size(), 3u) << path;
        const LogEntry* last = &entries[entries.size() - 3];
        EXPECT_EQ(last[0].level, LogLevel::Warning);
        EXPECT_EQ(last[0].text, "Probably this is wrong external source: " + path);
        EXPECT_EQ(last[1].level, LogLevel::Info);
        EXPECT_EQ(last[1].text,
                  "DON'T FORGET: the path should starts from 'http://'(for online image) or from "
                  "'file://'(for local)");
        EXPECT_EQ(last[2].level, LogLevel::Info);
        EXPECT_NE(last[2].text.find(reason), std::string::npos) << last[2].text;
    }
};

TEST_F(ImageFilesTest, SavedPngLoadsBackTheSamePixelsTopRowFirstInTheFile) {
    auto source = MakeTexture(5, 3, RandomPixels(15, 4));
    ASSERT_TRUE(TU::SaveAsPNG(source, "shot"));
    const std::string path = folder() + "/shot.png";

    // PNG rows run top-down: the file's first row is the texture's top row (y = 2).
    int w = 0, h = 0, channels = 0;
    stbi_uc* decoded = stbi_load(path.c_str(), &w, &h, &channels, 4);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    for (int x = 0; x < 5; ++x) {
        Color32 top = At(*source, x, 2);
        EXPECT_EQ((Color32{decoded[4 * x], decoded[4 * x + 1], decoded[4 * x + 2], decoded[4 * x + 3]}), top);
    }
    stbi_image_free(decoded);

    auto loaded = TU::LoadTexture("file://" + path);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->data(), source->data());
    EXPECT_EQ(loaded->name, "shot");
    EXPECT_GE(loaded->version(), 2u);
}

TEST_F(ImageFilesTest, SavingAgainReplacesTheFileAndLeavesNothingElse) {
    ASSERT_TRUE(TU::SaveAsPNG(NumberedTexture(4, 4), "shot"));
    auto second = MakeTexture(2, 3, RandomPixels(6, 8));
    ASSERT_TRUE(TU::SaveAsPNG(second, "shot"));
    EXPECT_EQ(PngNames(), std::vector<std::string>{"shot.png"});
    for (const std::string& n : FolderNames())
        EXPECT_EQ(n.find("shot.png."), std::string::npos) << "leftover " << n;
    auto loaded = TU::LoadTexture(FileAddress("shot.png"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->data(), second->data());
}

// The file name is outside input: it may only name a file of the data folder itself.
TEST_F(ImageFilesTest, FileNamesThatLeaveTheDataFolderAreRefused) {
    const fs::path parent = fs::path(folder()).parent_path();
    auto texture = NumberedTexture(2, 2);
    for (std::string name :
         {"sub/shot", "../shot", "/tmp/tessaro-shot", "..", "a\\b", "", "line\nbreak", "x..y"}) {
        log().ClearCaptured();
        EXPECT_FALSE(TU::SaveAsPNG(texture, name)) << name;
        EXPECT_TRUE(Logged(LogLevel::Warning, "SaveAsPNG refused the file name")) << name;
    }
    // A name with a line break is quoted with the break escaped, not as a second log line.
    log().ClearCaptured();
    EXPECT_FALSE(TU::SaveAsPNG(texture, "line\nbreak"));
    EXPECT_TRUE(Logged(LogLevel::Warning, "SaveAsPNG refused the file name \"line\\nbreak\""));
    EXPECT_TRUE(PngNames().empty());
    EXPECT_FALSE(fs::exists(parent / "shot.png"));
    EXPECT_FALSE(fs::exists("/tmp/tessaro-shot.png"));
}

TEST_F(ImageFilesTest, EscapedAddressesAndLocalhostLoad) {
    auto source = NumberedTexture(3, 2);
    ASSERT_TRUE(TU::SaveAsPNG(source, "with space"));
    auto loaded = TU::LoadTexture("file://localhost" + folder() + "/with%20space.png");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->data(), source->data());
    EXPECT_EQ(loaded->name, "with space");
}

TEST_F(ImageFilesTest, FailedLoadsLogTheThreeLines) {
    std::ofstream(folder() + "/notes.png") << "not an image";
    ASSERT_TRUE(TU::SaveAsPNG(Texture::Create(Texture::kMaxSide + 1, 1), "wide"));
    // A PNG whose image data chunk claims 2 GB in a file of a few dozen bytes.
    ASSERT_TRUE(TU::SaveAsPNG(NumberedTexture(2, 2), "damaged"));
    {
        const std::string path = folder() + "/damaged.png";
        std::string png(fs::file_size(path), '\0');
        std::ifstream(path, std::ios::binary).read(png.data(), static_cast<std::streamsize>(png.size()));
        const std::size_t idat = png.find("IDAT");
        ASSERT_NE(idat, std::string::npos);
        png.replace(idat - 4, 4, "\x7f\xff\xff\xf0");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << png;
    }
    struct Case {
        std::string path, reason;
    };
    // Sources that cannot be read: the three lines.
    const Case cases[] = {
        {FileAddress("missing.png"), "No such file or directory"},
        {"file://" + folder(), "is a folder, not a file"},
        {"ftp://example.com/a.png", "is not a picture address"},
        {"pictures/a.png", "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(TU::LoadTexture(c.path), nullptr);
        ExpectLoadFailure(c.path, c.reason);
    }
    // Bytes that are no picture: one warning that says what is wrong with them.
    const Case pictures[] = {
        {FileAddress("notes.png"), "The file is not a PNG or JPEG picture"},
        {FileAddress("damaged.png"), "a chunk runs past the end of the file"},
    };
    for (const Case& c : pictures) {
        SCOPED_TRACE(c.path);
        log().ClearCaptured();
        EXPECT_EQ(TU::LoadTexture(c.path), nullptr);
        ASSERT_EQ(headless.logEntries().size(), 1u);
        EXPECT_EQ(headless.logEntries()[0].level, LogLevel::Warning);
        EXPECT_EQ(headless.logEntries()[0].text.rfind(
                      "The file at " + c.path + " is not a picture that can be opened: ", 0),
                  0u);
        EXPECT_NE(headless.logEntries()[0].text.find(c.reason), std::string::npos)
            << headless.logEntries()[0].text;
    }
    // A side over the largest texture is scaled down while it is decoded, not refused.
    auto wide = TU::LoadTexture(FileAddress("wide.png"));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->width(), 8193);
    EXPECT_EQ(wide->height(), 1);
}

#if TESSARO_IMAGING_HAS_WEB
// http addresses load through the picture loader over the frames: LoadTexture never waits for the
// network; the first call starts the download, and a call once it is done returns the picture.
TEST_F(ImageFilesTest, DownloadsLoadAndFailuresLogTheThreeLines) {
    auto source = MakeTexture(4, 3, RandomPixels(12, 13));
    ASSERT_TRUE(TU::SaveAsPNG(source, "remote"));
    const std::string pngPath = folder() + "/remote.png";
    std::string png(fs::file_size(pngPath), '\0');
    std::ifstream(pngPath, std::ios::binary).read(png.data(), static_cast<std::streamsize>(png.size()));
    int closedPort = 0;
    {
        LocalHttpServer server({{"/pics/remote.png", {200, png}}, {"/broken.png", {200, "not an image"}}});
        ASSERT_NE(server.port(), 0);
        closedPort = server.port();

        const std::string address = server.Address("/pics/remote.png");
        EXPECT_EQ(TU::LoadTexture(address), nullptr) << "not there yet";
        EXPECT_TRUE(Logged(LogLevel::Info, "is still downloading"));
        std::shared_ptr<Texture> loaded;
        ASSERT_TRUE(headless.StepUntilWithin([&] {
            if (!loaded) loaded = TU::LoadTexture(address);
            return loaded != nullptr;
        }));
        EXPECT_EQ(loaded->data(), source->data());
        EXPECT_EQ(loaded->name, "remote");

        const std::string missing = server.Address("/nothing.png");
        WaitForFailure(missing);
        ExpectLoadFailure(missing, "404");

        const std::string broken = server.Address("/broken.png");
        WaitForFailure(broken);
        EXPECT_TRUE(
            Logged(LogLevel::Warning, "The file at " + broken + " is not a picture that can be opened"));
    }
    // Nothing listens there any more: a network error.
    const std::string refused = "http://127.0.0.1:" + std::to_string(closedPort) + "/remote.png";
    WaitForFailure(refused);
    ExpectLoadFailure(refused, "");
    EXPECT_FALSE(headless.logEntries().back().text.empty());
}
#endif

}  // namespace
}  // namespace tessaro::test
