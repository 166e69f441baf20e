/*
 * Downloads web addresses through the browser's fetch and turns each outcome into a finished
 * request. Fetch starts a transfer whose address travels with the browser's fetch as userData; the
 * browser's callbacks only record status and body there. BeginFrame later settles the request from
 * that record, closes the fetch and drops the transfer, so callers see results change on a frame.
 * When no answer came, the reason is worked out by comparing the page's origin with the target's.
 */
#include "platform/web/FetchWebClient.hpp"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>

#include "platform/CaseFreeText.hpp"

namespace tessaro {

namespace {

// "HTTPS://Host:8080/path?q" → "https://host:8080".
std::string OriginOf(std::string_view url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return {};
    // The search starts past "://", so the scheme's own slashes do not end the origin; with no
    // path, query or fragment, end is npos and the whole address is kept.
    const size_t end = url.find_first_of("/?#", scheme + 3);
    std::string origin(url.substr(0, end));
    std::transform(origin.begin(), origin.end(), origin.begin(), text::AsciiLower);
    return origin;
}

// Browsers let an https page fetch http addresses of the machine itself.
bool IsLoopbackHost(std::string_view origin) {
    const size_t start = origin.find("://");
    if (start == std::string_view::npos) return false;
    std::string_view host = origin.substr(start + 3);
    if (!host.empty() && host.front() == '[')
        host = host.substr(0, host.find(']') + 1);
    else
        host = host.substr(0, host.find(':'));
    return host == "localhost" || host.rfind("127.", 0) == 0 || host == "[::1]";
}

std::string PageOrigin() {
    // A page without a real origin reports "null", which has no "://" and so becomes an empty
    // string; NoAnswerReason then makes no cross-origin claim.
    const char* origin = emscripten_run_script_string("location.origin");
    return origin ? OriginOf(origin) : std::string();
}

}  // namespace

// Lives on the heap so that its address, held in userData, stays the same while the vector of
// transfers grows or shrinks.
struct FetchWebClient::Transfer {
    std::shared_ptr<WebRequest> request;
    emscripten_fetch_t* fetch = nullptr;
    bool arrived = false;  // the browser has called back
    bool ok = false;
    bool tooLarge = false;
    unsigned short status = 0;
    std::string statusText;

    static void Arrived(emscripten_fetch_t* fetch, bool succeeded) {
        auto* t = static_cast<Transfer*>(fetch->userData);
        if (!t) return;  // its client is gone
        t->arrived = true;
        t->ok = succeeded;
        t->status = fetch->status;
        t->statusText = fetch->statusText;
        // The body is copied here, so Finish no longer needs the fetch's buffer. A failed answer's
        // body is not kept.
        if (succeeded && !t->tooLarge && fetch->numBytes > 0 &&
            !t->request->Append(reinterpret_cast<const std::uint8_t*>(fetch->data),
                                static_cast<std::size_t>(fetch->numBytes)))
            t->tooLarge = true;
    }
    static void Succeeded(emscripten_fetch_t* fetch) { Arrived(fetch, true); }
    static void Failed(emscripten_fetch_t* fetch) { Arrived(fetch, false); }
    static void Progress(emscripten_fetch_t* fetch) {
        auto* t = static_cast<Transfer*>(fetch->userData);
        // Only marks the transfer; it still runs until the browser calls back. When no total
        // length is known, the limit is enforced by Append on arrival.
        if (t && fetch->totalBytes > static_cast<std::uint64_t>(t->request->maxBytes())) t->tooLarge = true;
    }

    void Finish() {
        WebRequest& r = *request;
        // Size comes first because an oversized download may have succeeded otherwise. Status
        // comes before ok because a 404 arrives through the error callback, yet is an HTTP error
        // and not a missing answer.
        if (tooLarge) {
            r.FailNetwork(
                "The download is larger than the limit of " + std::to_string(r.maxBytes()) + " bytes",
                status);
        } else if (status >= 400) {
            r.FailHttp(status,
                       "HTTP error " + std::to_string(status) + (statusText.empty() ? "" : " " + statusText));
        } else if (!ok) {
            r.FailNetwork(NoAnswerReason(r.url(), PageOrigin()), status);
        } else {
            r.Succeed(status, r.TakeData());
        }
    }
};

std::unique_ptr<WebClient> MakePlatformWebClient(WebRequestOptions defaults) {
    return std::make_unique<FetchWebClient>(defaults);
}

std::string FetchWebClient::NoAnswerReason(const std::string& url, const std::string& pageOrigin) {
    const std::string target = OriginOf(url);
    if (text::StartsWithNoCase(pageOrigin, "https://") && text::StartsWithNoCase(url, "http://") &&
        !IsLoopbackHost(target))
        return "The browser blocked " + url +
               ": this page was loaded over https and may not fetch an http address (mixed content)";
    // Both sides are compared in lower case with their port, so another port on the same host
    // counts as another site.
    if (!pageOrigin.empty() && target != pageOrigin)
        return "The browser did not let this page read " + url + ": the server at " + target +
               " does not allow other sites to use its pictures (CORS), or it could not be reached";
    return "Could not reach " + url;
}

FetchWebClient::~FetchWebClient() {
    for (auto& t : transfers_) {
        if (!t->fetch) continue;
        if (t->arrived) {
            emscripten_fetch_close(t->fetch);
        } else {
            // The browser still holds a fetch under way and will call back: it finds no transfer.
            t->fetch->userData = nullptr;
        }
    }
}

std::shared_ptr<WebRequest> FetchWebClient::Fetch(const std::string& url, const WebRequestOptions& options) {
    std::shared_ptr<WebRequest> request = NewRequest(url, options);
    if (request->done()) return request;
    auto transfer = std::make_unique<Transfer>();
    transfer->request = request;
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    // A negative timeout would wrap to a huge unsigned value, so it becomes 0.
    attr.timeoutMSecs = static_cast<unsigned>(std::max(0l, options.totalTimeoutMs));
    attr.onsuccess = &Transfer::Succeeded;
    attr.onerror = &Transfer::Failed;
    attr.onprogress = &Transfer::Progress;
    attr.userData = transfer.get();
    transfer->fetch = emscripten_fetch(&attr, url.c_str());
    if (!transfer->fetch) {
        request->FailNetwork("The web client could not start a transfer");
        return request;
    }
    transfers_.push_back(std::move(transfer));
    return request;
}

void FetchWebClient::BeginFrame() {
    // A transfer leaves once the browser has called back: a fetch under way is never closed under
    // the browser. One that nobody waits for any more is closed without being finished.
    std::erase_if(transfers_, [](const std::unique_ptr<Transfer>& t) {
        if (!t->arrived) return false;
        // The transfer holds one reference itself; a count of 1 means no caller is left to read
        // the result.
        if (t->request.use_count() > 1) t->Finish();
        emscripten_fetch_close(t->fetch);
        return true;
    });
}

}  // namespace tessaro
