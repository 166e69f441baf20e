// A game saved under one locale and opened under another (a player who changes the language of the
// system, a data folder carried to another machine): the real program, started twice, finds
// every piece where it was left.
#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.hpp"
#include "HeadlessWorld.hpp"
#include "platform/Log.hpp"
#include "platform/PrefStore.hpp"

namespace tessaro::test {
namespace {

// One puzzle of 4 x 3 pieces, so that most stay loose after a couple of drags.
constexpr const char* kCatalogue = R"({"puzzles": [{"name": "meadow", "title": "Meadow",
    "picture": "pictures/meadow.jpg", "cols": 4, "rows": 3, "timeLimit": 600, "seed": 3}]})";
constexpr const char* kPuzzleKey = "Puzzle_meadow_4x3";

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Saved {
    std::string home;       // the pieces at home
    std::string positions;  // the loose pieces, as stored
};

Saved ReadSaved(const std::string& folder) {
    Log log;
    log.SetConsoleEnabled(false);
    auto store = PrefStore::Open(folder, log);
    return {store->GetString(kPuzzleKey, "<none>"),
            store->GetString(std::string(kPuzzleKey) + "_Positions", "")};
}

// The stored records "id/x/y/z/angle|...", read here with either decimal separator.
std::map<int, std::vector<double>> Records(const std::string& text) {
    std::map<int, std::vector<double>> records;
    std::stringstream all(text);
    std::string record;
    while (std::getline(all, record, '|')) {
        std::stringstream fields(record);
        std::string field;
        std::vector<double> values;
        while (std::getline(fields, field, '/')) {
            for (char& c : field)
                if (c == ',') c = '.';
            values.push_back(std::strtod(field.c_str(), nullptr));  // the test runs under the C locale
        }
        if (values.size() == 5) records[static_cast<int>(values[0])] = {values.begin() + 1, values.end()};
    }
    return records;
}

// Runs the game under `locale` until it ends by itself after `frames` frames, as a quit.
void Play(const std::string& locale, const std::string& folder, std::vector<std::string> extra, int frames) {
    const std::string data = folder + "/data", output = folder + "/output-" + locale + ".txt";
    std::vector<std::string> args = {"--windowed",
                                     "640x360",
                                     "--fixed-step",
                                     "0.016",
                                     "--data-dir",
                                     data,
                                     "--scene",
                                     "2",
                                     "--no-ads",
                                     "--catalogue",
                                     folder + "/catalogue.json",
                                     "--frames",
                                     std::to_string(frames)};
    args.insert(args.end(), extra.begin(), extra.end());
    // The child takes its locale from the environment, as a player's program does.
    const char* before = std::getenv("LC_ALL");
    const std::string saved = before ? before : "";
    setenv("LC_ALL", locale.c_str(), 1);
    ChildProcess game;
    std::string error;
    const bool started = game.Start(TESSARO_PROGRAM, args, output, error);
    if (before)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
    ASSERT_TRUE(started) << error;
    ASSERT_TRUE(game.Wait(std::chrono::seconds(180))) << "still running after 3 minutes";
    const std::string log = ReadText(output);
    ASSERT_TRUE(game.exited()) << log;
    ASSERT_EQ(game.exitCode(), 0) << log;
    EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
}

bool LocaleInstalled(const char* name) {
    const bool ok = std::setlocale(LC_NUMERIC, name) != nullptr;
    std::setlocale(LC_NUMERIC, "C");
    return ok;
}

struct Switch {
    const char* name;
    const char* writer;
    const char* reader;
    char writtenPoint;  // the decimal separator the first run stores
};

class LocaleSwitch : public ::testing::TestWithParam<Switch> {};

TEST_P(LocaleSwitch, TheSavedGameOpensWithEveryPieceWhereItWas) {
    const Switch& s = GetParam();
    for (const char* locale : {s.writer, s.reader})
        if (!LocaleInstalled(locale))
            GTEST_SKIP() << locale << " is not installed (scripts/install-deps.sh test)";
    TempDir dir;
    std::ofstream(dir.path() + "/catalogue.json") << kCatalogue;

    // Two pieces dragged home, the others scattered; saved when the run ends.
    Play(s.writer, dir.path(), {"--autoplay-pieces", "2"}, 600);
    if (HasFatalFailure()) return;
    const Saved first = ReadSaved(dir.path() + "/data");
    ASSERT_NE(first.home, "<none>");
    ASSERT_NE(first.positions.find(s.writtenPoint), std::string::npos)
        << "stored with the writer's separator: " << first.positions;
    const auto left = Records(first.positions);
    ASSERT_GE(left.size(), 8u) << first.positions;

    // Opened under the other locale, nothing touched, and saved again on the way out.
    Play(s.reader, dir.path(), {}, 60);
    if (HasFatalFailure()) return;
    const Saved second = ReadSaved(dir.path() + "/data");
    EXPECT_EQ(second.home, first.home) << "the same pieces at home";
    const auto found = Records(second.positions);
    ASSERT_EQ(found.size(), left.size()) << second.positions;
    for (const auto& [id, values] : left) {
        SCOPED_TRACE("piece " + std::to_string(id));
        ASSERT_EQ(found.count(id), 1u);
        for (size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(found.at(id)[i], values[i], 1e-4);
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, LocaleSwitch,
                         ::testing::Values(Switch{"GermanThenC", "de_DE.UTF-8", "C", ','},
                                           Switch{"CThenGerman", "C", "de_DE.UTF-8", '.'}),
                         [](const ::testing::TestParamInfo<Switch>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace tessaro::test
