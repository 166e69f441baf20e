/*
 * Keeps typed preferences in a map in memory and mirrors them to a one-table SQLite file. Opening
 * checks the file, loads its usable rows into the map and keeps the connection only when the file
 * can be written; getters and setters then touch the map alone. Setting or deleting a value notes
 * its key in a dirty set, and a flush turns that set into upserts and deletes inside one
 * transaction. A null connection therefore means memory only, and the stored problem text tells a
 * store that cannot save from one that was never meant to.
 */
#include "platform/PrefStore.hpp"

#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/Log.hpp"

namespace tessaro {

namespace fs = std::filesystem;

namespace {

// In a STRICT table an ANY column keeps each value in the type it was bound with, so the text "12"
// does not come back as an integer. SQLite keeps the statement's text, so an edit here must be
// matched in kStoredSchema, or a freshly made file is taken for a foreign one.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value ANY NOT NULL) STRICT";
// The table as SQLite keeps it after kSchema made it.
constexpr const char* kStoredSchema =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value ANY NOT NULL) STRICT";

// Owns a prepared statement. When preparing fails, stmt stays null and the bool conversion is
// false; finalizing null does nothing. It must go out of scope before sqlite3_close, which refuses
// to close a connection with live statements.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return stmt != nullptr; }
};

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Copies the text out, because SQLite's pointer is only good until the next step or finalize. The
// length is asked for after the text, so it counts UTF-8 bytes and embedded zero bytes survive.
// NULL gives an empty string.
std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const unsigned char* t = sqlite3_column_text(stmt, column);
    return t ? std::string(reinterpret_cast<const char*>(t),
                           static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
             : std::string();
}

// True when the prefs table is exactly the one kSchema makes, with nothing attached to it (an index
// or trigger of someone else's could refuse or change our writes). Otherwise `why` says what differs.
bool PrefsTableIsOurs(sqlite3* db, std::string& why) {
    // Indexes and triggers carry their table's name in tbl_name, so one query finds the table and
    // all that hangs on it. NOCASE is needed because SQLite treats "Prefs" and "prefs" as the same
    // table.
    Statement q(db, "SELECT type, name, sql FROM sqlite_schema WHERE tbl_name = 'prefs' COLLATE NOCASE");
    if (!q) {
        why = sqlite3_errmsg(db);
        return false;
    }
    bool table = false;
    int rc;
    while ((rc = sqlite3_step(q.stmt)) == SQLITE_ROW) {
        const std::string type = ColumnText(q.stmt, 0), name = ColumnText(q.stmt, 1),
                          sql = ColumnText(q.stmt, 2);
        if (type == "table" && sql == kStoredSchema) {
            table = true;
        } else if (!(type == "index" && name == "sqlite_autoindex_prefs_1")) {
            // The one extra entry let through is the index SQLite itself makes for the TEXT
            // primary key.
            why = "its prefs table has a " + type + " \"" + name + "\" this game does not make";
            return false;
        }
    }
    if (rc != SQLITE_DONE) {
        why = sqlite3_errmsg(db);
        return false;
    }
    if (!table) why = "it has no prefs table of this game";
    return table;
}

// False when the file could not be moved (the folder is read-only, say).
bool MoveAside(const fs::path& file, const fs::path& aside) {
    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec) return false;
    // SQLite finds these companions by the database's name, so an old -wal left behind would lie
    // beside the new database. Only the move of the main file decides the result.
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path extra = file.string() + suffix;
        if (fs::exists(extra, ec)) fs::rename(extra, aside.string() + suffix, ec);
    }
    return true;
}

// A file name as an SQLite URI, so that query parameters can be added.
std::string FileUri(const std::string& path) {
    // Bytes outside the plain set become %XX: "/a b?" turns into "file:/a%20b%3F". An unescaped
    // '?' would start the query part too early. The unsigned cast keeps the table index in 0..15
    // for bytes above 127.
    static const char* kHex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

}  // namespace

std::unique_ptr<PrefStore> PrefStore::InMemory() {
    // With no connection, log or problem text, Flush on this store succeeds without writing.
    return std::unique_ptr<PrefStore>(new PrefStore());
}

