#include "platform/sdl/SdlApp.hpp"

#include <SDL.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/DrawList.hpp"
#include "platform/LargeBuffer.hpp"
#include "platform/World.hpp"
#include "platform/sdl/SdlEventTranslator.hpp"
#include "platform/sdl/SdlHandles.hpp"
#include "platform/sdl/SdlRenderer.hpp"

namespace tessaro::sdl {

namespace {

bool IsHeadlessDriver(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// A request from outside to end (a terminal closed, a service manager or a user stopping the
// program) is a quit like any other: the loop sees it at the next frame and ends it the usual way,
// so that the game is saved. SDL would turn only SIGINT and SIGTERM into a quit event, and only
// when nobody set SDL_HINT_NO_SIGNAL_HANDLERS; SIGHUP would end the program on the spot.
constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};
volatile std::sig_atomic_t gEndSignal = 0;

extern "C" void RequestEndBySignal(int signal) {
    gEndSignal = signal;
}

const char* SignalName(int signal) {
    switch (signal) {
        case SIGTERM:
            return "SIGTERM";
        case SIGINT:
            return "SIGINT";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "a signal";
    }
}

// Frames in a row that must bring nothing new before the loop sleeps: what one frame's scheduled
// work changed may show only on the next, and that may hand work on once more.
constexpr int kStillFramesBeforeSleep = 2;
// A sleep is cut into waits of at most this long, so that a request to end by a signal is seen.
constexpr double kLongestWaitSeconds = 0.25;

// Every this many frames drawn, heap memory freed since the last time goes back to the system
// once there is more than kHeapSlack of it.
constexpr int kHeapCheckFrames = 30;
constexpr size_t kHeapSlack = size_t{4} << 20;

}  // namespace

SdlLibrary::~SdlLibrary() {
    SDL_Quit();
}

struct SdlApp::State {
    explicit State(World& world) : translator(world) {}
    bool sdlStarted = false;
    WindowPtr window;
    RendererPtr sdlRenderer;
    std::unique_ptr<SdlRenderer> renderer;
    SdlEventTranslator translator;
    DrawList drawList;  // the frame being made
    DrawList shown;     // the frame on screen
    bool shownValid = false;
    bool presentedLast = false;
    int stillFrames = 0;  // frames in a row that brought nothing new
    FrameStats stats;
    FreeHeapGiver heap{kHeapSlack};
    int frames = 0;
    bool software = false;
    bool vsyncActive = false;
    bool screenshotFailed = false;
    bool finalShotTaken = false;
    bool signalsInstalled = false;
    struct sigaction previousActions[std::size(kEndSignals)] = {};
};

SdlApp::SdlApp(World& world, SdlAppOptions options)
    : world_(world), options_(std::move(options)), state_(std::make_unique<State>(world)) {}

SdlApp::~SdlApp() {
    if (state_->signalsInstalled)
        for (size_t i = 0; i < std::size(kEndSignals); ++i)
            sigaction(kEndSignals[i], &state_->previousActions[i], nullptr);
    world_.app.SetCursorHandler(nullptr);
    state_->renderer.reset();
    state_->sdlRenderer.reset();
    state_->window.reset();
    if (state_->sdlStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

SDL_Window* SdlApp::window() const {
    return state_->window.get();
}
SdlRenderer* SdlApp::renderer() const {
    return state_->renderer.get();
}
int SdlApp::framesRun() const {
    return state_->frames;
}
bool SdlApp::softwareRenderer() const {
    return state_->software;
}
const FrameStats& SdlApp::frameStats() const {
    return state_->stats;
}

bool SdlApp::Init(std::string& error) {
    // A mouse is a mouse: no synthetic fingers from it. Fingers may still bring synthetic mouse
    // events on some drivers; the translator drops those.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // Textures are filtered unless they ask otherwise: turned and zoomed pieces come out smooth.
    // The hint is read when a texture is made, so it goes before the renderer exists.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("Could not start SDL video: ") + SDL_GetError() +
                " (without a display, set SDL_VIDEODRIVER=offscreen or run under xvfb-run)";
        return false;
    }
    state_->sdlStarted = true;
    // After SDL's start, which puts its own handlers in place; SDL leaves ours alone when it quits.
    // A second signal while the game is ending finds the default action again and ends it at once.
    gEndSignal = 0;
    struct sigaction action = {};
    action.sa_handler = RequestEndBySignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    for (size_t i = 0; i < std::size(kEndSignals); ++i)
        sigaction(kEndSignals[i], &action, &state_->previousActions[i]);
    state_->signalsInstalled = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool headless = IsHeadlessDriver(driver);
    // Headless, the window's pixels stay in memory: no GL context to emulate a framebuffer with
    // (loading one only costs start-up time and leaves the GL driver's allocations behind).
    if (headless) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

    // High-density screens (a phone's browser) get a renderer of their full pixel count.
    Uint32 windowFlags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen) windowFlags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    const int w = std::max(options_.width, 1), h = std::max(options_.height, 1);
    state_->window.reset(SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, w, h, windowFlags));
    if (!state_->window) {
        error = std::string("Could not open the window: ") + SDL_GetError();
        return false;
    }

