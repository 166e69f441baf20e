#pragma once
// One running game per data folder: an advisory lock (flock) on the file "instance.lock" in the
// folder, held for as long as this object lives and let go by the system when the process ends,
// however it ends. Two games on one folder would each save over the other's progress.
//
// Where the lock file cannot be made or opened (a read-only folder, a system without advisory
// locks) nothing is locked and the game goes on: such a game cannot save anyway.
#include <string>

namespace tessaro {

class DataFolderLock {
  public:
    // Makes the folder when it is missing and takes the lock without waiting.
    explicit DataFolderLock(const std::string& folder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // Another process holds the lock: this one must not use the folder.
    bool heldByAnother() const { return heldByAnother_; }
    bool locked() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

  private:
    int fd_ = -1;
    bool heldByAnother_ = false;
    std::string path_;
};

}  // namespace tessaro
