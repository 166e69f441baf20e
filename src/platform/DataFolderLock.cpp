/*
 * Takes the lock in the constructor and gives it up in the destructor by closing the descriptor.
 * The outcome stays in two fields: fd_ is open only when the lock was taken, and heldByAnother_ is
 * set only when flock refused because of another holder.
 */
#include "platform/DataFolderLock.hpp"

#include <filesystem>
#include <system_error>

#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#define TESSARO_HAS_FLOCK 1
#endif

namespace tessaro {

DataFolderLock::DataFolderLock(const std::string& folder) {
    if (folder.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    path_ = (std::filesystem::path(folder) / "instance.lock").string();
#ifdef TESSARO_HAS_FLOCK
    int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // In a read-only folder an existing lock file still locks.
    if (fd < 0) fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        fd_ = fd;
        return;
    }
    // Read before close, which may overwrite errno.
    heldByAnother_ = errno == EWOULDBLOCK;
    ::close(fd);
#endif
}

DataFolderLock::~DataFolderLock() {
#ifdef TESSARO_HAS_FLOCK
    if (fd_ >= 0) ::close(fd_);
#endif
}

}  // namespace tessaro
