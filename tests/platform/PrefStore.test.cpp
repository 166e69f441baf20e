/*
 * Exercises the preference store through real database files in temporary folders: values are set
 * in memory, Flush writes them, and a second Open shows what reached the disk. The later tests
 * damage the file, alter its table or take away the right to write, then check three things
 * together: which values can be read, what Flush returns, and what the log and saveProblem say.
 * Cases that need a sudden death, another user or a resource limit run in a forked child, so the
 * test process keeps its own state.
 */
#include "platform/PrefStore.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "HeadlessWorld.hpp"
#include "platform/Log.hpp"

using namespace tessaro;
using tessaro::test::TempDir;

TEST(PrefStore, TypedValuesWithHasAndDelete) {
    TempDir dir;
    Log log;
    log.SetConsoleEnabled(false);
    {
        auto s = PrefStore::Open(dir.path(), log);
        ASSERT_TRUE(s->persistent());
        s->SetInt("SelectedLevel", 3);
        s->SetFloat("Puzzle_timer", 12.5f);
        s->SetString("Puzzle", "0|1|2");
        EXPECT_EQ(s->GetInt("SelectedLevel"), 3);
        // Another type than asked for reads as missing.
        EXPECT_EQ(s->GetInt("Puzzle_timer", -1), -1);
        EXPECT_EQ(s->GetString("SelectedLevel", "none"), "none");
        EXPECT_TRUE(s->HasKey("Puzzle"));
        s->DeleteKey("Puzzle");
        EXPECT_FALSE(s->HasKey("Puzzle"));
        // Flushed before it is deleted, so the second Flush has to remove a row from the disk.
        // "Puzzle" above was deleted before it was ever written.
        s->SetString("Gone", "x");
        ASSERT_TRUE(s->Flush());
        s->DeleteKey("Gone");
        ASSERT_TRUE(s->Flush());
        // Still pending when the store is destroyed at the end of this block. The check after
        // reopening shows that destruction does not save.
        s->SetInt("NotFlushed", 1);
    }
    auto s = PrefStore::Open(dir.path(), log);
    EXPECT_EQ(s->GetInt("SelectedLevel"), 3);
    EXPECT_FLOAT_EQ(s->GetFloat("Puzzle_timer"), 12.5f);
    EXPECT_FALSE(s->HasKey("Puzzle"));
    EXPECT_FALSE(s->HasKey("Gone"));
    EXPECT_FALSE(s->HasKey("NotFlushed"));
}

TEST(PrefStore, TheFlushListenerHearsOfEachFlushThatWrote) {
    TempDir dir;
    Log log;
    log.SetConsoleEnabled(false);
    auto s = PrefStore::Open(dir.path(), log);
    int heard = 0;
    s->SetFlushListener([&] { ++heard; });
    // With no change pending Flush succeeds without writing, so the listener stays silent; the
    // same holds for the last Flush below.
    EXPECT_TRUE(s->Flush());
    EXPECT_EQ(heard, 0);  // nothing to write
    s->SetInt("SelectedLevel", 2);
    EXPECT_TRUE(s->Flush());
    EXPECT_EQ(heard, 1);
    // Clearing the store is a change too and has to be written, so this flush is heard.
    s->DeleteAll();
    EXPECT_TRUE(s->Flush());
    EXPECT_EQ(heard, 2);
    EXPECT_TRUE(s->Flush());
    EXPECT_EQ(heard, 2);
}