    // Headless drivers draw in software, so pixels are the same wherever the tests run.
    Uint32 rendererFlags = headless ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
    if (options_.vsync && !headless) rendererFlags |= SDL_RENDERER_PRESENTVSYNC;
    state_->sdlRenderer.reset(SDL_CreateRenderer(state_->window.get(), -1, rendererFlags));
    if (!state_->sdlRenderer && !headless) {
        world_.log.Warning(std::string("No accelerated renderer (") + SDL_GetError() +
                           "); drawing in software.");
        state_->sdlRenderer.reset(SDL_CreateRenderer(state_->window.get(), -1, SDL_RENDERER_SOFTWARE));
    }
    if (!state_->sdlRenderer) {
        error = std::string("Could not create a renderer: ") + SDL_GetError();
        return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(state_->sdlRenderer.get(), &info);
    state_->software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    state_->vsyncActive = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    state_->renderer = std::make_unique<SdlRenderer>(state_->sdlRenderer.get(), &world_.log);

    int outW = 0, outH = 0;
    if (SDL_GetRendererOutputSize(state_->sdlRenderer.get(), &outW, &outH) == 0 && outW > 0 && outH > 0) {
        world_.screen.width = outW;
        world_.screen.height = outH;
        int winW = 0, winH = 0;
        SDL_GetWindowSize(state_->window.get(), &winW, &winH);
        if (winW > 0 && winH > 0)
            state_->translator.SetPixelScale(static_cast<float>(outW) / static_cast<float>(winW),
                                             static_cast<float>(outH) / static_cast<float>(winH));
    }
    SDL_Window* win = state_->window.get();
    float dpi = 0.f;
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(win), &dpi, nullptr, nullptr) == 0 && dpi > 0.f)
        world_.screen.dpi = dpi;  // headless drivers know none: the default stays
    world_.app.SetCursorHandler(
        [win](bool confined) { SDL_SetWindowGrab(win, confined ? SDL_TRUE : SDL_FALSE); });
    if (world_.app.cursorConfined()) SDL_SetWindowGrab(win, SDL_TRUE);

    world_.log.Info("Window " + std::to_string(world_.screen.width) + " x " +
                    std::to_string(world_.screen.height) + ", video driver " + (driver ? driver : "?") +
                    ", renderer " + (info.name ? info.name : "?") +
                    (state_->vsyncActive ? " with vsync" : ""));
    return true;
}

bool SdlApp::sleepsWhenIdle() const {
    return options_.sleepWhenIdle && options_.fixedStep <= 0.f && options_.frameLimit <= 0 &&
           !options_.script;
}

bool SdlApp::presentedLastFrame() const {
    return state_->presentedLast;
}

double SdlApp::SecondsToSleep() const {
    if (!sleepsWhenIdle() || state_->stillFrames < kStillFramesBeforeSleep) return 0.0;
    return world_.SecondsUntilNextFrame();
}

