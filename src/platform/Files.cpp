/*
 * Replaces files whole by way of a temporary one, and reads regular files through a descriptor
 * that RegularFile owns. Open checks the kind and size of what it opened, and the size recorded
 * there bounds what ReadSome takes. Errors in either go through Fail, which closes the descriptor
 * and keeps the reason, so a failed object no longer counts as open.
 */
#include "platform/Files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace tessaro {

namespace {
// One write may take only part of the bytes: if 6 of 10 go out, the next round offers the last 4.
// A call interrupted by a signal is repeated.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}
}  // namespace

bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error) {
    // The temporary file sits in the same folder because rename cannot cross file systems. mkstemp
    // overwrites the X's in place, so temp then holds the real name.
    std::string temp = path + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    // mkstemp creates the file for the owner alone; give it the usual permissions.
    bool ok = ::fchmod(fd, 0644) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // Taken before close, which may change errno.
    if (!ok && error) *error = std::strerror(errno);
    // The descriptor is closed whether or not the writing worked. A late write error can show up
    // only here, so it counts as a failure too.
    if (::close(fd) != 0 && ok) {
        ok = false;
        if (error) *error = std::strerror(errno);
    }
    // Renaming comes last, so path keeps its old content until the new bytes are flushed and
    // closed.
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        if (error) *error = std::strerror(errno);
    }
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

}  // namespace tessaro

namespace tessaro {

namespace {
std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe (FIFO)";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}
}  // namespace

RegularFile::~RegularFile() {
    if (fd_ >= 0) ::close(fd_);
}

// The source is left with -1, so its destructor doesn't close the descriptor that moved here.
RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      size_(other.size_),
      path_(std::move(other.path_)),
      problem_(other.problem_),
      text_(std::move(other.text_)) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far would leak if it were merely overwritten.
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        size_ = other.size_;
        path_ = std::move(other.path_);
        problem_ = other.problem_;
        text_ = std::move(other.text_);
    }
    return *this;
}

void RegularFile::Fail(FileProblem problem, std::string text) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    problem_ = problem;
    text_ = std::move(text);
}

RegularFile RegularFile::Open(const std::string& path, std::uint64_t maxBytes) {
    RegularFile f;
    f.path_ = path;
    // O_NONBLOCK: opening a named pipe would otherwise wait for a writer.
    f.fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (f.fd_ < 0) {
        // Saved at once, since building the message may change errno. ENOTDIR means that a parent
        // in the path is no folder, so the file counts as not found.
        const int e = errno;
        f.Fail(e == ENOENT || e == ENOTDIR ? FileProblem::NotFound : FileProblem::Unreadable,
               "Couldn't open " + path + ": " + std::strerror(e));
        return f;
    }
    struct stat st {};
    // Asks about the open descriptor, not the path, so the answer holds even if another file takes
    // that name meanwhile.
    if (::fstat(f.fd_, &st) != 0) {
        f.Fail(FileProblem::Unreadable, "Couldn't read " + path + ": " + std::strerror(errno));
        return f;
    }
    if (!S_ISREG(st.st_mode)) {
        f.Fail(FileProblem::NotRegularFile, path + " is " + KindOf(st.st_mode) + ", not a file");
        return f;
    }
    f.size_ = static_cast<std::uint64_t>(st.st_size);
    if (f.size_ > maxBytes) {
        f.Fail(FileProblem::TooLarge, path + " is " + std::to_string(f.size_) +
                                          " bytes, more than the limit of " + std::to_string(maxBytes));
        return f;
    }
    // Reads of a regular file do not wait on O_NONBLOCK anyway; clear it for plain semantics.
    const int flags = ::fcntl(f.fd_, F_GETFL);
    if (flags >= 0) ::fcntl(f.fd_, F_SETFL, flags & ~O_NONBLOCK);
    return f;
}

bool RegularFile::ReadSome(std::vector<std::uint8_t>& out, std::size_t count) {
    if (fd_ < 0) return false;
    // The length of out serves as the position in the file, so it must hold only bytes read from
    // this one. With a size of 100, 90 bytes in out and a count of 64, want is 10; the inner min
    // keeps the subtraction from wrapping when out is longer than the file.
    const std::size_t want = static_cast<std::size_t>(
        std::min<std::uint64_t>(count, size_ - std::min<std::uint64_t>(size_, out.size())));
    const std::size_t start = out.size();
    out.resize(start + want);
    std::size_t got = 0;
    while (got < want) {
        const ssize_t n = ::read(fd_, out.data() + start + got, want - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Cuts off the part that was made room for but never filled.
            out.resize(start + got);
            Fail(FileProblem::Unreadable, "Couldn't read " + path_ + ": " + std::strerror(errno));
            return false;
        }
        // read returns 0 at the end of the file, here before the size seen at opening was reached.
        if (n == 0) {
            out.resize(start + got);
            Fail(FileProblem::Unreadable, "Couldn't read " + path_ + ": it became shorter while it was read");
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

bool ReadRegularFile(const std::string& path, std::uint64_t maxBytes, std::vector<std::uint8_t>& bytes,
                     FileProblem* problem, std::string* text) {
    RegularFile file = RegularFile::Open(path, maxBytes);
    bytes.clear();
    // After a failed read, bytes keeps whatever arrived before the error.
    bool ok = file.isOpen() && file.ReadSome(bytes, static_cast<std::size_t>(file.size()));
    if (problem) *problem = file.problem();
    if (text) *text = file.problemText();
    return ok;
}

}  // namespace tessaro
