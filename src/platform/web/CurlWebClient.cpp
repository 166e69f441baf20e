/*
 * Runs downloads through one libcurl multi handle without blocking. Fetch sets up an easy handle
 * for a request and adds it to the multi handle; BeginFrame then drives them together, and libcurl
 * calls Body and Header from inside curl_multi_perform. Finish turns the result code, the HTTP
 * status and the flags left by those callbacks into the request's outcome. libcurl holds raw
 * pointers to a Transfer, so it stays at one heap address until its easy handle is closed.
 */
#include "platform/web/CurlWebClient.hpp"

#include <curl/curl.h>

#include <algorithm>

namespace tessaro {

namespace {

bool EnsureCurlInitialised() {
    // The function-local static runs the global set-up once per process; later clients reuse its
    // result, a failure included.
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ok;
}

std::string Trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

// Addresses typed by people often hold spaces, which an address may not; everything else is
// passed as written.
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

std::unique_ptr<WebClient> MakePlatformWebClient(WebRequestOptions defaults) {
    return std::make_unique<CurlWebClient>(defaults);
}

// Owns the easy handle and only borrows the multi handle. A copy would clean up the same easy
// handle twice, so copying is deleted.
struct CurlWebClient::Transfer {
    Transfer(CURLM* m, std::shared_ptr<WebRequest> r) : multi(m), request(std::move(r)) {}
    ~Transfer() {
        if (easy) {
            // An easy handle has to leave the multi handle before it is cleaned up. When adding it
            // failed, `added` is still false and only the clean-up runs.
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
    // libcurl reports a stop from either callback as the same write error, so these two flags keep
    // the real cause for Finish.
    bool tooLarge = false;
    bool headersTooLarge = false;
    bool bodyStarted = false;
    std::int64_t headerBytes = 0;
    std::int64_t maxHeaderBytes = 0;
    std::string statusLine;
    // libcurl writes here for as long as the easy handle lives; the destructor closes that handle
    // before the members go.
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

struct CurlCallbacks {
    static size_t Body(char* data, size_t size, size_t count, void* user) {
        auto& t = *static_cast<CurlWebClient::Transfer*>(user);
        const size_t n = size * count;
        t.bodyStarted = true;
        if (!t.request->Append(reinterpret_cast<const std::uint8_t*>(data), n)) {
            t.tooLarge = true;
            return 0;  // ends the transfer with a write error
        }
        return n;
    }
    static size_t Header(char* data, size_t size, size_t count, void* user) {
        auto& t = *static_cast<CurlWebClient::Transfer*>(user);
        const size_t n = size * count;
        // The count runs on over the whole redirect chain: two responses with 600 header bytes
        // each count as 1200.
        t.headerBytes += static_cast<std::int64_t>(n);
        if (t.headerBytes > t.maxHeaderBytes) {
            t.headersTooLarge = true;
            // Returning fewer bytes than were offered makes libcurl abort the transfer.
            return 0;
        }
        // The data has no terminating zero, so the length must be given.
        std::string line(data, n);
        // Each response of a redirect chain starts with its status line; the last one counts.
        if (line.rfind("HTTP/", 0) == 0) t.statusLine = Trimmed(std::move(line));
        return n;
    }
};

CurlWebClient::CurlWebClient(WebRequestOptions defaults) : WebClient(defaults) {
    // If either set-up step fails, multi_ stays null and Fetch fails its requests instead of
    // starting them.
    if (EnsureCurlInitialised()) multi_ = curl_multi_init();
}

CurlWebClient::~CurlWebClient() {
    // Transfers go first, because their destructors still take their easy handles off the multi
    // handle.
    transfers_.clear();
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

std::shared_ptr<WebRequest> CurlWebClient::Fetch(const std::string& url, const WebRequestOptions& options) {
    std::shared_ptr<WebRequest> request = NewRequest(url, options);
    // NewRequest can return a request that is already done; no transfer is made for it.
    if (request->done()) return request;
    auto* multi = static_cast<CURLM*>(multi_);
    auto transfer = std::make_unique<Transfer>(multi, request);
    transfer->maxHeaderBytes = options.maxHeaderBytes;
    if (multi) transfer->easy = curl_easy_init();
    if (!transfer->easy) {
        request->FailNetwork("The web client could not start a transfer");
        return request;
    }

    CURL* e = transfer->easy;
    const std::string escaped = EscapeSpaces(url);
    // libcurl copies this string, so the local may end with the function.
    curl_easy_setopt(e, CURLOPT_URL, escaped.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirect targets have a protocol list of their own, so a redirect cannot lead to a file or
    // another scheme either.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, options.maxRedirects);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
    // This can refuse a download by the size the server announces; Append, called from Body,
    // covers the bytes that really arrive.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");  // decoded bytes count against the limit
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Tessaro/0.1");
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &CurlCallbacks::Body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &CurlCallbacks::Header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, transfer.get());
    // Lets BeginFrame get from a finished easy handle back to its Transfer.
    curl_easy_setopt(e, CURLOPT_PRIVATE, transfer.get());

    if (curl_multi_add_handle(multi, e) != CURLM_OK) {
        request->FailNetwork("The web client could not start a transfer");
        return request;
    }
    transfer->added = true;
    transfers_.push_back(std::move(transfer));
    return request;
}

void CurlWebClient::BeginFrame() {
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
    // Erased only after the message loop: destroying a Transfer removes its easy handle from the
    // multi handle, which must not happen while that handle's message is still being read.
    std::erase_if(transfers_, [](const std::unique_ptr<Transfer>& t) { return t->finished; });
}

void CurlWebClient::Finish(Transfer& transfer, int curlResult) {
    transfer.finished = true;
    WebRequest& r = *transfer.request;
    long code = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &code);

    const auto rc = static_cast<CURLcode>(curlResult);
    if (rc != CURLE_OK) {
        std::string why;
        // The flags come before libcurl's own text, which would only speak of a failed write. The
        // last resort is the generic text for the result code.
        if (transfer.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
            why = "The download is larger than the limit of " + std::to_string(r.maxBytes()) + " bytes";
        else if (transfer.headersTooLarge || (rc == CURLE_OUT_OF_MEMORY && !transfer.bodyStarted))
            // libcurl itself refuses a single header line over 100 KB with "Out of memory".
            why = "The server's response headers are too large (the limit is " +
                  std::to_string(transfer.maxHeaderBytes) + " bytes, and 100 KB for one line)";
        else if (transfer.errorBuffer[0])
            why = Trimmed(transfer.errorBuffer);
        else
            why = curl_easy_strerror(rc);
        r.FailNetwork(std::move(why), code);
        return;
    }
    // To libcurl an HTTP error is a completed transfer, so a 404 gets here with CURLE_OK. The
    // message is the server's status line, such as "HTTP/1.1 404 Not Found", or a text built from
    // the code when there is none.
    if (code >= 400) {
        r.FailHttp(code,
                   transfer.statusLine.empty() ? "HTTP error " + std::to_string(code) : transfer.statusLine);
        return;
    }
    r.Succeed(code, r.TakeData());
}

}  // namespace tessaro
