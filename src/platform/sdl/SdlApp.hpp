#pragma once
// The frame loop of the SDL backend: opens the window and its renderer, then each frame reads
// SDL's events into the world, steps the world, draws it and presents. It ends on a quit event,
// on Application::Quit, or after a set number of frames (tests), and tells the world once.
//
// Headless runs set SDL_VIDEODRIVER=offscreen (or dummy) and SDL_AUDIODRIVER=dummy; under those
// drivers the software renderer is used, so that screenshots are the same on every machine.
// This header keeps SDL's own headers out of the program that uses it.
#include <memory>
#include <optional>
#include <string>

#include "platform/FrameStats.hpp"
#include "platform/sdl/SdlEventScript.hpp"

struct SDL_Window;

namespace tessaro {
class World;
}

namespace tessaro::sdl {

class SdlRenderer;

// SDL itself, for the whole process: create it before the World and the SdlApp, so that it goes
// after everything that uses SDL (the audio device lives as long as the World).
class SdlLibrary {
  public:
    SdlLibrary() = default;
    ~SdlLibrary();
    SdlLibrary(const SdlLibrary&) = delete;
    SdlLibrary& operator=(const SdlLibrary&) = delete;
};

struct SdlAppOptions {
    std::string title = "Tessaro";
    int width = 1280;  // window size in pixels (windowed)
    int height = 720;
    bool fullscreen = false;  // the desktop's size, without a mode change
    bool vsync = true;
    // Frames to run before ending by itself; 0 runs until quit.
    int frameLimit = 0;
    // When above 0, every frame advances the clocks by this many seconds instead of the time that
    // really passed, and the loop does not wait between frames (repeatable test runs).
    float fixedStep = 0.f;
    // Without vsync, frames are spaced to at most this rate (0: no limit).
    int maxFramesPerSecond = 60;
    // Written after the last frame is drawn (the frame limit, or the frame before quitting).
    std::string screenshotPath;
    std::optional<SdlEventScript> script;
    // Keep the time, draw calls and uploads of every frame drawn (see frameStats()).
    bool collectFrameStats = false;
};

class SdlApp {
  public:
    SdlApp(World& world, SdlAppOptions options);
    ~SdlApp();
    SdlApp(const SdlApp&) = delete;
    SdlApp& operator=(const SdlApp&) = delete;

    // Starts SDL's video and opens the window. Returns false and sets `error` on failure.
    bool Init(std::string& error);
    // Runs the loop until it ends. Returns 0, or 1 when a screenshot asked for could not be written.
    // A loop driven from outside (the browser's, see SdlRunLoop.hpp) calls StepFrame once a frame
    // and EndRun once at the end instead.
    int Run();
    // One frame, `realDelta` seconds after the last; false when the loop is to end.
    bool StepFrame(float realDelta);
    // The end of the loop: the last screenshot, the quit notification. Returns what Run returns.
    int EndRun();
    const SdlAppOptions& options() const { return options_; }

    SDL_Window* window() const;
    SdlRenderer* renderer() const;
    int framesRun() const;
    bool softwareRenderer() const;
    // The frames drawn so far, when the options ask for them.
    const FrameStats& frameStats() const;

  private:
    struct State;

    World& world_;
    SdlAppOptions options_;
    std::unique_ptr<State> state_;
};

}  // namespace tessaro::sdl
