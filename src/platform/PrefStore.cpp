#include "platform/PrefStore.hpp"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <system_error>

#include "platform/Log.hpp"

namespace tessaro {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value ANY NOT NULL) STRICT";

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

void MoveAside(const fs::path& file, const fs::path& aside) {
    std::error_code ec;
    fs::rename(file, aside, ec);
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path extra = file.string() + suffix;
        if (fs::exists(extra, ec)) fs::rename(extra, aside.string() + suffix, ec);
    }
}

}  // namespace

std::unique_ptr<PrefStore> PrefStore::InMemory() {
    return std::unique_ptr<PrefStore>(new PrefStore());
}

std::unique_ptr<PrefStore> PrefStore::Open(const std::string& folder, Log& log) {
    std::unique_ptr<PrefStore> store(new PrefStore());
    store->log_ = &log;
    if (folder.empty()) return store;

    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) {
        log.Error("Cannot create the data folder " + folder + " (" + ec.message() +
                  "): preferences are kept in memory only and will not be saved");
        return store;
    }
    const fs::path file = fs::path(folder) / "prefs.sqlite";
    store->path_ = file.string();

    for (int attempt = 0; attempt < 2; ++attempt) {
        sqlite3* db = nullptr;
        int rc =
            sqlite3_open_v2(store->path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        bool ok = rc == SQLITE_OK;
        bool corrupt = false;
        if (ok) {
            sqlite3_busy_timeout(db, 2000);
            // A file that is not a database fails here rather than at open.
            ok = Exec(db, "PRAGMA journal_mode=WAL") && Exec(db, "PRAGMA synchronous=FULL") &&
                 Exec(db, kSchema);
            if (ok) {
                Statement check(db, "PRAGMA quick_check");
                ok = check && sqlite3_step(check.stmt) == SQLITE_ROW &&
                     std::string(reinterpret_cast<const char*>(sqlite3_column_text(check.stmt, 0))) == "ok";
            }
            if (!ok) {
                int code = sqlite3_extended_errcode(db) & 0xff;
                corrupt = code == SQLITE_NOTADB || code == SQLITE_CORRUPT || code == SQLITE_OK ||
                          code == SQLITE_ROW || code == SQLITE_DONE;
            }
        }
        if (ok) {
            store->db_ = db;
            if (store->Load()) return store;
            store->db_ = nullptr;
            corrupt = true;
        }
        std::string why = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        if (corrupt && attempt == 0) {
            auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
            fs::path aside = file.string() + ".corrupt-" + std::to_string(stamp);
            MoveAside(file, aside);
            log.Warning("The preference database " + file.string() + " is damaged (" + why +
                        "); it was moved to " + aside.string() + " and a new one was started");
            continue;
        }
        log.Error("Cannot open the preference database " + file.string() + " (" + why +
                  "): preferences are kept in memory only and will not be saved");
        store->path_.clear();
        return store;
    }
    return store;
}

PrefStore::~PrefStore() {
    if (db_) sqlite3_close(db_);
}

bool PrefStore::Load() {
    Statement q(db_, "SELECT key, value FROM prefs");
    if (!q) return false;
    int rc;
    while ((rc = sqlite3_step(q.stmt)) == SQLITE_ROW) {
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(q.stmt, 0)));
        switch (sqlite3_column_type(q.stmt, 1)) {
            case SQLITE_INTEGER:
                values_[key] = static_cast<int>(sqlite3_column_int64(q.stmt, 1));
                break;
            case SQLITE_FLOAT:
                values_[key] = static_cast<float>(sqlite3_column_double(q.stmt, 1));
                break;
            default: {
                const unsigned char* t = sqlite3_column_text(q.stmt, 1);
                values_[key] = std::string(t ? reinterpret_cast<const char*>(t) : "",
                                           static_cast<size_t>(sqlite3_column_bytes(q.stmt, 1)));
            }
        }
    }
    return rc == SQLITE_DONE;
}

int PrefStore::GetInt(std::string_view key, int defaultValue) const {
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
    Set(key, std::string(value));
}

bool PrefStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void PrefStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_.insert(std::string(key));
}

void PrefStore::DeleteAll() {
    values_.clear();
    dirty_.clear();
    clearAll_ = true;
}

bool PrefStore::Flush() {
    if (!db_) {
        dirty_.clear();
        clearAll_ = false;
        return true;  // memory only: nothing to write
    }
    if (dirty_.empty() && !clearAll_) return true;
    bool ok = Exec(db_, "BEGIN IMMEDIATE");
    if (ok && clearAll_) ok = Exec(db_, "DELETE FROM prefs");
    if (ok) {
        Statement upsert(db_,
                         "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                         "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        Statement remove(db_, "DELETE FROM prefs WHERE key = ?1");
        ok = upsert && remove;
        for (auto it = dirty_.begin(); ok && it != dirty_.end(); ++it) {
            const std::string& key = *it;
            auto v = values_.find(key);
            sqlite3_stmt* s = v == values_.end() ? remove.stmt : upsert.stmt;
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
            ok = sqlite3_step(s) == SQLITE_DONE;
        }
    }
    if (ok) ok = Exec(db_, "COMMIT");
    if (!ok) {
        std::string why = sqlite3_errmsg(db_);
        Exec(db_, "ROLLBACK");
        if (log_) log_->Error("Saving preferences to " + path_ + " failed: " + why);
        return false;
    }
    dirty_.clear();
    clearAll_ = false;
    return true;
}

}  // namespace tessaro
