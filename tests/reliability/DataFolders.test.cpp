// The data folder shared or out of reach: one game per folder, and a folder that cannot be written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "ChildProcess.hpp"
#include "HeadlessWorld.hpp"
#include "ProgramRunner.hpp"
#include "platform/DataFolderLock.hpp"
#include "platform/Log.hpp"
#include "platform/PrefStore.hpp"

namespace tessaro::test {
namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::vector<std::string> kMenuArgs = {"--windowed", "320x240", "--scene", "3", "--no-ads"};

std::vector<std::string> With(std::vector<std::string> args, std::initializer_list<std::string> more) {
    args.insert(args.end(), more);
    return args;
}

TEST(DataFolders, ASecondGameOnOneFolderSaysSoAndEndsWhileTheFirstPlaysOn) {
    TempDir dir;
    const std::string data = dir.path() + "/data", output = dir.path() + "/first.txt";
    ChildProcess first;
    std::string error;
    ASSERT_TRUE(first.Start(TESSARO_PROGRAM, With(kMenuArgs, {"--data-dir", data, "--frames", "1000000"}),
                            output, error))
        << error;
    // The first game holds the folder once its lock is taken, and is in its loop (where an end
    // signal saves and ends cleanly) once its window is up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (first.running() && std::chrono::steady_clock::now() < deadline &&
           (!DataFolderLock(data).heldByAnother() || ReadText(output).find("Window ") == std::string::npos))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(first.running()) << ReadText(output);
    ASSERT_TRUE(DataFolderLock(data).heldByAnother());

    const e2e::RunResult second =
        e2e::RunProgram(TESSARO_PROGRAM, With(kMenuArgs, {"--data-dir", data, "--frames", "2"}), dir.path());
    EXPECT_EQ(second.exitCode, 1) << second.output;
    EXPECT_NE(second.output.find("another Tessaro is already running on the data folder " + data),
              std::string::npos)
        << second.output;
    EXPECT_TRUE(first.running());

    first.Signal(SIGTERM);
    ASSERT_TRUE(first.Wait(std::chrono::seconds(30)));
    EXPECT_EQ(first.exitCode(), 0) << ReadText(output);

    // The folder is free again once the first game has ended.
    const e2e::RunResult third =
        e2e::RunProgram(TESSARO_PROGRAM, With(kMenuArgs, {"--data-dir", data, "--frames", "2"}), dir.path());
    EXPECT_EQ(third.exitCode, 0) << third.output;
}

// A game saved in a folder that this run cannot write: it opens on the saved game, not a fresh
// one, and tells the player on screen that progress cannot be saved.
TEST(DataFolders, AReadOnlyFolderOpensTheSavedGameAndTellsThePlayer) {
    TempDir dir;
    const std::string data = dir.path() + "/data", out = dir.path() + "/out";
    std::filesystem::create_directories(out);
    std::ofstream(dir.path() + "/catalogue.json") << R"({"puzzles": [{"name": "meadow", "title": "Meadow",
        "picture": "pictures/meadow.jpg", "cols": 2, "rows": 2, "timeLimit": 600, "seed": 3}]})";
    {
        Log log;
        log.SetConsoleEnabled(false);
        auto store = PrefStore::Open(data, log);
        store->SetInt("SelectedLevel", 0);
        store->SetString("Puzzle_meadow_2x2", "0|1|2|");
        store->SetString("Puzzle_meadow_2x2_Positions", "3/-6/0/-0.004/0|");
        store->SetInt("Puzzle_meadow_2x2_hints", 3);
        store->SetFloat("Puzzle_meadow_2x2_timer", 500.f);
        ASSERT_TRUE(store->Flush());
    }
    // Read-only for the game; run as root, the game runs as "nobody", for whom modes hold.
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(out.c_str(), 0777), 0);
    ASSERT_EQ(chmod(data.c_str(), 0555), 0);
    ASSERT_EQ(chmod((data + "/prefs.sqlite").c_str(), 0444), 0);
    std::string program = TESSARO_PROGRAM;
    std::vector<std::string> args = {"--windowed",
                                     "1280x720",
                                     "--fixed-step",
                                     "0.016",
                                     "--data-dir",
                                     data,
                                     "--scene",
                                     "2",
                                     "--no-ads",
                                     "--catalogue",
                                     dir.path() + "/catalogue.json",
                                     "--frames",
                                     "30",
                                     "--screenshot",
                                     out + "/shot.png"};
    if (geteuid() == 0) {
        args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", program});
        program = "/usr/bin/setpriv";
        if (!std::filesystem::exists(program)) GTEST_SKIP() << "no setpriv to run the game unprivileged";
    }
    const e2e::RunResult run = e2e::RunProgram(program, args, out);
    chmod(data.c_str(), 0755);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Cannot write the preference database " + data + "/prefs.sqlite"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("No saved data found for: Puzzle_meadow_2x2 "), std::string::npos)
        << "a fresh game instead of the saved one:\n"
        << run.output;
    EXPECT_NE(run.output.find("Progress cannot be saved: " + data + "/prefs.sqlite cannot be written"),
              std::string::npos)
        << run.output;

    // The strip at the top of the screen, in its own colour beside its title.
    e2e::Picture shot;
    ASSERT_TRUE(shot.Load(out + "/shot.png"));
    const Color32 strip = shot.At(330, 40);
    EXPECT_NEAR(strip.r, 115, 12);
    EXPECT_NEAR(strip.g, 31, 12);
    EXPECT_NEAR(strip.b, 26, 12);
}

}  // namespace
}  // namespace tessaro::test
