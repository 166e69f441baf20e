#pragma once
// The program's command line.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tessaro::app {

struct AppOptions {
    bool fullscreen = false;
    int width = 1280;  // windowed size
    int height = 720;
    int frames = 0;         // 0: run until quit
    float fixedStep = 0.f;  // 0: real time
    bool vsync = true;
    bool frameStats = false;  // print what the frames cost at exit
    std::string screenshotPath;
    std::string scriptPath;
    std::string dataDir;    // empty: the platform's data folder
    std::string assetsDir;  // empty: the pictures and sounds the build made
    bool debug = false;
    bool help = false;
    // The game.
    std::string imagePath;  // a picture of the player's own: file path or http(s) address
    int cols = 6;           // its columns and rows, 2..35
    int rows = 4;
    bool rotation = false;      // its pieces turn
    bool autoplay = false;      // solve the current puzzle visibly
    bool autoplayLoop = false;  // and go on through the catalogue
    int autoplayPieces = 0;     // stop after this many drags (0: all)
    int startScene = -1;        // build index to start at; -1: the first scene
    std::string cataloguePath;  // empty: catalogue.json in the assets folder
    bool noAds = false;
    bool adsNoFill = false;
    bool adsNoCaps = false;  // no frequency caps on the full-screen adverts (tests, the soak)
    bool resetProgress = false;
    std::optional<int> seed;  // the seed of every random layout; empty: the clock's
    bool testScene = false;   // the draggable sprites of the first program instead of the game
};

// Parses the arguments after the program name. Returns false and sets `error` on a bad one.
// Both "--name value" and "--name=value" are accepted; of --fullscreen and --windowed the last wins.
bool ParseArguments(std::span<const std::string_view> args, AppOptions& out, std::string& error);

std::string UsageText(std::string_view program);

}  // namespace tessaro::app