TEST(PrefStore, FlushedValuesSurviveKillNine) {
    TempDir dir;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    // The child opens its own store after the fork, because an SQLite connection must not be
    // carried across one.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        Log log;
        log.SetConsoleEnabled(false);
        auto s = PrefStore::Open(dir.path(), log);
        s->SetInt("kept", 42);
        s->SetString("text", "hello");
        s->Flush();
        s->SetInt("lost", 1);  // never flushed
        // The byte tells the parent that the flush is done and "lost" is set. Without it the kill
        // could come before there is anything to survive.
        char c = 'r';
        (void)!write(ready[1], &c, 1);
        // Keeps the child alive with the store open, so that SIGKILL ends it and no destructor
        // runs.
        for (;;) pause();
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    kill(pid, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, and its file locks with it, before the same database
    // is opened again.
    waitpid(pid, &status, 0);
    close(ready[0]);
    close(ready[1]);

    Log log;
    log.SetConsoleEnabled(false);
    auto s = PrefStore::Open(dir.path(), log);
    EXPECT_EQ(s->GetInt("kept"), 42);
    EXPECT_EQ(s->GetString("text"), "hello");
    EXPECT_FALSE(s->HasKey("lost"));
}

TEST(PrefStore, CorruptFileIsMovedAsideWithAWarningNamingBothFiles) {
    TempDir dir;
    std::string file = dir.path() + "/prefs.sqlite";
    {
        std::ofstream f(file, std::ios::binary);
        // A run of x has no SQLite header, so the file cannot be read as a database at all.
        f << std::string(4096, 'x');
    }
    Log log;
    log.SetConsoleEnabled(false);
    log.SetCapturing(true);
    auto s = PrefStore::Open(dir.path(), log);
    EXPECT_TRUE(s->persistent());
    // An ASSERT, since the lines below index the first entry.
    ASSERT_EQ(log.captured().size(), 1u);
    EXPECT_EQ(log.captured()[0].level, LogLevel::Warning);
    EXPECT_NE(log.captured()[0].text.find(file), std::string::npos);
    EXPECT_NE(log.captured()[0].text.find(".corrupt-"), std::string::npos);
    bool asideExists = false;
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().filename().string().find("prefs.sqlite.corrupt-") == 0) asideExists = true;
    EXPECT_TRUE(asideExists) << "the damaged file is kept, not emptied";
    s->SetInt("a", 1);
    EXPECT_TRUE(s->Flush());
}

TEST(PrefStore, UncreatableFolderRunsInMemoryWithOneMessage) {
    TempDir dir;
    // A regular file stands where a parent folder is needed, so creating the folder fails even for
    // root, whom file modes would not stop.
    std::string blocker = dir.path() + "/file";
    std::ofstream(blocker) << "x";
    Log log;
    log.SetConsoleEnabled(false);
    log.SetCapturing(true);
    auto s = PrefStore::Open(blocker + "/sub", log);
    EXPECT_FALSE(s->persistent());
    EXPECT_EQ(log.captured().size(), 1u);
    s->SetInt("a", 5);
    EXPECT_EQ(s->GetInt("a"), 5);
    EXPECT_FALSE(s->Flush()) << "nothing was saved";
    EXPECT_NE(s->saveProblem().find("cannot be made"), std::string::npos) << s->saveProblem();
}

namespace {

// Runs `sql` on the database file at `path` (made when missing), as another program would.
void RunSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    // The message belongs to SQLite, so it is copied before it is freed. The result is asserted
    // only after the close, because a failed ASSERT returns at once and would leave the connection
    // open.
    const std::string why = message ? message : "";
    sqlite3_free(message);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << why;
}

// Counts names that start with the prefix; rfind from position 0 can match nowhere else.
size_t CountAsideFiles(const std::string& folder) {
    size_t n = 0;
    for (auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().rfind("prefs.sqlite.corrupt-", 0) == 0) ++n;
    return n;
}

// The table layout these tests treat as the store's own. ANY in a STRICT table keeps each value in
// the type it was inserted with. Cases that build on it differ from a good database only by what
// they add.
constexpr const char* kOurTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value ANY NOT NULL) STRICT;";

}  // namespace