bool SdlApp::StepFrame(float realDelta, float idleSeconds) {
    const Uint64 start = SDL_GetPerformanceCounter();
    if (options_.script) options_.script->PushDue(state_->frames, state_->window.get());
    SDL_Event event;
    bool keepRunning = true;
    int events = 0;
    while (SDL_PollEvent(&event)) {
        ++events;
        if (!state_->translator.Handle(event)) keepRunning = false;
    }
    if (const int signal = gEndSignal; signal != 0) {
        world_.log.Info(std::string("Ending on ") + SignalName(signal));
        keepRunning = false;
    }
    if (!keepRunning) return false;

    world_.Frame(realDelta, idleSeconds);
    state_->drawList.Clear();
    world_.Render(state_->drawList);

    const bool last =
        (options_.frameLimit > 0 && state_->frames + 1 >= options_.frameLimit) || world_.app.quitRequested();
    // An event may have been the window's (shown, uncovered, resized): its picture is drawn anew.
    const bool unchanged = sleepsWhenIdle() && !last && events == 0 && state_->shownValid &&
                           state_->drawList.SameAs(state_->shown);
    state_->presentedLast = !unchanged;
    if (unchanged) {
        state_->stillFrames = world_.lastFrameActive() ? 0 : state_->stillFrames + 1;
    } else {
        state_->stillFrames = 0;
        state_->renderer->Draw(state_->drawList);
        if (options_.script)
            for (const std::string& path : options_.script->ScreenshotsAt(state_->frames))
                if (!state_->renderer->SaveScreenshot(path)) state_->screenshotFailed = true;
        if (last && !options_.screenshotPath.empty()) {
            if (!state_->renderer->SaveScreenshot(options_.screenshotPath)) state_->screenshotFailed = true;
            state_->finalShotTaken = true;
        }
        state_->renderer->Present();
        if (options_.collectFrameStats)
            state_->stats.AddFrame(static_cast<double>(SDL_GetPerformanceCounter() - start) /
                                       static_cast<double>(SDL_GetPerformanceFrequency()),
                                   state_->renderer->drawCallsLastFrame(),
                                   state_->renderer->textureUploadsLastFrame());
        std::swap(state_->drawList, state_->shown);
        state_->shownValid = true;
    }
    // Now and then the heap's free memory goes back to the system: uploads, a new picture or a
    // shader compiled for a new way of drawing leave tens of MB free but resident.
    if (state_->frames % kHeapCheckFrames == 0) state_->heap.Check();
    // This frame's presses and releases have been seen; the next events start a new frame.
    world_.input.BeginFrame();
    ++state_->frames;
    return !world_.app.quitRequested();
}

namespace {

// Waits until an event comes, a signal asks to end, or `seconds` have passed. Returns the seconds
// it waited.
double WaitForEvent(double seconds) {
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const Uint64 begin = SDL_GetPerformanceCounter();
    double waited = 0.0;
    while (gEndSignal == 0 && waited < seconds) {
        const double chunk = std::min(seconds - waited, kLongestWaitSeconds);
        // Rounded up: woken before the due moment, the frame would find nothing due yet.
        const int ms = std::max(1, static_cast<int>(std::ceil(chunk * 1000.0)));
        const bool event = SDL_WaitEventTimeout(nullptr, ms) == 1;
        waited = static_cast<double>(SDL_GetPerformanceCounter() - begin) / frequency;
        if (event) break;
    }
    return waited;
}

}  // namespace

int SdlApp::Run() {
    if (!state_->renderer) return 1;
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 previous = SDL_GetPerformanceCounter();
    // The software renderer reports vsync without waiting for the display on every driver, so it
    // is paced by the clock as well.
    const bool realTime = options_.fixedStep <= 0.f && options_.maxFramesPerSecond > 0;
    const bool paced = realTime && (!state_->vsyncActive || state_->software);
    const double period = realTime ? 1.0 / options_.maxFramesPerSecond : 0.0;
    float idle = 0.f;
    while (options_.frameLimit <= 0 || state_->frames < options_.frameLimit) {
        const Uint64 start = SDL_GetPerformanceCounter();
        const float measured = static_cast<float>(static_cast<double>(start - previous) / frequency);
        previous = start;
        if (!StepFrame(options_.fixedStep > 0.f ? options_.fixedStep : measured, idle)) break;
        idle = 0.f;
        if (const double sleep = SecondsToSleep(); sleep > period) {
            idle = static_cast<float>(WaitForEvent(sleep));
            continue;
        }
        // A minimised window has no display to wait for either, nor has a frame not presented.
        if (paced || (realTime && (state_->translator.minimized() || !state_->presentedLast))) {
            double spent = static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency;
            if (spent < period) SDL_Delay(static_cast<Uint32>((period - spent) * 1000.0));
        }
    }
    return EndRun();
}

int SdlApp::EndRun() {
    // Ended by a quit event before the frame was drawn: the picture is the last frame's.
    if (!state_->finalShotTaken && !options_.screenshotPath.empty()) {
        state_->renderer->Draw(state_->shownValid ? state_->shown : state_->drawList);
        if (!state_->renderer->SaveScreenshot(options_.screenshotPath)) state_->screenshotFailed = true;
        state_->finalShotTaken = true;
    }
    world_.NotifyQuit();
    return state_->screenshotFailed ? 1 : 0;
}

}  // namespace tessaro::sdl