// Returns a store in every case, falling back to memory when the file is unusable. The store keeps
// a pointer to `log`, which must outlive it.
std::unique_ptr<PrefStore> PrefStore::Open(const std::string& folder, Log& log) {
    std::unique_ptr<PrefStore> store(new PrefStore());
    store->log_ = &log;
    if (folder.empty()) return store;

    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) {
        log.Error("Cannot create the data folder " + folder + " (" + ec.message() +
                  "): preferences are kept in memory only and will not be saved");
        store->saveProblem_ = "the data folder " + folder + " cannot be made (" + ec.message() + ")";
        return store;
    }
    const fs::path file = fs::path(folder) / "prefs.sqlite";
    store->path_ = file.string();

    // The second round runs only after a damaged file was moved aside; a file found damaged again
    // ends in memory-only mode.
    for (int attempt = 0; attempt < 2; ++attempt) {
        sqlite3* db = nullptr;
        int rc =
            sqlite3_open_v2(store->path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        bool ok = rc == SQLITE_OK;
        bool corrupt = false;
        std::string why;
        if (ok) {
            // Set before the statements below, so that they too can wait up to 2 seconds for
            // another connection's lock.
            sqlite3_busy_timeout(db, 2000);
            // A file that is not a database fails here rather than at open.
            ok = Exec(db, "PRAGMA journal_mode=WAL") && Exec(db, "PRAGMA synchronous=FULL") &&
                 Exec(db, kSchema);
            if (ok) {
                // A sound database answers with the single row "ok"; otherwise the rows describe
                // the damage. The inner block finalizes the statement before the connection can be
                // closed.
                Statement check(db, "PRAGMA quick_check");
                ok = check && sqlite3_step(check.stmt) == SQLITE_ROW && ColumnText(check.stmt, 0) == "ok";
            }
            if (!ok) {
                // The mask reduces an extended code to its primary one: 267 & 0xff = 11,
                // SQLITE_CORRUPT. OK, ROW and DONE mean that no call failed but quick_check
                // reported something other than "ok". Other codes, such as a read-only or full
                // disk, leave `corrupt` false, so the file stays where it is.
                int code = sqlite3_extended_errcode(db) & 0xff;
                corrupt = code == SQLITE_NOTADB || code == SQLITE_CORRUPT || code == SQLITE_OK ||
                          code == SQLITE_ROW || code == SQLITE_DONE;
            } else if (!PrefsTableIsOurs(db, why)) {
                // A foreign table is handled like damage: the file is set aside, not written to.
                ok = false;
                corrupt = true;
            }
        }
        if (ok) {
            if (!store->Load(db)) {
                corrupt = true;
            } else if (sqlite3_db_readonly(db, "main") == 1) {
                // The file itself is read-only: what it holds is read, nothing is written.
                sqlite3_close(db);
                // db_ stays null here, so Flush takes its memory-only path and reports changes as
                // unsaved.
                store->ReportReadOnly("the file is read-only");
                return store;
            } else {
                // From here the store owns the connection, and its destructor closes it.
                store->db_ = db;
                return store;
            }
        }
        // The message belongs to the connection, so it is copied before the close. A null handle
        // means SQLite could not even allocate one.
        if (why.empty()) why = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        // Load may have stopped halfway; its rows must not mix with those of the next attempt.
        store->values_.clear();
        if (corrupt && attempt == 0) {
            auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
            fs::path aside = file.string() + ".corrupt-" + std::to_string(stamp);
            if (MoveAside(file, aside)) {
                log.Warning("The preference database " + file.string() + " is damaged (" + why +
                            "); it was moved to " + aside.string() + " and a new one was started");
                continue;
            }
        }
        // It cannot be written here (a read-only or full folder, say); the saved game is read all the same.
        if (!corrupt && store->ReadWithoutWriting()) {
            store->ReportReadOnly(why);
            return store;
        }
        log.Error("Cannot open the preference database " + file.string() + " (" + why +
                  "): preferences are kept in memory only and will not be saved");
        store->saveProblem_ = file.string() + " cannot be opened (" + why + ")";
        store->path_.clear();
        return store;
    }
    return store;
}

