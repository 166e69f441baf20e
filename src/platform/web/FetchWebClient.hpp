#pragma once
// The browser build's web client: the browser's own fetch (emscripten_fetch). The browser calls
// back between frames on the main thread; BeginFrame ends the requests whose answer has come, so a
// request finishes on a frame, as with the desktop's client.
//
// What the browser refuses it does not explain to the page: a cross-origin read without the
// server's permission (CORS), an http address from an https page (mixed content) and a server
// that cannot be reached all end with status 0. The client tells them apart by the addresses.
#include <memory>
#include <string>
#include <vector>

#include "platform/web/WebClient.hpp"

namespace tessaro {

class FetchWebClient : public WebClient {
  public:
    explicit FetchWebClient(WebRequestOptions defaults = {}) : WebClient(defaults) {}
    ~FetchWebClient() override;
    FetchWebClient(const FetchWebClient&) = delete;
    FetchWebClient& operator=(const FetchWebClient&) = delete;

    using WebClient::Fetch;
    std::shared_ptr<WebRequest> Fetch(const std::string& url, const WebRequestOptions& options) override;
    void BeginFrame() override;
    int activeCount() const override { return static_cast<int>(transfers_.size()); }

    struct Transfer;

    // Why a fetch of `url` from a page of `pageOrigin` ("https://host:port") got no answer.
    static std::string NoAnswerReason(const std::string& url, const std::string& pageOrigin);

  private:
    std::vector<std::unique_ptr<Transfer>> transfers_;
};

}  // namespace tessaro
