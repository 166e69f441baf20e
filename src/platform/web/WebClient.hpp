#pragma once
// WebClient: the platform's interface for fetching http:// and https:// addresses without threads
// of our own. It is an engine service: the world steps it once per frame, and a request finishes
// on a frame (completion-driven, never by waiting in a loop). Each build brings one client:
// libcurl's multi interface on the desktop (CurlWebClient), the browser's fetch in a browser.
// Pictures are loaded through PictureLoader, which uses the world's client for web addresses.
//
//     auto request = WebClient::Of(world()).Fetch(url);
//     WaitForRequest wait(request);
//     co_await wait;
//     if (request->succeeded()) Use(request->data());
//
// Limits on every request: a download size cap (also when the server sends no length), a cap on
// the response headers, a connect and a total timeout; redirects may lead to http and https only,
// so a server can never make the client read a local file.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/FrameRoutine.hpp"
#include "platform/World.hpp"

namespace tessaro {

enum class WebResult {
    InProgress,
    Success,
    NetworkError,  // no answer: refused, unreachable, timed out, too large, refused address
    HttpError,     // the server answered with a status of 400 or above
};

struct WebRequestOptions {
    std::int64_t maxBytes = 64ll * 1024 * 1024;  // larger bodies end the request as a network error
    std::int64_t maxHeaderBytes = 64 * 1024;     // larger response headers likewise
    long connectTimeoutMs = 10'000;
    long totalTimeoutMs = 60'000;
    long maxRedirects = 5;
};

// One fetch. The client fills it in; everything here is read on the main thread.
class WebRequest {
  public:
    explicit WebRequest(std::string url, std::int64_t maxBytes = 0)
        : url_(std::move(url)), maxBytes_(maxBytes) {}

    const std::string& url() const { return url_; }
    WebResult result() const { return result_; }
    bool done() const { return result_ != WebResult::InProgress; }
    bool succeeded() const { return result_ == WebResult::Success; }
    bool isNetworkError() const { return result_ == WebResult::NetworkError; }
    bool isHttpError() const { return result_ == WebResult::HttpError; }
    // HTTP status of the last response (0 when nothing answered).
    long responseCode() const { return responseCode_; }
    // Why the request failed, for people to read ("HTTP/1.1 404 Not Found", "Connection refused"...).
    const std::string& error() const { return error_; }
    // The body as received.
    const std::vector<std::uint8_t>& data() const { return data_; }
    std::vector<std::uint8_t> TakeData() { return std::move(data_); }
    std::int64_t maxBytes() const { return maxBytes_; }

    // For clients: ends the request.
    void Succeed(long responseCode, std::vector<std::uint8_t> body);
    void FailNetwork(std::string why, long responseCode = 0);
    void FailHttp(long responseCode, std::string why);
    // For clients that receive the body in pieces: false (and nothing kept) once it would pass
    // the size limit.
    bool Append(const std::uint8_t* bytes, std::size_t count);

  private:
    std::string url_;
    std::int64_t maxBytes_ = 0;
    WebResult result_ = WebResult::InProgress;
    long responseCode_ = 0;
    std::string error_;
    std::vector<std::uint8_t> data_;
};

class WebClient : public EngineService {
  public:
    explicit WebClient(WebRequestOptions defaults = {}) : defaults_(defaults) {}

    // The world's client, the build's own (MakePlatformWebClient) added as a service on first use.
    static WebClient& Of(World& world);

    // Starts a fetch and returns at once. An address that is not http:// or https:// fails at
    // once, as a network error.
    std::shared_ptr<WebRequest> Fetch(const std::string& url) { return Fetch(url, defaults_); }
    virtual std::shared_ptr<WebRequest> Fetch(const std::string& url, const WebRequestOptions& options) = 0;

    // Requests under way. A request that nobody but the client holds any more is dropped.
    virtual int activeCount() const = 0;
    // Requests under way are moved on every frame.
    void AddFrameDue(FrameDue& due) const override {
        if (activeCount() > 0) due.Now();
    }
    const WebRequestOptions& defaults() const { return defaults_; }

  protected:
    // The request for `url`, already failed when the address is not one a client fetches.
    static std::shared_ptr<WebRequest> NewRequest(const std::string& url, const WebRequestOptions& options);

  private:
    WebRequestOptions defaults_;
};

// The web client of this build.
std::unique_ptr<WebClient> MakePlatformWebClient(WebRequestOptions defaults = {});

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
