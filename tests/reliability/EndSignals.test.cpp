// The real program ended from outside: SIGTERM (a service manager, a shutdown), SIGINT (Ctrl+C)
// and SIGHUP (the terminal closed) end it like a quit, with the game saved and flushed.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "ChildProcess.hpp"
#include "HeadlessWorld.hpp"
#include "platform/Log.hpp"
#include "platform/PrefStore.hpp"

namespace tessaro::test {
namespace {

// The catalogue's one puzzle: the meadow in 2 x 2 pieces with ten minutes on the clock.
constexpr const char* kCatalogue = R"({"puzzles": [{"name": "meadow", "title": "Meadow",
    "picture": "pictures/meadow.jpg", "cols": 2, "rows": 2, "timeLimit": 600, "seed": 3}]})";
constexpr const char* kPuzzleKey = "Puzzle_meadow_2x2";

// The store as the next start of the game would open it.
class Store {
  public:
    explicit Store(const std::string& folder) {
        log_.SetConsoleEnabled(false);
        store_ = PrefStore::Open(folder, log_);
    }
    PrefStore* operator->() { return store_.get(); }

  private:
    Log log_;
    std::unique_ptr<PrefStore> store_;
};

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct SignalCase {
    const char* name;
    int signal;
};

struct SignalName {
    std::string operator()(const ::testing::TestParamInfo<SignalCase>& param) const {
        return param.param.name;
    }
};

class EndSignals : public ::testing::TestWithParam<SignalCase> {
  protected:
    std::string Path(const std::string& name) const { return dir_.path() + "/" + name; }
    TempDir dir_;
};

TEST_P(EndSignals, EndTheGameLikeAQuitWithTheGameSaved) {
    const SignalCase& c = GetParam();
    const std::string data = Path("data"), ready = Path("ready.png"), output = Path("output.txt");
    std::ofstream(Path("catalogue.json")) << kCatalogue;
    // The autoplayer drags one piece home; by the screenshot it has long been dropped.
    std::ofstream(Path("script.txt")) << "360 screenshot " << ready << "\n";

    ChildProcess game;
    std::string error;
    ASSERT_TRUE(game.Start(
        TESSARO_PROGRAM,
        {"--windowed", "1280x720", "--fixed-step", "0.016", "--data-dir", data, "--scene", "2", "--no-ads",
         "--catalogue", Path("catalogue.json"), "--autoplay-pieces", "1", "--script", Path("script.txt")},
        output, error))
        << error;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!std::filesystem::exists(ready) && game.running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(game.running()) << "the game ended by itself:\n" << ReadText(output);
    ASSERT_TRUE(std::filesystem::exists(ready)) << "no frame 360 in two minutes:\n" << ReadText(output);

    // The drop was saved by itself already, with the time left at that moment.
    float timeLeftAtDrop = 0.f;
    {
        Store store(data);
        ASSERT_NE(store->GetString(kPuzzleKey, "<none>"), "") << "the dragged piece is not on disk yet";
        ASSERT_TRUE(store->HasKey(std::string(kPuzzleKey) + "_Positions"));
        timeLeftAtDrop = store->GetFloat(std::string(kPuzzleKey) + "_timer", -1.f);
        ASSERT_GT(timeLeftAtDrop, 500.f);
    }

    game.Signal(c.signal);
    ASSERT_TRUE(game.Wait(std::chrono::seconds(30))) << "still running 30 s after " << c.name;
    const std::string log = ReadText(output);
    EXPECT_EQ(game.termSignal(), 0) << "killed by the signal instead of ending:\n" << log;
    EXPECT_TRUE(game.exited());
    EXPECT_EQ(game.exitCode(), 0) << log;
    EXPECT_NE(log.find(std::string("[info] Ending on ") + c.name), std::string::npos) << log;
    EXPECT_EQ(log.find("[error]"), std::string::npos) << log;

    // The game was saved again on the way out: the same piece home, less time left.
    Store store(data);
    EXPECT_NE(store->GetString(kPuzzleKey, "<none>"), "");
    EXPECT_TRUE(store->HasKey(std::string(kPuzzleKey) + "_Positions"));
    EXPECT_LT(store->GetFloat(std::string(kPuzzleKey) + "_timer", 1e9f), timeLeftAtDrop - 0.5f)
        << "the time left is the drop's: the program did not save when it was ended";
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignals,
                         ::testing::Values(SignalCase{"SIGTERM", SIGTERM}, SignalCase{"SIGINT", SIGINT},
                                           SignalCase{"SIGHUP", SIGHUP}),
                         SignalName());

}  // namespace
}  // namespace tessaro::test