// A prefs table that is not the one the store makes is damaged: it goes aside like a corrupt file
// and a new store starts that saves and reads back.
TEST(PrefStore, ATableThatIsNotOursIsMovedAsideAndANewOneWorks) {
    // Each entry is a valid SQLite database whose prefs would lose or refuse values. The trigger
    // and the index sit on a table with the right columns, so looking at the columns alone would
    // not find them; the unique index, for example, would refuse two keys that hold the same
    // value.
    const struct {
        const char* name;
        std::string sql;
    } cases[] = {
        {"null key",
         "CREATE TABLE prefs (key TEXT, value ANY); INSERT INTO prefs VALUES (NULL, 1), ('a', 2);"},
        {"non-unique keys",
         "CREATE TABLE prefs (key TEXT NOT NULL, value ANY NOT NULL) STRICT;"
         "INSERT INTO prefs VALUES ('a', 1), ('a', 2);"},
        {"values of another type",
         "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
         "INSERT INTO prefs VALUES ('a', 'text');"},
        {"trigger refusing writes",
         std::string(kOurTable) +
             "CREATE TRIGGER refuse BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'refused'); END;"},
        {"view", "CREATE TABLE other (key, value); CREATE VIEW prefs AS SELECT * FROM other;"},
        {"unique value index", std::string(kOurTable) + "CREATE UNIQUE INDEX one_each ON prefs(value);"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string file = dir.path() + "/prefs.sqlite";
        RunSql(file, c.sql);
        Log log;
        log.SetConsoleEnabled(false);
        log.SetCapturing(true);
        {
            auto s = PrefStore::Open(dir.path(), log);
            ASSERT_TRUE(s->persistent());
            ASSERT_EQ(log.captured().size(), 1u);
            EXPECT_EQ(log.captured()[0].level, LogLevel::Warning);
            EXPECT_NE(log.captured()[0].text.find("is damaged"), std::string::npos) << log.captured()[0].text;
            EXPECT_EQ(CountAsideFiles(dir.path()), 1u);
            // Some cases did hold an "a"; rows from the table moved aside are not carried over.
            EXPECT_FALSE(s->HasKey("a"));
            s->SetInt("a", 7);
            s->SetInt("b", 8);
            EXPECT_TRUE(s->Flush());
            EXPECT_TRUE(s->saveProblem().empty());
        }
        // Emptied so that the second Open can be checked for silence: the replacement must be
        // accepted as it is, not moved aside again.
        log.ClearCaptured();
        auto s = PrefStore::Open(dir.path(), log);
        EXPECT_TRUE(log.captured().empty());
        EXPECT_EQ(s->GetInt("a"), 7);
        EXPECT_EQ(s->GetInt("b"), 8);
    }
}

// Values the store never writes (blobs, ints beyond an int) in our own table are left out.
TEST(PrefStore, ValuesThisStoreDoesNotWriteAreIgnoredWithOneWarning) {
    TempDir dir;
    // Three rows cannot be represented: a blob has no matching type, 1099511627776 is 2^40 and too
    // large for a 32-bit int, and 1e300 is beyond a float. The other two must still load.
    RunSql(dir.path() + "/prefs.sqlite",
           std::string(kOurTable) +
               "INSERT INTO prefs VALUES ('blob', x'0102'), ('huge', 1099511627776), ('real', 1e300),"
               "('kept', 5), ('text', 'hello');");
    Log log;
    log.SetConsoleEnabled(false);
    log.SetCapturing(true);
    auto s = PrefStore::Open(dir.path(), log);
    ASSERT_TRUE(s->persistent());
    EXPECT_EQ(s->GetInt("kept"), 5);
    EXPECT_EQ(s->GetString("text"), "hello");
    for (const char* key : {"blob", "huge", "real"}) EXPECT_FALSE(s->HasKey(key)) << key;
    ASSERT_EQ(log.captured().size(), 1u);
    EXPECT_NE(log.captured()[0].text.find("Ignored 3 value(s)"), std::string::npos) << log.captured()[0].text;
}

// A save refused on disk names SQLite's reason, once however often it is tried, and says when it
// works again.
TEST(PrefStore, AFailingSaveSaysWhyOnce) {
    TempDir dir;
    Log log;
    log.SetConsoleEnabled(false);
    log.SetCapturing(true);
    auto s = PrefStore::Open(dir.path(), log);
    ASSERT_TRUE(s->persistent());
    // Added while the store is open, after Open has accepted the table, so that the write fails
    // and not the check on opening.
    RunSql(dir.path() + "/prefs.sqlite",
           "CREATE TRIGGER refuse BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'refused by the test'); "
           "END;");
    for (int i = 0; i < 3; ++i) {
        // A new value each round gives every Flush something to write. Three failures must still
        // leave one log entry.
        s->SetInt("a", i);
        EXPECT_FALSE(s->Flush());
    }
    ASSERT_EQ(log.captured().size(), 1u);
    EXPECT_EQ(log.captured()[0].level, LogLevel::Error);
    EXPECT_NE(log.captured()[0].text.find("failed: refused by the test"), std::string::npos)
        << log.captured()[0].text;
    EXPECT_EQ(s->saveProblem(), "saving to " + dir.path() + "/prefs.sqlite failed (refused by the test)");
    EXPECT_EQ(s->GetInt("a"), 2) << "the values stay in memory";

    RunSql(dir.path() + "/prefs.sqlite", "DROP TRIGGER refuse;");
    // Nothing is set in between, so this retries the values left from the failed flushes. Success
    // also clears the reported problem.
    EXPECT_TRUE(s->Flush());
    EXPECT_TRUE(s->saveProblem().empty());
}

namespace {

// Runs `body` in a child process and gives its exit status (the body's result; 100 and up for
// set-up failures). With `asOtherUser` the child first drops to the unprivileged user "nobody",
// for whom file modes hold even when the tests run as root.
int InChild(const std::function<int()>& body, bool asOtherUser) {
    pid_t pid = fork();
    if (pid == 0) {
        // The group is dropped first: once the process has given up root it may no longer change
        // its group.
        if (asOtherUser && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
        // _exit leaves without running the exit handlers or flushing the stream buffers that the
        // fork copied from the test process.
        _exit(body());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gives 200 plus the signal number, 209 for SIGKILL, so it cannot be
    // taken for one of the body's small codes.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// A saved game in `folder`, as the last run left it.
void SaveGame(const std::string& folder) {
    Log log;
    log.SetConsoleEnabled(false);
    auto s = PrefStore::Open(folder, log);
    s->SetInt("kept", 42);
    s->SetString("Puzzle", "0|1|");
    ASSERT_TRUE(s->Flush());
}

// What a child that cannot write finds: the saved game, a reason, and saves that report failure.
int ReadsTheSavedGameButCannotSave(const std::string& folder, const char* reason) {
    // A gtest failure in the child would not reach the parent, so each check has its own exit
    // code: a result of 3, for example, means the reason was missing from saveProblem.
    Log log;
    log.SetConsoleEnabled(false);
    log.SetCapturing(true);
    auto s = PrefStore::Open(folder, log);
    if (s->GetInt("kept") != 42 || s->GetString("Puzzle") != "0|1|") return 1;
    if (s->persistent()) return 2;
    if (s->saveProblem().find(reason) == std::string::npos) return 3;
    if (log.captured().size() != 1 || !log.Contains(LogLevel::Error, "the saved game was read")) return 4;
    s->SetInt("kept", 7);
    if (s->Flush()) return 5;
    // The refused save must not undo the change in memory.
    if (s->GetInt("kept") != 7) return 6;
    return 0;
}

}  // namespace

// Reading never depends on writing: a folder that cannot be written still gives the saved game.
TEST(PrefStore, AReadOnlyFolderGivesTheSavedGameAndSaysItCannotSave) {
    TempDir dir;
    const std::string folder = dir.path() + "/data";
    SaveGame(folder);
    // Opens the outer folder to other users; otherwise the child could not even reach the saved
    // game.
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    // A folder without write permission also stops SQLite from creating its journal next to the
    // database, not just from changing the file.
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    ASSERT_EQ(chmod((folder + "/prefs.sqlite").c_str(), 0444), 0);
    EXPECT_EQ(InChild([&] { return ReadsTheSavedGameButCannotSave(folder, "cannot be written"); }, true), 0);
    // Removing a file needs write permission on its folder, not on the file, so the folder's mode
    // is enough here.
    chmod(folder.c_str(), 0755);

    // Still there, unchanged, for a run that can write.
    Log log;
    log.SetConsoleEnabled(false);
    auto s = PrefStore::Open(folder, log);
    // 42 and not 7: the value the child set stayed in its memory.
    EXPECT_EQ(s->GetInt("kept"), 42);
}

// A full disk, here a file size limit of 0 bytes: nothing grows, and the saved game is read.
TEST(PrefStore, AFullFolderGivesTheSavedGameAndSaysItCannotSave) {
    TempDir dir;
    const std::string folder = dir.path() + "/data";
    SaveGame(folder);
    // The size limit applies to a whole process, so it is set in the child. It binds root as well,
    // so no change of user is needed.
    EXPECT_EQ(InChild(
                  [&] {
                      signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the child
                      const rlimit none{0, 0};
                      if (setrlimit(RLIMIT_FSIZE, &none) != 0) return 101;
                      return ReadsTheSavedGameButCannotSave(folder, "cannot be written");
                  },
                  false),
              0);
}
