#pragma once
// Writing whole files so that a reader, or the next start after a crash, finds the old file or the
// new one, never half of one.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tessaro {

// Writes `bytes` into a temporary file beside `path`, flushes it to the disk, then renames it over
// `path`. False on failure, with the system's reason in `error` when given; no temporary file is
// left behind.
bool WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes,
                         std::string* error = nullptr);

}  // namespace tessaro

namespace tessaro {

// Opening a file that must be a regular file (a picture, a catalogue), never waiting: the file is
// opened without blocking and looked at before anything is read, so a named pipe, a device or a
// folder is refused with a message instead of holding up the game.
enum class FileProblem { None, NotFound, NotRegularFile, Unreadable, TooLarge };

class RegularFile {
  public:
    RegularFile() = default;
    ~RegularFile();
    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // Opens `path`; a file of more than `maxBytes` is refused. On failure problem() says which
    // kind and problemText() says it for people, naming the path.
    static RegularFile Open(const std::string& path, std::uint64_t maxBytes);

    bool isOpen() const { return fd_ >= 0; }
    std::uint64_t size() const { return size_; }
    FileProblem problem() const { return problem_; }
    const std::string& problemText() const { return text_; }

    // Reads up to `count` more bytes onto the end of `out`. False on a read error (with the
    // problem set) or when the file turned out shorter or longer than it was when opened.
    bool ReadSome(std::vector<std::uint8_t>& out, std::size_t count);
    bool finished(const std::vector<std::uint8_t>& out) const { return out.size() >= size_; }

  private:
    void Fail(FileProblem problem, std::string text);
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::string path_;
    FileProblem problem_ = FileProblem::None;
    std::string text_;
};

// The whole of a regular file of at most `maxBytes`, in one call. False with `file`'s problem set.
bool ReadRegularFile(const std::string& path, std::uint64_t maxBytes, std::vector<std::uint8_t>& bytes,
                     FileProblem* problem, std::string* text);

}  // namespace tessaro
