// The web client against a local server on 127.0.0.1 and against local files.
#include "platform/web/WebClient.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

#include "HeadlessWorld.hpp"
#include "TestHttpServer.hpp"
#include "TestImages.hpp"
#include "platform/web/ImageDecoder.hpp"

namespace tessaro {
namespace {

using test::TestHttpServer;

class WebClientTest : public ::testing::Test {
  protected:
    // Steps frames (with a little real time between them, as a game's frames have) until the
    // request ends; at most 10 s. Returns the number of frames it took.
    int StepUntilDone(const std::shared_ptr<WebRequest>& request) {
        int frames = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!request->done() && std::chrono::steady_clock::now() < deadline) {
            hw.Step();
            ++frames;
            if (!request->done()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return frames;
    }
    std::string TempFile(const std::string& name) { return hw.dataFolder() + "/" + name; }

    test::HeadlessWorld hw;
    WebClient& client = WebClient::Of(hw.world());
    TestHttpServer server;
};

TEST_F(WebClientTest, DownloadsAndDecodesAPngAndAJpeg) {
    auto picture = test::PatternTexture(40, 30);
    server.Route("/pics/lake.png",
                 {200, "OK", {{"Content-Type", "image/png"}}, test::AsString(test::EncodePng(*picture))});
    server.Route("/sea%20side.jpg", {200, "OK", {}, test::AsString(test::EncodeJpeg(*picture))});

    auto png = client.FetchTexture(server.Url("/pics/lake.png?size=big"));
    auto jpeg = client.FetchTexture(server.Url("/sea%20side.jpg"));
    EXPECT_FALSE(png->done());
    StepUntilDone(png);
    StepUntilDone(jpeg);

    ASSERT_TRUE(png->succeeded()) << png->error();
    EXPECT_EQ(png->responseCode(), 200);
    ASSERT_TRUE(png->texture());
    EXPECT_EQ(png->texture()->name, "lake");
    EXPECT_EQ(png->texture()->data(), picture->data());  // bottom row first, as textures keep them
    EXPECT_TRUE(png->data().empty()) << "the encoded bytes are dropped once decoded";

    ASSERT_TRUE(jpeg->succeeded()) << jpeg->error();
    EXPECT_EQ(jpeg->texture()->name, "sea side");
    EXPECT_EQ(jpeg->texture()->width(), 40);
    EXPECT_EQ(jpeg->texture()->height(), 30);
    EXPECT_EQ(client.activeCount(), 0);
}

TEST_F(WebClientTest, HttpErrorsAndNetworkErrorsAreToldApart) {
    std::string missingFile = "file://" + TempFile("nowhere.png");
    auto notFound = client.Fetch(server.Url("/missing"));
    auto refused =
        client.Fetch("http://127.0.0.1:" + std::to_string(TestHttpServer::ClosedPort()) + "/x.png");
    auto noFile = client.FetchTexture(missingFile);
    StepUntilDone(notFound);
    StepUntilDone(refused);
    StepUntilDone(noFile);

    EXPECT_EQ(notFound->result(), WebResult::HttpError);
    EXPECT_TRUE(notFound->isHttpError());
    EXPECT_FALSE(notFound->isNetworkError());
    EXPECT_EQ(notFound->responseCode(), 404);
    EXPECT_EQ(notFound->error(), "HTTP/1.1 404 Not Found");

    EXPECT_EQ(refused->result(), WebResult::NetworkError);
    EXPECT_NE(refused->error().find("Failed to connect to 127.0.0.1"), std::string::npos) << refused->error();

    EXPECT_EQ(noFile->result(), WebResult::NetworkError);
    EXPECT_FALSE(noFile->error().empty());
}

TEST_F(WebClientTest, BodiesOverTheLimitEndTheRequest) {
    const std::string big(5000, 'x');
    server.Route("/sized", {200, "OK", {}, big, true, false});
    server.Route("/unsized", {200, "OK", {}, big, false, false});
    WebRequestOptions options;
    options.maxBytes = 1000;
    for (const char* route : {"/sized", "/unsized"}) {
        SCOPED_TRACE(route);
        auto request = client.Fetch(server.Url(route), options);
        StepUntilDone(request);
        EXPECT_EQ(request->result(), WebResult::NetworkError);
        EXPECT_EQ(request->error(), "The download is larger than the limit of 1000 bytes");
        EXPECT_TRUE(request->data().empty());
    }
    auto small = client.Fetch(server.Url("/sized"));  // the default limit lets it through
    StepUntilDone(small);
    EXPECT_TRUE(small->succeeded());
    EXPECT_EQ(small->data().size(), big.size());
}

TEST_F(WebClientTest, RedirectsStayOnHttp) {
    const std::string localPng = TempFile("secret.png");
    test::WriteFile(localPng, test::EncodePng(*test::PatternTexture(4, 4)));
    server.Route("/to-file", {302, "Found", {{"Location", "file://" + localPng}}, "", true, false});
    server.Route("/to-http", {302, "Found", {{"Location", server.Url("/real.png")}}, "", true, false});
    server.Route("/real.png", {200, "OK", {}, test::AsString(test::EncodePng(*test::PatternTexture(3, 2)))});

    auto toFile = client.FetchTexture(server.Url("/to-file"));
    auto toHttp = client.FetchTexture(server.Url("/to-http"));
    StepUntilDone(toFile);
    StepUntilDone(toHttp);

    EXPECT_EQ(toFile->result(), WebResult::NetworkError)
        << "a server must not make the client read local files";
    EXPECT_NE(toFile->error().find("file"), std::string::npos) << toFile->error();
    EXPECT_FALSE(toFile->texture());
    ASSERT_TRUE(toHttp->succeeded()) << toHttp->error();
    EXPECT_EQ(toHttp->texture()->width(), 3);
}

TEST_F(WebClientTest, OnlyHttpHttpsAndFileAddressesAreFetched) {
    const std::string localPng = TempFile("here.png");
    test::WriteFile(localPng, test::EncodePng(*test::PatternTexture(5, 6)));
    auto local = client.FetchTexture("FILE://" + localPng);
    StepUntilDone(local);
    ASSERT_TRUE(local->succeeded()) << local->error();
    EXPECT_EQ(local->texture()->name, "here");
    EXPECT_EQ(local->responseCode(), 0);

    for (const std::string url : {"ftp://127.0.0.1/a.png", "lake.png", "gopher://x", "http://a\nb", ""}) {
        auto r = client.Fetch(url);
        EXPECT_TRUE(r->done()) << url << ": refused at once";
        EXPECT_EQ(r->result(), WebResult::NetworkError) << url;
        EXPECT_NE(r->error().find("Unsupported address"), std::string::npos) << r->error();
    }
    EXPECT_EQ(client.activeCount(), 0);
}

TEST_F(WebClientTest, ASilentServerTimesOutWithoutBlockingTheFrames) {
    server.Route("/silent", {200, "OK", {}, "", true, true});
    WebRequestOptions options;
    options.totalTimeoutMs = 300;
    auto request = client.FetchTexture(server.Url("/silent"), options);
    int frames = StepUntilDone(request);

    EXPECT_EQ(request->result(), WebResult::NetworkError);
    EXPECT_NE(request->error().find("timed out"), std::string::npos) << request->error();
    // Each frame returned while the server kept quiet: the wait was spread over many frames.
    EXPECT_GT(frames, 10);
}

TEST_F(WebClientTest, ANotImageOrTruncatedPictureIsADecodeError) {
    auto png = test::EncodePng(*test::PatternTexture(64, 64));
    std::vector<std::uint8_t> truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    server.Route("/text.png", {200, "OK", {}, "this is not a picture"});
    server.Route("/half.png", {200, "OK", {}, test::AsString(truncated)});
    for (const char* route : {"/text.png", "/half.png"}) {
        SCOPED_TRACE(route);
        auto r = client.FetchTexture(server.Url(route));
        StepUntilDone(r);
        EXPECT_EQ(r->result(), WebResult::DecodeError);
        EXPECT_FALSE(r->isNetworkError() || r->isHttpError());
        EXPECT_FALSE(r->texture());
        EXPECT_FALSE(r->error().empty());
    }
}

TEST_F(WebClientTest, ARequestNobodyWaitsForIsDropped) {
    server.Route("/silent", {200, "OK", {}, "", true, true});
    client.Fetch(server.Url("/silent"));  // the returned request is thrown away
    EXPECT_EQ(client.activeCount(), 1);
    hw.Step();
    EXPECT_EQ(client.activeCount(), 0);
}

TEST_F(WebClientTest, ARoutineWaitsForTheRequest) {
    server.Route("/a.png", {200, "OK", {}, test::AsString(test::EncodePng(*test::PatternTexture(2, 2)))});
    struct Waiter : Component {
        std::shared_ptr<WebRequest> seen;
        int resumedOnFrame = -1;
        FrameRoutine Fetch(std::string url) {
            auto request = WebClient::Of(world()).FetchTexture(url);
            WaitForRequest wait(request);
            std::shared_ptr<WebRequest> done = co_await wait;
            seen = done;
            resumedOnFrame = world().time.frameCount();
        }
    };
    auto& waiter = hw.world().CreateObject("waiter").AddComponent<Waiter>();
    waiter.StartRoutine(waiter.Fetch(server.Url("/a.png")));
    EXPECT_FALSE(waiter.seen);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!waiter.seen && std::chrono::steady_clock::now() < deadline) {
        hw.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(waiter.seen);
    EXPECT_TRUE(waiter.seen->succeeded());
    EXPECT_GT(waiter.resumedOnFrame, 0);
}

TEST(ImageDecoder, RefusesOversizedAndBrokenFilesBeforeDecoding) {
    std::string error;
    EXPECT_FALSE(DecodeImage({}, &error));
    EXPECT_EQ(error, "The image file is empty");

    // A valid PNG header claiming 20000 x 10 pixels; the refusal comes from the header alone.
    auto png = test::EncodePng(*test::PatternTexture(2, 10));
    const std::uint32_t w = 20000;
    png[16] = static_cast<std::uint8_t>(w >> 24);
    png[17] = static_cast<std::uint8_t>(w >> 16);
    png[18] = static_cast<std::uint8_t>(w >> 8);
    png[19] = static_cast<std::uint8_t>(w);
    EXPECT_FALSE(DecodeImage(png, &error));
    EXPECT_EQ(error, "The image is 20000x10 pixels; sides over 16384 are refused");
}

// A PNG's chunks must fit in the file: a length field past the end would make the decoder reserve
// that much memory before it reads anything.
TEST(ImageDecoder, RefusesAPngWhoseChunksRunPastTheEnd) {
    // The fuzzer's find (tests/fuzz/regressions/fuzz_image/png-idat-length-past-end.png): an IDAT
    // chunk that says it holds 1.6 GB in a file of 84 bytes.
    const std::vector<std::uint8_t> fuzzed = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
        0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x9d, 0x74, 0x5e, 0x1a, 0x00,
        0x00, 0x00, 0x1b, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d,
        0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x08, 0x06, 0x00, 0x00,
        0x2f, 0x2d, 0x00, 0x00, 0x60, 0x60, 0x00, 0x00, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x82,
    };
    const std::vector<std::uint8_t> good = test::EncodePng(*test::PatternTexture(3, 2));
    ASSERT_TRUE(DecodeImage(good));
    // The first chunk after the signature is IHDR; the next one (at 33) is the first IDAT: it is
    // made to claim 64 KiB more than it has.
    std::vector<std::uint8_t> longIdat = good;
    longIdat[33 + 1] = static_cast<std::uint8_t>(longIdat[33 + 1] + 1);
    std::vector<std::uint8_t> cutInHeader(good.begin(), good.begin() + 20);
    std::vector<std::uint8_t> lengthWithoutChunk(good.begin(), good.begin() + 8);
    lengthWithoutChunk.insert(lengthWithoutChunk.end(),
                              {0x7f, 0xff, 0xff, 0xff, 'I', 'D', 'A', 'T', 0, 0, 0, 0});

    for (const auto& [name, bytes] :
         {std::pair{"fuzzed", fuzzed}, std::pair{"longIdat", longIdat}, std::pair{"cutInHeader", cutInHeader},
          std::pair{"lengthWithoutChunk", lengthWithoutChunk}}) {
        std::string error;
        EXPECT_FALSE(DecodeImage(bytes, &error)) << name;
        EXPECT_EQ(error, "The image file is a damaged PNG: a chunk runs past the end of the file") << name;
    }
}

TEST(ImageDecoder, NamesComeFromTheAddressFileName) {
    struct Case {
        const char* url;
        const char* name;
    };
    for (const Case& c : {Case{"http://host/pics/lake.png", "lake"}, Case{"file:///tmp/a.b.jpg", "a.b"},
                          Case{"https://host/x/sea%20side.png?v=2#top", "sea side"}, Case{"http://host", ""},
                          Case{"http://host/", ""}, Case{"file:///tmp/.hidden", ".hidden"}}) {
        EXPECT_EQ(ImageNameFromAddress(c.url), c.name) << c.url;
    }
}

}  // namespace
}  // namespace tessaro
