// A writer process is killed at random moments, many times; each time the store must open and
// hold one whole generation of values: the one before the interrupted flush or the one after.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <random>
#include <string>

#include "HeadlessWorld.hpp"
#include "platform/Log.hpp"
#include "platform/PrefStore.hpp"

using namespace tessaro;
using tessaro::test::TempDir;

namespace {

// One flush carries 81 values: 40 strings, 40 floats and the generation number. A kill has that
// many places to leave a mixture.
constexpr int kKeys = 40;

// Writes generation after generation: every key gets the generation number, then one flush.
[[noreturn]] void RunWriter(const std::string& folder, int readyFd) {
    Log log;
    log.SetConsoleEnabled(false);
    auto store = PrefStore::Open(folder, log);
    // Goes on from the number on disk, so generations keep rising from run to run and the test can
    // compare them.
    int generation = store->GetInt("generation", 0);
    // Sent once the store is open, so the random delay falls in the writing loop and not in the
    // start-up.
    char c = 'r';
    (void)!write(readyFd, &c, 1);
    for (;;) {
        ++generation;
        store->SetInt("generation", generation);
        for (int k = 0; k < kKeys; ++k) {
            store->SetString("key" + std::to_string(k),
                             std::to_string(generation) + ":" + std::string(200, 'x'));
            store->SetFloat("f" + std::to_string(k), static_cast<float>(generation) + 0.5f);
        }
        store->Flush();
    }
}

}  // namespace

TEST(PrefStoreCrash, KillAtRandomMomentsLeavesOldOrNewValues) {
    TempDir dir;
    // A fixed seed repeats the same delays in every test run, though where each kill lands still
    // depends on scheduling.
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> delayMicros(0, 30000);
    int lastSeen = 0;
    constexpr int kRuns = 60;
    for (int run = 0; run < kRuns; ++run) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(ready[0]);
            RunWriter(dir.path(), ready[1]);
        }
        // With the parent's write end closed, a child that dies early makes the read return 0
        // instead of blocking forever.
        close(ready[1]);
        char c = 0;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
        // Microseconds to nanoseconds: at most 30000 * 1000 = 30 million, well inside the one
        // second that tv_nsec may hold.
        timespec ts{0, static_cast<long>(delayMicros(rng)) * 1000L};
        nanosleep(&ts, nullptr);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);

        Log log;
        log.SetConsoleEnabled(false);
        log.SetCapturing(true);
        auto store = PrefStore::Open(dir.path(), log);
        ASSERT_TRUE(store->persistent()) << "run " << run;
        EXPECT_TRUE(log.captured().empty()) << "run " << run << ": " << log.captured()[0].text;
        int generation = store->GetInt("generation", 0);
        // Equal is allowed, since a kill before the next flush completes leaves the earlier
        // generation in place.
        EXPECT_GE(generation, lastSeen) << "a flushed generation went missing in run " << run;
        lastSeen = generation;
        if (generation == 0) continue;  // killed before the first flush
        for (int k = 0; k < kKeys; ++k) {
            std::string v = store->GetString("key" + std::to_string(k));
            // Every key must match the one stored number. With generation 7, a key still starting
            // with "6:" would mean half a flush was kept.
            ASSERT_EQ(v, std::to_string(generation) + ":" + std::string(200, 'x'))
                << "run " << run << " key " << k;
            ASSERT_FLOAT_EQ(store->GetFloat("f" + std::to_string(k)), static_cast<float>(generation) + 0.5f);
        }
    }
    // If each run had died before its first flush, the loop would have skipped every comparison
    // and proved nothing.
    EXPECT_GT(lastSeen, 0) << "the writer never completed a flush";
}