PrefStore::~PrefStore() {
    // Closing does not flush: changes made since the last successful Flush are lost.
    if (db_) sqlite3_close(db_);
}

bool PrefStore::ReadWithoutWriting() {
    // A database in WAL mode needs its -shm file to be read; where none can be made it is read as
    // it lies on disk ("immutable"), which is all of it after a clean end.
    for (const char* parameter : {"?mode=ro", "?immutable=1"}) {
        // The order of the two tries matters: mode=ro also sees commits still sitting in a -wal
        // file, which an immutable open passes over.
        sqlite3* db = nullptr;
        const std::string uri = FileUri(path_) + parameter;
        bool ok =
            sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK;
        std::string why;
        // The table is checked first, so rows of a foreign table never reach values_. The handle
        // is closed even after a failed open, since SQLite usually hands one out then too.
        ok = ok && PrefsTableIsOurs(db, why) && Load(db);
        sqlite3_close(db);
        if (ok) return true;
        values_.clear();
    }
    return false;
}

void PrefStore::ReportReadOnly(const std::string& why) {
    if (log_)
        log_->Error("Cannot write the preference database " + path_ + " (" + why +
                    "): the saved game was read, but changes are kept in memory only and will not be saved");
    saveProblem_ = path_ + " cannot be written (" + why + ")";
}

// Adds the rows to values_ without clearing it, so callers clear it after a failure. Rows of
// unusable types are counted and skipped; they stay in the file until their key is set or
// everything is deleted.
bool PrefStore::Load(sqlite3* db) {
    Statement q(db, "SELECT key, value FROM prefs");
    if (!q) return false;
    int ignored = 0;
    int rc;
    while ((rc = sqlite3_step(q.stmt)) == SQLITE_ROW) {
        if (sqlite3_column_type(q.stmt, 0) != SQLITE_TEXT) {
            ++ignored;
            continue;
        }
        std::string key = ColumnText(q.stmt, 0);
        switch (sqlite3_column_type(q.stmt, 1)) {
            case SQLITE_INTEGER: {
                const sqlite3_int64 v = sqlite3_column_int64(q.stmt, 1);
                // 3000000000 is above the int maximum of 2147483647, so it is skipped rather than
                // wrapped.
                if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
                    ++ignored;
                    break;
                }
                values_[key] = static_cast<int>(v);
                break;
            }
            case SQLITE_FLOAT: {
                // Flush widens floats to double, so narrowing gives the same float back. A foreign
                // 1e300 becomes infinity and is skipped.
                const float v = static_cast<float>(sqlite3_column_double(q.stmt, 1));
                if (!std::isfinite(v)) {
                    ++ignored;
                    break;
                }
                values_[key] = v;
                break;
            }
            case SQLITE_TEXT:
                values_[key] = ColumnText(q.stmt, 1);
                break;
            default:
                ++ignored;
        }
    }
    // Anything but DONE means the read broke off, and a partial result must not pass for the
    // whole.
    if (rc != SQLITE_DONE) return false;
    if (ignored > 0 && log_)
        log_->Warning("Ignored " + std::to_string(ignored) + " value(s) in the preference database " + path_ +
                      " that are not ints, floats or strings this game writes");
    return true;
}

int PrefStore::GetInt(std::string_view key, int defaultValue) const {
    // The map's transparent comparator lets the string_view be looked up without building a
    // string.
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : defaultValue;
}

float PrefStore::GetFloat(std::string_view key, float defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string PrefStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(defaultValue);
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(defaultValue);
}

// Replaces value and type together and marks the key even when the value is unchanged. The key is
// moved only in the last use.
void PrefStore::Set(std::string_view key, Value v) {
    std::string k(key);
    values_[k] = std::move(v);
    dirty_.insert(std::move(k));
}

