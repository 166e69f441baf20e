// The data folder shared or out of reach: one game per folder, and a folder that cannot be written.
#include <gtest/gtest.h>
#include <signal.h>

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

}  // namespace
}  // namespace tessaro::test
