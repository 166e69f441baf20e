// The web client against a local server on 127.0.0.1.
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

namespace tessaro {
namespace {

using test::TestHttpServer;

// Each test gets a fresh world, client and server. The client does its work while the world steps,
// so a test starts requests, steps until they end and only then reads their results.
class WebClientTest : public ::testing::Test {
  protected:
    // Steps frames (with a little real time between them, as a game's frames have) until the
    // request ends; at most 10 s. Returns the number of frames it took.
    int StepUntilDone(const std::shared_ptr<WebRequest>& request) {
        int frames = 0;
        // The steady clock keeps the deadline right if the system time is changed. Reaching it
        // raises no failure here; the caller's checks on the result have to catch a request that
        // never ended.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!request->done() && std::chrono::steady_clock::now() < deadline) {
            hw.Step();
            ++frames;
            // The second look at done() saves a pointless sleep after the frame that ended the
            // request.
            if (!request->done()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return frames;
    }
    std::string TempFile(const std::string& name) { return hw.dataFolder() + "/" + name; }

    // The order of these members matters: client is a reference obtained from hw's world, so hw
    // must be built first. Destruction runs backwards, so the server stops while the world still
    // exists.
    test::HeadlessWorld hw;
    WebClient& client = WebClient::Of(hw.world());
    TestHttpServer server;
};

TEST_F(WebClientTest, HttpErrorsAndNetworkErrorsAreToldApart) {
    auto notFound = client.Fetch(server.Url("/missing"));
    auto refused =
        client.Fetch("http://127.0.0.1:" + std::to_string(TestHttpServer::ClosedPort()) + "/x.png");
    // Both requests were started before the first frame. If the second one ends while the first is
    // being waited for, its own wait returns at once with 0 frames.
    StepUntilDone(notFound);
    StepUntilDone(refused);

    EXPECT_EQ(notFound->result(), WebResult::HttpError);
    EXPECT_TRUE(notFound->isHttpError());
    EXPECT_FALSE(notFound->isNetworkError());
    EXPECT_EQ(notFound->responseCode(), 404);
    // An HTTP error carries the server's whole status line as its text, whereas the refused
    // connection below has no status and reports the connection failure.
    EXPECT_EQ(notFound->error(), "HTTP/1.1 404 Not Found");

    EXPECT_EQ(refused->result(), WebResult::NetworkError);
    EXPECT_NE(refused->error().find("Failed to connect to 127.0.0.1"), std::string::npos) << refused->error();
}

// A response whose headers are over the limit is refused as such, whether it is one huge line
// (which libcurl itself refuses, calling it "Out of memory") or many ordinary ones.
TEST_F(WebClientTest, HugeResponseHeadersAreNamedAsSuch) {
    // The single value is 1,048,576 bytes long. The other route sends 2000 headers with 100-byte
    // values, over 200,000 bytes in all though no line is long, so the limit must apply to the sum
    // as well.
    server.Route("/one-line", {200, "OK", {{"X-Big", std::string(1 << 20, 'a')}}, "body"});
    std::vector<std::pair<std::string, std::string>> many;
    for (int i = 0; i < 2000; ++i) many.emplace_back("X-H" + std::to_string(i), std::string(100, 'b'));
    server.Route("/many-lines", {200, "OK", many, "body"});
    for (const char* route : {"/one-line", "/many-lines"}) {
        SCOPED_TRACE(route);
        auto r = client.Fetch(server.Url(route));
        StepUntilDone(r);
        EXPECT_EQ(r->result(), WebResult::NetworkError);
        EXPECT_NE(r->error().find("response headers are too large"), std::string::npos) << r->error();
        // The wording libcurl uses for the one-line case must not leak into the message.
        EXPECT_EQ(r->error().find("memory"), std::string::npos) << r->error();
    }
}

TEST_F(WebClientTest, BodiesOverTheLimitEndTheRequest) {
    const std::string big(5000, 'x');
    server.Route("/sized", {200, "OK", {}, big, true, false});
    // Without a Content-Length the client cannot know the size in advance and has to notice the
    // excess while the 5000 bytes arrive. The sized route announces it in a header.
    server.Route("/unsized", {200, "OK", {}, big, false, false});
    WebRequestOptions options;
    options.maxBytes = 1000;
    for (const char* route : {"/sized", "/unsized"}) {
        SCOPED_TRACE(route);
        auto request = client.Fetch(server.Url(route), options);
        StepUntilDone(request);
        EXPECT_EQ(request->result(), WebResult::NetworkError);
        EXPECT_EQ(request->error(), "The download is larger than the limit of 1000 bytes");
        // A refused download leaves no partial data behind, even if some bytes arrived before the
        // limit was hit.
        EXPECT_TRUE(request->data().empty());
    }
    auto small = client.Fetch(server.Url("/sized"));  // the default limit lets it through
    StepUntilDone(small);
    EXPECT_TRUE(small->succeeded());
    EXPECT_EQ(small->data().size(), big.size());
}

TEST_F(WebClientTest, RedirectsStayOnHttp) {
    const std::string localPng = TempFile("secret.png");
    // The target really exists and is a valid picture, so the request cannot fail merely because
    // the file is absent.
    test::WriteFile(localPng, test::EncodePng(*test::PatternTexture(4, 4)));
    server.Route("/to-file", {302, "Found", {{"Location", "file://" + localPng}}, "", true, false});
    server.Route("/to-http", {302, "Found", {{"Location", server.Url("/real.png")}}, "", true, false});
    server.Route("/real.png", {200, "OK", {}, test::AsString(test::EncodePng(*test::PatternTexture(3, 2)))});

    auto toFile = client.Fetch(server.Url("/to-file"));
    auto toHttp = client.Fetch(server.Url("/to-http"));
    StepUntilDone(toFile);
    StepUntilDone(toHttp);

    EXPECT_EQ(toFile->result(), WebResult::NetworkError)
        << "a server must not make the client read local files";
    EXPECT_NE(toFile->error().find("file"), std::string::npos) << toFile->error();
    EXPECT_TRUE(toFile->data().empty());
    ASSERT_TRUE(toHttp->succeeded()) << toHttp->error();
    // The redirect target is 3 x 2 and the local file 4 x 4, so equal bytes also prove which
    // picture was delivered.
    EXPECT_EQ(toHttp->data(), test::EncodePng(*test::PatternTexture(3, 2)));
}

TEST_F(WebClientTest, OnlyHttpAndHttpsAddressesAreFetched) {
    for (const std::string url :
         {"ftp://127.0.0.1/a.png", "lake.png", "gopher://x", "http://a\nb", "", "file:///etc/passwd"}) {
        auto r = client.Fetch(url);
        // No frame has been stepped yet, so the refusal has to happen inside Fetch itself. That is
        // also why nothing is left active after the loop.
        EXPECT_TRUE(r->done()) << url << ": refused at once";
        EXPECT_EQ(r->result(), WebResult::NetworkError) << url;
        EXPECT_NE(r->error().find("Unsupported address"), std::string::npos) << r->error();
    }
    EXPECT_EQ(client.activeCount(), 0);
}

TEST_F(WebClientTest, ASilentServerTimesOutWithoutBlockingTheFrames) {
    server.Route("/silent", {200, "OK", {}, "", true, true});
    WebRequestOptions options;
    // The timeout is far below the 10 s that StepUntilDone allows, so the request ends by its own
    // limit and not by the helper's deadline.
    options.totalTimeoutMs = 300;
    auto request = client.Fetch(server.Url("/silent"), options);
    int frames = StepUntilDone(request);

    EXPECT_EQ(request->result(), WebResult::NetworkError);
    EXPECT_NE(request->error().find("timed out"), std::string::npos) << request->error();
    // Each frame returned while the server kept quiet: the wait was spread over many frames.
    EXPECT_GT(frames, 10);
}

TEST_F(WebClientTest, ARequestNobodyWaitsForIsDropped) {
    server.Route("/silent", {200, "OK", {}, "", true, true});
    client.Fetch(server.Url("/silent"));  // the returned request is thrown away
    // Losing the last outside reference does not remove the request at once; the next frame does.
    // The route never answers, so the count cannot fall because the request completed.
    EXPECT_EQ(client.activeCount(), 1);
    hw.Step();
    EXPECT_EQ(client.activeCount(), 0);
}

TEST_F(WebClientTest, ARoutineWaitsForTheRequest) {
    server.Route("/a.png", {200, "OK", {}, test::AsString(test::EncodePng(*test::PatternTexture(2, 2)))});
    struct Waiter : Component {
        std::shared_ptr<WebRequest> seen;
        int resumedOnFrame = -1;
        // The address is taken by value because the coroutine keeps its own copy across the
        // suspension. A reference would dangle, since the string passed in dies at the end of the
        // statement that starts the routine.
        FrameRoutine Fetch(std::string url) {
            auto request = WebClient::Of(world()).Fetch(url);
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
    // Only the routine holds the request, so the loop watches seen, which is set after the wait
    // resumes. No suspension separates it from resumedOnFrame, so both are set by then.
    while (!waiter.seen && std::chrono::steady_clock::now() < deadline) {
        hw.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(waiter.seen);
    EXPECT_TRUE(waiter.seen->succeeded());
    EXPECT_GT(waiter.resumedOnFrame, 0);
}

}  // namespace
}  // namespace tessaro
