/*
 * Carries a fetch from start to finish: NewRequest makes the request, Append gathers its body, and
 * Succeed or a Fail call moves it off InProgress, the change a waiting routine polls for.
 */
#include "platform/web/WebClient.hpp"

#include "platform/PictureAddress.hpp"

namespace tessaro {

void WebRequest::Succeed(long responseCode, std::vector<std::uint8_t> body) {
    responseCode_ = responseCode;
    data_ = std::move(body);
    result_ = WebResult::Success;
}

void WebRequest::FailNetwork(std::string why, long responseCode) {
    responseCode_ = responseCode;
    error_ = std::move(why);
    data_ = {};
    result_ = WebResult::NetworkError;
}

// Unlike FailNetwork this leaves data_ alone, so an error body already appended stays readable.
void WebRequest::FailHttp(long responseCode, std::string why) {
    responseCode_ = responseCode;
    error_ = std::move(why);
    result_ = WebResult::HttpError;
}

bool WebRequest::Append(const std::uint8_t* bytes, std::size_t count) {
    // Exactly the limit fits: with a limit of 10 and 8 bytes held, 2 more are kept, but 3 drop
    // everything and leave the request InProgress for the caller to end.
    if (static_cast<std::int64_t>(data_.size() + count) > maxBytes_) {
        data_ = {};
        return false;
    }
    data_.insert(data_.end(), bytes, bytes + count);
    return true;
}

WebClient& WebClient::Of(World& world) {
    if (auto* client = world.FindService<WebClient>()) return *client;
    return world.AddService(MakePlatformWebClient());
}

std::shared_ptr<WebRequest> WebClient::NewRequest(const std::string& url, const WebRequestOptions& options) {
    auto request = std::make_shared<WebRequest>(url, options.maxBytes);
    // A refused address still yields a request, already done, never null.
    if (!ParsePictureAddress(url).isWeb())
        request->FailNetwork("Unsupported address \"" + url +
                             "\": only http:// and https:// addresses are fetched");
    return request;
}

void WaitForRequest::await_suspend(FrameRoutine::Handle h) const {
    // The condition shares ownership through this copy; await_ready keeps a null request from
    // getting here.
    std::shared_ptr<WebRequest> r = request;
    WaitUntil until([r] { return r->done(); });
    until.await_suspend(h);
}

}  // namespace tessaro
