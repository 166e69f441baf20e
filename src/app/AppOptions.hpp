#pragma once
// The program's command line.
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
    std::string screenshotPath;
    std::string scriptPath;
    std::string dataDir;    // empty: the platform's data folder
    std::string assetsDir;  // empty: the pictures and sounds the build made
    bool debug = false;
    bool help = false;
};

// Parses the arguments after the program name. Returns false and sets `error` on a bad one.
// Both "--name value" and "--name=value" are accepted; of --fullscreen and --windowed the last wins.
bool ParseArguments(std::span<const std::string_view> args, AppOptions& out, std::string& error);

std::string UsageText(std::string_view program);

}  // namespace tessaro::app
