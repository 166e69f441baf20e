#pragma once
// The frame loop of the SDL backend: opens the window and its renderer, then each frame reads
// SDL's events into the world, steps the world, draws it and presents. It ends on a quit event,
// on Application::Quit, or after a set number of frames (tests), and tells the world once.
//
// While nothing changes the loop sleeps: a frame that brought no event and draws the same picture
// as the one on screen is not presented again, and after two such frames in a row (with no
// scheduled work done in them) the loop waits for the next event or for the moment the world says
// a frame is due (World::NextFrameDue), whichever comes first. The time slept counts in full on
// the clocks. Runs that count frames (a frame limit, a fixed step, an event script) never sleep.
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
    // Sleep while nothing changes (see above); in effect only without a frame limit, a fixed step
    // and a script.
    bool sleepWhenIdle = true;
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
    // One frame, `realDelta` seconds after the last, of which the loop slept `idleSeconds` (see
    // Time::Advance); false when the loop is to end. A frame the same as the one on screen is not
    // presented when the loop may sleep.
    bool StepFrame(float realDelta, float idleSeconds = 0.f);
    // How long the loop may sleep now, in seconds, unless an event comes first: 0 while frames
    // are wanted, FrameDue::kNever when only an event can bring the next one.
    double SecondsToSleep() const;
    // Whether the loop may sleep at all in this run.
    bool sleepsWhenIdle() const;
    // Whether the last StepFrame presented its frame.
    bool presentedLastFrame() const;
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
