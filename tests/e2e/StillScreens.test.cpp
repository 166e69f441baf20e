// The real program on a screen where nothing moves draws it once and then sleeps: over a few
// seconds of standing still it draws a handful of frames, not sixty a second.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.hpp"
#include "HeadlessWorld.hpp"
#include "platform/Log.hpp"
#include "platform/PrefStore.hpp"

namespace tessaro::test {
namespace {

constexpr const char* kCatalogue = R"({"puzzles": [{"name": "meadow", "title": "Meadow",
    "picture": "pictures/meadow.jpg", "cols": 2, "rows": 2, "seed": 3}]})";

struct StillCase {
    const char* name;
    std::vector<std::string> args;
};

class StillScreens : public ::testing::TestWithParam<StillCase> {};

TEST_P(StillScreens, AreDrawnAFewTimesAndNotEveryFrame) {
    TempDir dir;
    const std::string data = dir.path() + "/data", output = dir.path() + "/output.txt";
    std::ofstream(dir.path() + "/catalogue.json") << kCatalogue;
    {
        // The first-run tutorial, which plays its gestures in a loop, has been seen.
        Log log;
        log.SetConsoleEnabled(false);
        auto store = PrefStore::Open(data, log);
        store->SetInt("TutorialSeen", 1);
        store->Flush();
    }
    std::vector<std::string> args{
        "--windowed", "640x360",       "--data-dir",  data,
        "--no-ads",   "--frame-stats", "--catalogue", dir.path() + "/catalogue.json"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    ChildProcess game;
    std::string error;
    ASSERT_TRUE(game.Start(TESSARO_PROGRAM, args, output, error)) << error;
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(4));
    ASSERT_TRUE(game.running());
    game.Signal(SIGTERM);
    ASSERT_TRUE(game.Wait(std::chrono::seconds(30)));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::ifstream in(output);
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    const std::string line = "Frame stats: ";
    const size_t at = log.find(line);
    ASSERT_NE(at, std::string::npos) << log;
    const int drawn = std::atoi(log.c_str() + at + line.size());
    // The start (its loads, the first layout) draws a few; a second of play's clock one more.
    EXPECT_LT(drawn, seconds * 60.0 / 4.0) << log;
    EXPECT_GE(drawn, 1) << log;
}

INSTANTIATE_TEST_SUITE_P(Screens, StillScreens,
                         ::testing::Values(StillCase{"Menu", {"--scene", "3"}},
                                           StillCase{"Puzzle", {"--scene", "2"}}),
                         [](const ::testing::TestParamInfo<StillCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace tessaro::test
