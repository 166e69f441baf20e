#pragma once
// A test that plays the real program: a temporary folder for its data, event scripts and
// screenshots, and runs with the options that make them repeatable.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "HeadlessWorld.hpp"
#include "ProgramRunner.hpp"

namespace tessaro::e2e {

inline constexpr int kWindowWidth = 1280, kWindowHeight = 720;

class GameRunTest : public ::testing::Test {
  protected:
    std::string Path(const std::string& name) const { return dir_.path() + "/" + name; }

    std::string WriteFile(const std::string& name, const std::string& text) const {
        std::ofstream(Path(name)) << text;
        return Path(name);
    }

    // The program in a kWindowWidth × kWindowHeight window for `frames` frames of 0.016 s, from
    // seed 1, keeping its data in `dataDir` and playing `script` when there is one; `extra` last.
    RunResult Run(const std::string& dataDir, int frames, std::vector<std::string> extra,
                  const std::string& script = {}) {
        const std::string window = std::to_string(kWindowWidth) + "x" + std::to_string(kWindowHeight);
        std::vector<std::string> args{"--windowed", window,  "--fixed-step", "0.016",
                                      "--data-dir", dataDir, "--frames",     std::to_string(frames),
                                      "--seed",     "1"};
        if (!script.empty())
            args.insert(args.end(), {"--script", WriteFile("script" + std::to_string(runs_++), script)});
        args.insert(args.end(), extra.begin(), extra.end());
        return RunProgram(TESSARO_PROGRAM, args, dir_.path(), std::chrono::seconds(240));
    }

    Picture Shot(const std::string& name) const {
        Picture p;
        EXPECT_TRUE(p.Load(Path(name))) << "no screenshot " << name;
        return p;
    }

    test::TempDir dir_;
    int runs_ = 0;
};

}  // namespace tessaro::e2e
