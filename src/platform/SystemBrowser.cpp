#include "platform/SystemBrowser.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <vector>

extern char** environ;

namespace tessaro {

// Runs the desktop's opener with the address as its only argument; no shell is involved.
bool OpenInSystemBrowser(const std::string& url) {
    const char* opener = std::getenv("TESSARO_BROWSER");
    std::string program = (opener && *opener) ? opener : "xdg-open";
    std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) return false;
    // Reap it without blocking the frame: the opener returns at once on desktops.
    int status = 0;
    waitpid(pid, &status, WNOHANG);
    return true;
}

}  // namespace tessaro
