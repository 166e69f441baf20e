/*
 * Vets web addresses and asset paths before use, and picks the per-user data folder from the
 * environment. An address that passes goes to the installed launcher, or to the system browser
 * without one. Cursor confinement is stored, then forwarded to its handler.
 */
#include "platform/Application.hpp"

#include <cstdlib>
#include <vector>

#include "platform/CaseFreeText.hpp"
#include "platform/SystemBrowser.hpp"
#include "platform/World.hpp"

namespace tessaro {

bool Application::IsWebAddress(std::string_view url) {
    if (!(text::StartsWithNoCase(url, "http://") || text::StartsWithNoCase(url, "https://"))) return false;
    size_t schemeEnd = url.find("://") + 3;
    if (url.size() <= schemeEnd) return false;
    // The unsigned cast keeps bytes from 0x80 up from comparing as negative where char is signed.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    return true;
}

bool Application::OpenURL(std::string_view url) {
    if (!IsWebAddress(url)) {
        if (World::Exists())
            World::Get().log.Warning("Refused to open an address that is not http or https: " +
                                     std::string(url));
        return false;
    }
    // Recorded before launching, so it is kept even if the launch fails.
    lastOpenedUrl_ = std::string(url);
    if (launcher_) return launcher_(lastOpenedUrl_);
    return OpenInSystemBrowser(lastOpenedUrl_);
}

void Application::SetCursorConfined(bool confined) {
    cursorConfined_ = confined;
    if (cursorHandler_) cursorHandler_(confined);
}

std::string Application::AssetPath(std::string_view relative) const {
    // Only plain relative paths below the folder: no absolute paths, no "..", no empty parts.
    if (relative.empty() || relative.front() == '/' || relative.find('\0') != std::string_view::npos)
        return {};
    size_t start = 0;
    // `<=` catches a trailing slash: "a/" reaches start 2, an empty part.
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string_view::npos) end = relative.size();
        std::string_view part = relative.substr(start, end - start);
        if (part.empty() || part == "..") return {};
        start = end + 1;
    }
    return assetsFolder_ + "/" + std::string(relative);
}

std::string Application::DefaultDataFolder(const std::string& identifier) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // An empty variable counts as unset.
    if (xdg && *xdg) return std::string(xdg) + "/" + identifier;
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/" + identifier;
    return "./" + identifier + "-data";
}

}  // namespace tessaro
