#pragma once
// WebClient: fetches http://, https:// and file:// addresses without threads of our own. It is an
// engine service: the world steps it once per frame (libcurl's multi interface, never blocking),
// and a request finishes on the frame its last bytes arrive. A frame routine waits for one with
//
//     auto request = WebClient::Of(world()).FetchTexture(path);
//     WaitForRequest wait(request);
//     co_await wait;
//     if (request->succeeded()) Use(request->texture());
//
// Limits on every request: a download size cap (also when the server sends no length), a connect
// and a total timeout, and the three protocols alone; redirects may lead to http and https only,
// so a server can never make the client read a local file.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/FrameRoutine.hpp"
#include "platform/Texture.hpp"
#include "platform/World.hpp"

namespace tessaro {

enum class WebResult {
    InProgress,
    Success,
    NetworkError,  // no answer: refused, unreachable, timed out, too large, a file that cannot be read
    HttpError,     // the server answered with a status of 400 or above
    DecodeError,   // the bytes arrived but are not an image this client decodes (texture requests)
};

struct WebRequestOptions {
    std::int64_t maxBytes = 64ll * 1024 * 1024;  // larger bodies end the request as a network error
    long connectTimeoutMs = 10'000;
    long totalTimeoutMs = 60'000;
    long maxRedirects = 5;
};

class WebClient;

// One fetch. The client fills it in; everything here is read on the main thread.
class WebRequest {
  public:
    const std::string& url() const { return url_; }
    WebResult result() const { return result_; }
    bool done() const { return result_ != WebResult::InProgress; }
    bool succeeded() const { return result_ == WebResult::Success; }
    bool isNetworkError() const { return result_ == WebResult::NetworkError; }
    bool isHttpError() const { return result_ == WebResult::HttpError; }
    // HTTP status of the last response (0 for file addresses and when nothing answered).
    long responseCode() const { return responseCode_; }
    // Why the request failed, for people to read ("HTTP/1.1 404 Not Found", "Connection refused"...).
    const std::string& error() const { return error_; }
    // The body as received. Texture requests drop it once the image is decoded.
    const std::vector<std::uint8_t>& data() const { return data_; }
    // The decoded image of a texture request that succeeded, named after the address's file name.
    const std::shared_ptr<Texture>& texture() const { return texture_; }

  private:
    friend class WebClient;
    friend struct WebClientCallbacks;
    std::string url_;
    WebResult result_ = WebResult::InProgress;
    long responseCode_ = 0;
    std::string error_;
    std::vector<std::uint8_t> data_;
    std::shared_ptr<Texture> texture_;
    bool decodeTexture_ = false;
    bool tooLarge_ = false;
    std::int64_t maxBytes_ = 0;
    std::string statusLine_;
};

class WebClient : public EngineService {
  public:
    explicit WebClient(WebRequestOptions defaults = {});
    ~WebClient() override;
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    // The world's client, added as a service on first use.
    static WebClient& Of(World& world);

    // Starts a fetch and returns at once. An address with another scheme fails right away.
    std::shared_ptr<WebRequest> Fetch(const std::string& url) { return Start(url, false, defaults_); }
    std::shared_ptr<WebRequest> Fetch(const std::string& url, const WebRequestOptions& options) {
        return Start(url, false, options);
    }
    // A fetch whose body is decoded into a texture (PNG or JPEG) when it arrives.
    std::shared_ptr<WebRequest> FetchTexture(const std::string& url) { return Start(url, true, defaults_); }
    std::shared_ptr<WebRequest> FetchTexture(const std::string& url, const WebRequestOptions& options) {
        return Start(url, true, options);
    }

    // Moves every transfer on as far as it can without waiting, and finishes the ones that ended.
    // A request that nobody but the client holds any more is dropped.
    void BeginFrame() override;

    int activeCount() const { return static_cast<int>(transfers_.size()); }
    const WebRequestOptions& defaults() const { return defaults_; }

    // True for the addresses the client fetches: http://, https:// or file:// (any letter case).
    static bool IsSupportedAddress(const std::string& url);

  private:
    struct Transfer;
    std::shared_ptr<WebRequest> Start(const std::string& url, bool decodeTexture,
                                      const WebRequestOptions& options);
    void Finish(Transfer& transfer, int curlResult);

    WebRequestOptions defaults_;
    void* multi_ = nullptr;  // CURLM*, kept out of this header
    std::vector<std::unique_ptr<Transfer>> transfers_;
};

// Awaitable: resumes the routine on the first frame on which the request has finished (at once
// when it has already). `co_await` gives the request back.
struct WaitForRequest {
    explicit WaitForRequest(std::shared_ptr<WebRequest> r) : request(std::move(r)) {}
    bool await_ready() const noexcept { return !request || request->done(); }
    void await_suspend(FrameRoutine::Handle h) const;
    std::shared_ptr<WebRequest> await_resume() const noexcept { return request; }
    std::shared_ptr<WebRequest> request;
};

}  // namespace tessaro
