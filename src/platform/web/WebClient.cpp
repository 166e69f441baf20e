#include "platform/web/WebClient.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>

#include "platform/web/ImageDecoder.hpp"

namespace tessaro {

namespace {

bool EnsureCurlInitialised() {
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ok;
}

bool StartsWithNoCase(const std::string& s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

// Local paths often hold spaces, which an address may not; everything else is passed as written.
std::string EscapeSpaces(const std::string& url) {
    std::string out;
    out.reserve(url.size());
    for (char c : url) {
        if (c == ' ')
            out += "%20";
        else
            out.push_back(c);
    }
    return out;
}

}  // namespace

struct WebClient::Transfer {
    Transfer(CURLM* m, std::shared_ptr<WebRequest> r) : multi(m), request(std::move(r)) {}
    ~Transfer() {
        if (easy) {
            if (added) curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
        }
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    CURLM* multi;
    std::shared_ptr<WebRequest> request;
    CURL* easy = nullptr;
    bool added = false;
    bool finished = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

// The callbacks reach the request through these, as WebRequest keeps its fields private.
struct WebClientCallbacks {
    static size_t Body(char* data, size_t size, size_t count, void* user) {
        WebRequest& r = *static_cast<WebRequest*>(user);
        const size_t n = size * count;
        if (static_cast<std::int64_t>(r.data_.size() + n) > r.maxBytes_) {
            r.tooLarge_ = true;
            return 0;  // ends the transfer with a write error
        }
        r.data_.insert(r.data_.end(), data, data + n);
        return n;
    }
    static size_t Header(char* data, size_t size, size_t count, void* user) {
        WebRequest& r = *static_cast<WebRequest*>(user);
        const size_t n = size * count;
        std::string line(data, n);
        // Each response of a redirect chain starts with its status line; the last one counts.
        if (line.rfind("HTTP/", 0) == 0) r.statusLine_ = Trimmed(std::move(line));
        return n;
    }
};

WebClient::WebClient(WebRequestOptions defaults) : defaults_(defaults) {
    if (EnsureCurlInitialised()) multi_ = curl_multi_init();
}

WebClient::~WebClient() {
    transfers_.clear();
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

WebClient& WebClient::Of(World& world) {
    if (auto* client = world.FindService<WebClient>()) return *client;
    return world.AddService(std::make_unique<WebClient>());
}

bool WebClient::IsSupportedAddress(const std::string& url) {
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://") ||
           StartsWithNoCase(url, "file://");
}

std::shared_ptr<WebRequest> WebClient::Start(const std::string& url, bool decodeTexture,
                                             const WebRequestOptions& options) {
    auto request = std::make_shared<WebRequest>();
    request->url_ = url;
    request->decodeTexture_ = decodeTexture;
    request->maxBytes_ = options.maxBytes;

    if (!IsSupportedAddress(url)) {
        request->result_ = WebResult::NetworkError;
        request->error_ =
            "Unsupported address \"" + url + "\": only http://, https:// and file:// addresses are fetched";
        return request;
    }
    auto* multi = static_cast<CURLM*>(multi_);
    auto transfer = std::make_unique<Transfer>(multi, request);
    if (multi) transfer->easy = curl_easy_init();
    if (!transfer->easy) {
        request->result_ = WebResult::NetworkError;
        request->error_ = "The web client could not start a transfer";
        return request;
    }

    CURL* e = transfer->easy;
    const std::string escaped = EscapeSpaces(url);
    curl_easy_setopt(e, CURLOPT_URL, escaped.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, options.maxRedirects);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");  // decoded bytes count against the limit
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Tessaro/0.1");
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WebClientCallbacks::Body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, request.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &WebClientCallbacks::Header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, request.get());
    curl_easy_setopt(e, CURLOPT_PRIVATE, transfer.get());

    if (curl_multi_add_handle(multi, e) != CURLM_OK) {
        request->result_ = WebResult::NetworkError;
        request->error_ = "The web client could not start a transfer";
        return request;
    }
    transfer->added = true;
    transfers_.push_back(std::move(transfer));
    return request;
}

void WebClient::BeginFrame() {
    if (transfers_.empty()) return;
    // A request whose waiter is gone (its routine or component destroyed) is not worth finishing.
    std::erase_if(transfers_, [](const std::unique_ptr<Transfer>& t) { return t->request.use_count() == 1; });
    if (transfers_.empty()) return;

    auto* multi = static_cast<CURLM*>(multi_);
    int running = 0;
    curl_multi_perform(multi, &running);

    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        char* priv = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
        auto* transfer = reinterpret_cast<Transfer*>(priv);
        if (transfer && !transfer->finished) Finish(*transfer, static_cast<int>(msg->data.result));
    }
    std::erase_if(transfers_, [](const std::unique_ptr<Transfer>& t) { return t->finished; });
}

void WebClient::Finish(Transfer& transfer, int curlResult) {
    transfer.finished = true;
    WebRequest& r = *transfer.request;
    long code = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &code);
    r.responseCode_ = code;

    const auto rc = static_cast<CURLcode>(curlResult);
    if (rc != CURLE_OK) {
        r.result_ = WebResult::NetworkError;
        if (r.tooLarge_ || rc == CURLE_FILESIZE_EXCEEDED)
            r.error_ = "The download is larger than the limit of " + std::to_string(r.maxBytes_) + " bytes";
        else if (transfer.errorBuffer[0])
            r.error_ = Trimmed(transfer.errorBuffer);
        else
            r.error_ = curl_easy_strerror(rc);
        r.data_ = {};
        return;
    }
    if (code >= 400) {
        r.result_ = WebResult::HttpError;
        r.error_ = r.statusLine_.empty() ? "HTTP error " + std::to_string(code) : r.statusLine_;
        return;
    }
    if (r.decodeTexture_) {
        std::string why;
        r.texture_ = DecodeImage(r.data_, &why);
        r.data_ = {};
        if (!r.texture_) {
            r.result_ = WebResult::DecodeError;
            r.error_ = why;
            return;
        }
        r.texture_->name = ImageNameFromAddress(r.url_);
    }
    r.result_ = WebResult::Success;
}

void WaitForRequest::await_suspend(FrameRoutine::Handle h) const {
    std::shared_ptr<WebRequest> r = request;
    WaitUntil until([r] { return r->done(); });
    until.await_suspend(h);
}

}  // namespace tessaro
