// The browser build's "system browser" is the one the game runs in: a new tab, opened without
// giving the new page a handle back to the game.
#include <emscripten/emscripten.h>

#include "platform/SystemBrowser.hpp"

namespace tessaro {

namespace {
// clang-format off
EM_JS(int, OpenInNewTab, (const char* url), {
    return window.open(UTF8ToString(url), "_blank", "noopener") !== undefined ? 1 : 0;
});
// clang-format on
}  // namespace

bool OpenInSystemBrowser(const std::string& url) {
    return OpenInNewTab(url.c_str()) != 0;
}

}  // namespace tessaro
