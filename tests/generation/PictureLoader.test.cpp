// The one picture pipeline: addresses, files, downloads, limits, errors as values and their log
// lines, against local files and a local server on 127.0.0.1.
#include "platform/web/PictureLoader.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "HeadlessWorld.hpp"
#include "TestHttpServer.hpp"
#include "TestImages.hpp"

namespace tessaro {
namespace {

using test::TestHttpServer;

// Exercises the path from a typed address to a decoded texture or an error value. The fixture's
// tests share one headless world, the loader that belongs to it and a 40 x 30 pattern picture;
// local pictures are written into the world's data folder and web pictures come from a server
// started by the test. A load begins with Load, then the world is stepped until the request is
// done, because the loader works inside frames. Refusals decided before any reading can be checked
// straight after Load, without a step.
class PictureLoaderTest : public ::testing::Test {
  protected:
    // Steps the world until the request is done. A timeout is recorded but does not stop the test,
    // so the request may come back unfinished and callers check its result themselves.
    std::shared_ptr<PictureRequest> LoadAndWait(const std::string& address) {
        auto request = loader.Load(address);
        EXPECT_TRUE(hw.StepUntilWithin([&] { return request->done(); })) << address;
        return request;
    }
    std::string Path(const std::string& name) { return hw.dataFolder() + "/" + name; }

