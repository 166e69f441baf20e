#include "platform/PrefStore.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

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
        s->SetString("Gone", "x");
        ASSERT_TRUE(s->Flush());
        s->DeleteKey("Gone");
        ASSERT_TRUE(s->Flush());
        s->SetInt("NotFlushed", 1);
    }
    auto s = PrefStore::Open(dir.path(), log);
    EXPECT_EQ(s->GetInt("SelectedLevel"), 3);
    EXPECT_FLOAT_EQ(s->GetFloat("Puzzle_timer"), 12.5f);
    EXPECT_FALSE(s->HasKey("Puzzle"));
    EXPECT_FALSE(s->HasKey("Gone"));
    EXPECT_FALSE(s->HasKey("NotFlushed"));
}

TEST(PrefStore, FlushedValuesSurviveKillNine) {
    TempDir dir;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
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
        char c = 'r';
        (void)!write(ready[1], &c, 1);
        for (;;) pause();
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    kill(pid, SIGKILL);
    int status = 0;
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
        f << std::string(4096, 'x');
    }
    Log log;
    log.SetConsoleEnabled(false);
    log.SetCapturing(true);
    auto s = PrefStore::Open(dir.path(), log);
    EXPECT_TRUE(s->persistent());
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
    EXPECT_TRUE(s->Flush());
}