void PrefStore::SetInt(std::string_view key, int value) {
    Set(key, value);
}
void PrefStore::SetFloat(std::string_view key, float value) {
    Set(key, value);
}
void PrefStore::SetString(std::string_view key, std::string_view value) {
    // The variant holds strings, not views, so the text is copied here and the caller's buffer may
    // go away.
    Set(key, std::string(value));
}

bool PrefStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void PrefStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    // A key that is dirty but absent from values_ is how Flush recognizes a deletion.
    dirty_.insert(std::string(key));
}

void PrefStore::DeleteAll() {
    values_.clear();
    // The table-wide delete covers the older changes. Keys set afterwards become dirty again and
    // are written after it: set a, DeleteAll, set b leaves only b.
    dirty_.clear();
    clearAll_ = true;
}

bool PrefStore::Flush() {
    if (!db_) {
        // Memory only: nothing to write. A store that cannot write (it said so when it opened)
        // does not report its changes as saved.
        const bool changes = !dirty_.empty() || clearAll_;
        // Forgotten even when unsaved, so a second call without new changes returns true.
        dirty_.clear();
        clearAll_ = false;
        return !changes || saveProblem_.empty();
    }
    if (dirty_.empty() && !clearAll_) return true;
    // The reason is taken where the first step fails: later calls would overwrite SQLite's message.
    std::string why;
    auto check = [&](bool stepOk) {
        if (!stepOk && why.empty()) why = sqlite3_errmsg(db_);
        return stepOk;
    };
    // IMMEDIATE takes the write lock at the start, so waiting for another writer happens here and
    // not midway through the changes.
    bool ok = check(Exec(db_, "BEGIN IMMEDIATE"));
    if (ok && clearAll_) ok = check(Exec(db_, "DELETE FROM prefs"));
    if (ok) {
        // Both statements live in this block, so they are finalized before COMMIT or ROLLBACK
        // runs.
        Statement upsert(db_,
                         "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                         "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        ok = check(static_cast<bool>(upsert));
        Statement remove(db_, "DELETE FROM prefs WHERE key = ?1");
        ok = ok && check(static_cast<bool>(remove));
        for (auto it = dirty_.begin(); ok && it != dirty_.end(); ++it) {
            const std::string& key = *it;
            auto v = values_.find(key);
            sqlite3_stmt* s = v == values_.end() ? remove.stmt : upsert.stmt;
            // A statement that has been stepped must be reset before it accepts new bindings.
            sqlite3_reset(s);
            sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            if (v != values_.end()) {
                if (const int* i = std::get_if<int>(&v->second))
                    sqlite3_bind_int64(s, 2, *i);
                else if (const float* f = std::get_if<float>(&v->second))
                    sqlite3_bind_double(s, 2, static_cast<double>(*f));
                else {
                    const std::string& str = std::get<std::string>(v->second);
                    sqlite3_bind_text(s, 2, str.data(), static_cast<int>(str.size()), SQLITE_TRANSIENT);
                }
            }
            // Neither statement returns rows, so DONE is the only success; deleting a key the
            // table lacks also ends in DONE.
            ok = check(sqlite3_step(s) == SQLITE_DONE);
        }
    }
    if (ok) ok = check(Exec(db_, "COMMIT"));
    if (!ok) {
        // Its result is ignored, as there may be no open transaction when BEGIN itself failed.
        // dirty_ and clearAll_ are left alone, so the next flush repeats the whole set.
        Exec(db_, "ROLLBACK");
        // Said once: a save that keeps failing (a full disk) is not repeated at every save.
        if (saveProblem_.empty() && log_)
            log_->Error("Saving preferences to " + path_ + " failed: " + why +
                        "; the changes are kept in memory and saving is tried again later");
        saveProblem_ = "saving to " + path_ + " failed (" + why + ")";
        return false;
    }
    if (!saveProblem_.empty() && log_) log_->Info("Saving preferences to " + path_ + " works again");
    saveProblem_.clear();
    // Cleared only after COMMIT succeeded, and before the listener runs, so the listener sees a
    // store without pending changes.
    dirty_.clear();
    clearAll_ = false;
    if (flushListener_) flushListener_();
    return true;
}

}  // namespace tessaro
