// The real program ended from outside: SIGTERM (a service manager, a shutdown), SIGINT (Ctrl+C)
// and SIGHUP (the terminal closed) end it like a quit, with the game saved and flushed, and at
// once even while a large picture is being decoded and cut.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "ChildProcess.hpp"
#include "HeadlessWorld.hpp"
#include "platform/ImageCodec.hpp"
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

// A photograph of 48 megapixels (8000 x 6000: smooth colours with a little noise), as a JPEG.
const std::string& LargePicture(const std::string& folder) {
    static const std::string path = [&folder] {
        auto picture = Texture::Create(8000, 6000);
        std::uint32_t noise = 12345;
        Color32* px = picture->mutableData().data();
        for (int y = 0; y < 6000; ++y)
            for (int x = 0; x < 8000; ++x) {
                noise = noise * 1664525u + 1013904223u;
                const auto n = static_cast<int>(noise >> 28);
                *px++ = {static_cast<std::uint8_t>((x / 40 + n) & 0xFF),
                         static_cast<std::uint8_t>((y / 30 + n) & 0xFF),
                         static_cast<std::uint8_t>(((x + y) / 70) & 0xFF), 255};
            }
        const std::string file = folder + "/harbour.jpg";
        const std::vector<std::uint8_t> bytes = EncodeJpeg(*picture, 90);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return file;
    }();
    return path;
}

struct LoadCase {
    const char* name;
    int frame;  // the frame after which the signal is sent
};

class EndSignalsWhileLoading : public ::testing::TestWithParam<LoadCase> {
  protected:
    static void SetUpTestSuite() { pictures_ = std::make_unique<TempDir>(); }
    static void TearDownTestSuite() { pictures_.reset(); }
    static std::unique_ptr<TempDir> pictures_;
    TempDir dir_;
};
std::unique_ptr<TempDir> EndSignalsWhileLoading::pictures_;

// The picture is read and decoded over the first few dozen frames and cut into 35 x 35 pieces,
// at most 16 a frame, over the next 77 at least. A signal in either stage ends the program within
// a frame or two. The bound leaves room for a loaded machine and the sanitizers; a decode in one
// go, or two sheets made in one frame, would hold a frame for most of a second.
TEST_P(EndSignalsWhileLoading, EndTheProgramPromptly) {
    const LoadCase& c = GetParam();
    const std::string picture = LargePicture(pictures_->path());
    const std::string data = dir_.path() + "/data", ready = dir_.path() + "/ready.png",
                      output = dir_.path() + "/output.txt", script = dir_.path() + "/script.txt";
    std::ofstream(script) << c.frame << " screenshot " << ready << "\n";
    ChildProcess game;
    std::string error;
    ASSERT_TRUE(game.Start(TESSARO_PROGRAM,
                           {"--windowed", "640x360", "--data-dir", data, "--no-ads", "--seed", "1", "--image",
                            picture, "--cols", "35", "--rows", "35", "--script", script},
                           output, error))
        << error;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!std::filesystem::exists(ready) && game.running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(game.running()) << "the game ended by itself:\n" << ReadText(output);
    ASSERT_TRUE(std::filesystem::exists(ready)) << "no frame " << c.frame << " in two minutes";

    game.Signal(SIGTERM);
    const bool ended = game.Wait(std::chrono::seconds(4));
    if (!ended) game.Wait(std::chrono::seconds(60));
    const std::string log = ReadText(output);
    EXPECT_TRUE(ended) << "still running 4 s after SIGTERM:\n" << log;
    EXPECT_TRUE(game.exited()) << log;
    EXPECT_EQ(game.exitCode(), 0) << log;
    EXPECT_NE(log.find("[info] Ending on SIGTERM"), std::string::npos) << log;
    EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
    // The signal came while the puzzle was still being made: it never reached the table.
    EXPECT_EQ(log.find("No saved data found for: Puzzle_harbour"), std::string::npos)
        << "the puzzle was made before the signal: the frame is too late for this test\n"
        << log;
}

INSTANTIATE_TEST_SUITE_P(Stages, EndSignalsWhileLoading,
                         ::testing::Values(LoadCase{"Decoding", 6}, LoadCase{"Cutting", 80}),
                         [](const ::testing::TestParamInfo<LoadCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace tessaro::test
