#pragma once
// The desktop's web client: libcurl's multi interface, stepped once per frame, never blocking.
#include <memory>
#include <vector>

#include "platform/web/WebClient.hpp"

namespace tessaro {

class CurlWebClient : public WebClient {
  public:
    explicit CurlWebClient(WebRequestOptions defaults = {});
    ~CurlWebClient() override;
    CurlWebClient(const CurlWebClient&) = delete;
    CurlWebClient& operator=(const CurlWebClient&) = delete;

    using WebClient::Fetch;
    std::shared_ptr<WebRequest> Fetch(const std::string& url, const WebRequestOptions& options) override;
    // Moves every transfer on as far as it can without waiting, and finishes the ones that ended.
    void BeginFrame() override;
    int activeCount() const override { return static_cast<int>(transfers_.size()); }

  private:
    struct Transfer;
    friend struct CurlCallbacks;
    void Finish(Transfer& transfer, int curlResult);

    void* multi_ = nullptr;  // CURLM*, kept out of this header
    std::vector<std::unique_ptr<Transfer>> transfers_;
};

}  // namespace tessaro
