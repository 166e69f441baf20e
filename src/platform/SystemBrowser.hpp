#pragma once
// Opening an address in the system's web browser: the desktop's opener (SystemBrowser.cpp), or a
// new tab of the browser the game runs in (browser/SystemBrowserPage.cpp).
#include <string>

namespace tessaro {

// Returns false when no browser could be asked.
bool OpenInSystemBrowser(const std::string& url);

}  // namespace tessaro