    // Declared before loader, which is initialised from hw.world(): members are initialised in the
    // order of declaration.
    test::HeadlessWorld hw;
    PictureLoader& loader = PictureLoader::Of(hw.world());
    std::shared_ptr<Texture> picture = test::PatternTexture(40, 30);
};

TEST(PictureAddress, IsReadOnceInto_ASourceAndAPath) {
    struct Case {
        const char* typed;
        PictureSource source;
        const char* pathOrUrl;
        const char* name;
    };
    // Decoding happens once and only where an address calls for it. "%2541" in a file address
    // turns into "%41" and is not decoded again to "A", while a plain path keeps its "%41"
    // untouched. Web addresses stay as typed, upper-case scheme included; just the name taken from
    // them is decoded and loses its query, fragment and extension.
    for (const Case& c : {
             Case{"/tmp/a#1?x%41.png", PictureSource::File, "/tmp/a#1?x%41.png", "a#1?x%41"},
             Case{"  /tmp/lake.jpg \n", PictureSource::File, "/tmp/lake.jpg", "lake"},
             Case{"file:///tmp/sea%20side.png", PictureSource::File, "/tmp/sea side.png", "sea side"},
             Case{"FILE://localhost/tmp/%2541.png", PictureSource::File, "/tmp/%41.png", "%41"},
             Case{"http://host/pics/lake.png?size=big#top", PictureSource::Http,
                  "http://host/pics/lake.png?size=big#top", "lake"},
             Case{"HTTPS://host/x/sea%20side.png", PictureSource::Https, "HTTPS://host/x/sea%20side.png",
                  "sea side"},
             Case{"http://host", PictureSource::Http, "http://host", ""},
             Case{"ftp://host/a.png", PictureSource::Invalid, "", ""},
             Case{"file://otherhost/a.png", PictureSource::Invalid, "", ""},
             Case{"http:///a.png", PictureSource::Invalid, "", ""},
             Case{"http://a\nb", PictureSource::Invalid, "", ""},
             Case{"", PictureSource::Invalid, "", ""},
         }) {
        SCOPED_TRACE(c.typed);
        const PictureAddress a = ParsePictureAddress(c.typed);
        EXPECT_EQ(a.source, c.source);
        EXPECT_EQ(a.isFile() ? a.path : a.url, c.pathOrUrl);
        EXPECT_EQ(PictureName(a), c.name);
        // Ties the two together: a refused address must carry a problem text, and an accepted one
        // must not.
        EXPECT_EQ(a.valid(), a.problem.empty());
    }
    // A relative path is taken from the working folder.
    EXPECT_EQ(ParsePictureAddress("pics/a.png").path,
              (std::filesystem::current_path() / "pics/a.png").string());
}

TEST_F(PictureLoaderTest, DownloadsAndFilesDecodeIntoNamedTextures) {
    TestHttpServer server;
    // Registered without a query, yet requested below with "?size=big", so the test server has to
    // match on the path alone.
    server.Route("/pics/lake.png", {200, "OK", {}, test::AsString(test::EncodePng(*picture))});
    server.Route("/sea%20side.jpg", {200, "OK", {}, test::AsString(test::EncodeJpeg(*picture))});
    test::WriteFile(Path("here.png"), test::EncodePng(*picture));

    for (const std::string& address :
         {server.Url("/pics/lake.png?size=big"), "FILE://" + Path("here.png"), Path("here.png")}) {
        SCOPED_TRACE(address);
        auto r = LoadAndWait(address);
        ASSERT_TRUE(r->succeeded()) << r->error().text;
        // PNG is lossless, so the pixels can be compared exactly. JPEG is not, which is why the
        // last picture is checked by name and width.
        EXPECT_EQ(r->texture()->data(), picture->data());  // bottom row first, as textures keep them
        EXPECT_EQ(r->texture()->name, address[0] == 'h' ? "lake" : "here");
    }
    auto jpeg = LoadAndWait(server.Url("/sea%20side.jpg"));
    ASSERT_TRUE(jpeg->succeeded()) << jpeg->error().text;
    EXPECT_EQ(jpeg->texture()->name, "sea side");
    EXPECT_EQ(jpeg->texture()->width(), 40);
}

// File names as people make them: '#', '?' and '%41' are part of the name, not of an address.
TEST_F(PictureLoaderTest, FileNamesWithAddressCharactersOpen) {
    for (const std::string name : {"holiday #1.png", "what?.png", "100%41.png", "a%20b.png"}) {
        SCOPED_TRACE(name);
        test::WriteFile(Path(name), test::EncodePng(*picture));
        auto r = LoadAndWait(Path(name));
        ASSERT_TRUE(r->succeeded()) << r->error().text;
        // Drops the four characters of ".png", so "100%41.png" must give "100%41" and not "100A".
        EXPECT_EQ(r->texture()->name, name.substr(0, name.size() - 4));
    }
}

// Only regular files are read: a named pipe would hold the game until somebody writes into it.
TEST_F(PictureLoaderTest, OnlyRegularFilesAreOpened) {
    const std::string fifo = Path("pipe.png");
    // Asserted because without the pipe the path would be missing, and the load would fail for
    // another reason than the one tested.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(Path("folder.png"));
    struct Case {
        std::string path;
        std::string text;
    };
    for (const Case& c : {Case{fifo, fifo + " is a named pipe (FIFO), not a file"},
                          Case{Path("folder.png"), Path("folder.png") + " is a folder, not a file"},
                          Case{"/dev/zero", "/dev/zero is a device, not a file"}}) {
        SCOPED_TRACE(c.path);
        // Load is called directly, not through LoadAndWait: no frame runs in between, so the
        // refusal has to be complete when Load returns.
        auto r = loader.Load(c.path);
        EXPECT_TRUE(r->done()) << "refused when asked, before any read";
        EXPECT_EQ(r->error().kind, PictureErrorKind::NotRegularFile);
        EXPECT_EQ(r->error().text, c.text);
    }
}

TEST_F(PictureLoaderTest, FailuresAreValuesOfAKindAndAText) {
    TestHttpServer server;
    server.Route("/notes.png", {200, "OK", {}, "not a picture at all"});
    const auto png = test::EncodePng(*picture);
    // The first half keeps the PNG signature, so the bytes are recognised as a PNG and fail later,
    // in decoding. That separates Damaged from NotAPicture, which the plain text of notes.png
    // gives.
    server.Route(
        "/half.png",
        {200, "OK", {}, test::AsString({png.begin(), png.begin() + static_cast<long>(png.size() / 2)})});
    // Zeros are no picture either, but the size check comes first: 2000 bytes against a limit of
    // 1000 gives TooLarge, and no frame is needed to find out.
    test::WriteFile(Path("big.png"), std::vector<std::uint8_t>(2000, 0));
    PictureLoadOptions small;
    small.maxBytes = 1000;
    auto tooLarge = loader.Load(Path("big.png"), small);
    EXPECT_EQ(tooLarge->error().kind, PictureErrorKind::TooLarge);
    EXPECT_EQ(tooLarge->error().text, Path("big.png") + " is 2000 bytes, more than the limit of 1000");

    struct Case {
        std::string address;
        PictureErrorKind kind;
        std::string text;
    };
    // The texts are fragments, searched for inside the full message, so wording around them, such
    // as a port number after the host, does not matter.
    const Case cases[] = {
        {Path("missing.png"), PictureErrorKind::NotFound,
         "Couldn't open " + Path("missing.png") + ": No such file or directory"},
        {server.Url("/missing.png"), PictureErrorKind::Http, "HTTP/1.1 404 Not Found"},
        {"http://127.0.0.1:" + std::to_string(TestHttpServer::ClosedPort()) + "/a.png",
         PictureErrorKind::Network, "Failed to connect to 127.0.0.1"},
        {server.Url("/notes.png"), PictureErrorKind::NotAPicture, "The file is not a PNG or JPEG picture"},
        {server.Url("/half.png"), PictureErrorKind::Damaged, "The PNG picture is damaged"},
        {"ftp://127.0.0.1/a.png", PictureErrorKind::BadAddress,
         "\"ftp://127.0.0.1/a.png\" is not a picture address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        auto r = LoadAndWait(c.address);
        EXPECT_FALSE(r->succeeded());
        EXPECT_EQ(r->error().kind, c.kind);
        EXPECT_NE(r->error().text.find(c.text), std::string::npos) << r->error().text;
    }
}

TEST_F(PictureLoaderTest, TheLogLinesOfAFailureComeFromOnePlace) {
    auto missing = LoadAndWait(Path("missing.png"));
    test::WriteFile(Path("notes.png"), {'h', 'i'});
    auto notes = LoadAndWait(Path("notes.png"));
    // Cleared after both loads, so that the entries counted below come from the two LogFailure
    // calls.
    hw.world().log.ClearCaptured();
    PictureLoader::LogFailure(hw.world().log, *missing);
    PictureLoader::LogFailure(hw.world().log, *notes);
    const auto& log = hw.logEntries();
    // The missing file takes three entries and the file that is no picture takes one: 3 + 1 = 4.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].level, LogLevel::Warning);
    EXPECT_EQ(log[0].text, "Probably this is wrong external source: " + Path("missing.png"));
    EXPECT_EQ(
        log[1].text,
        "DON'T FORGET: the path should starts from 'http://'(for online image) or from 'file://'(for local)");
    EXPECT_EQ(log[2].text, missing->error().text);
    EXPECT_EQ(log[3].level, LogLevel::Warning);
    EXPECT_EQ(log[3].text, "The file at " + Path("notes.png") +
                               " is not a picture that can be opened: The file is not a PNG or JPEG picture");
}

// The loader moves its requests on once per frame within its budget: a large file takes several
// frames, and each frame returns.
TEST_F(PictureLoaderTest, LoadingIsSpreadOverFrames) {
    test::WriteFile(Path("tall.png"), test::EncodePng(*test::PatternTexture(300, 2000)));
    // A budget of 50 microseconds is far too short for decoding 300 x 2000 = 600,000 pixels in one
    // frame, so the work has to be carried over.
    loader.frameBudget = std::chrono::microseconds(50);
    auto r = loader.Load(Path("tall.png"));
    int frames = 0;
    // The cap ends the loop if the request never finishes; the assertion on succeeded then fails
    // instead of the test hanging.
    while (!r->done() && frames < 100000) {
        hw.Step();
        ++frames;
    }
    ASSERT_TRUE(r->succeeded()) << r->error().text;
    EXPECT_GT(frames, 3);
    EXPECT_EQ(r->texture()->height(), 2000);
}

TEST_F(PictureLoaderTest, ARoutineWaitsForThePicture) {
    TestHttpServer server;
    server.Route("/a.png", {200, "OK", {}, test::AsString(test::EncodePng(*test::PatternTexture(2, 2)))});
    struct Waiter : Component {
        std::shared_ptr<PictureRequest> seen;
        int resumedOnFrame = -1;
        // The url is taken by value, so the coroutine frame owns it. A reference to the temporary
        // string passed in would dangle once the routine is suspended.
        FrameRoutine Load(std::string url) {
            auto request = PictureLoader::Of(world()).Load(url);
            WaitForPicture wait(request);
            std::shared_ptr<PictureRequest> done = co_await wait;
            seen = done;
            resumedOnFrame = world().time.frameCount();
        }
    };
    auto& waiter = hw.world().CreateObject("waiter").AddComponent<Waiter>();
    waiter.StartRoutine(waiter.Load(server.Url("/a.png")));
    // Nothing is seen yet: starting the routine takes it at most to the co_await, and the download
    // needs later frames.
    EXPECT_FALSE(waiter.seen);
    ASSERT_TRUE(hw.StepUntilWithin([&] { return waiter.seen != nullptr; }));
    EXPECT_TRUE(waiter.seen->succeeded());
    // The field starts at -1, so a positive frame number shows that the routine resumed after the
    // world had advanced.
    EXPECT_GT(waiter.resumedOnFrame, 0);
}

}  // namespace
}  // namespace tessaro
