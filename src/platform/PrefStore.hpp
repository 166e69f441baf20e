#pragma once
// PrefStore: the persistent preference store of typed int, float and string values, kept in
// SQLite in the application's data folder. Reads and writes work on memory; Flush writes every
// change since the last flush in one transaction, so a kill at any moment leaves either the old or
// the new values. When the database cannot be opened the store runs in memory, with one message;
// when it can be read but not written (a read-only or full folder) what it holds is read first.
// A damaged file, or one whose prefs table is not the one this store makes, is moved aside.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;

namespace tessaro {

class Log;

class PrefStore {
  public:
    using Value = std::variant<int, float, std::string>;

    // Opens `folder`/prefs.sqlite, creating the folder. An empty folder means memory only.
    static std::unique_ptr<PrefStore> Open(const std::string& folder, Log& log);
    static std::unique_ptr<PrefStore> InMemory();
    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // A value of another type than asked for counts as missing and gives the default.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the changes to disk. Returns false (with a log line) when the write failed; the
    // values stay in memory and the next flush tries again.
    bool Flush();
    // Called after each flush that wrote changes to the database file: the browser build copies
    // the file to the browser's storage then.
    void SetFlushListener(std::function<void()> listener) { flushListener_ = std::move(listener); }
    bool hasUnflushedChanges() const { return !dirty_.empty() || clearAll_; }
    bool persistent() const { return db_ != nullptr; }
    // Why changes cannot be saved, naming the file or folder ("/x/prefs.sqlite cannot be written
    // (attempt to write a readonly database)", "saving to /x/prefs.sqlite failed (database or disk
    // is full)"); empty while saving works. A store kept in memory on purpose has none.
    const std::string& saveProblem() const { return saveProblem_; }
    const std::string& path() const { return path_; }

  private:
    PrefStore() = default;
    bool Load(sqlite3* db);
    bool ReadWithoutWriting();
    void ReportReadOnly(const std::string& why);
    void Set(std::string_view key, Value v);

    sqlite3* db_ = nullptr;
    Log* log_ = nullptr;
    std::string path_;
    std::string saveProblem_;
    std::map<std::string, Value, std::less<>> values_;
    std::set<std::string, std::less<>> dirty_;
    bool clearAll_ = false;
    std::function<void()> flushListener_;
};

}  // namespace tessaro
