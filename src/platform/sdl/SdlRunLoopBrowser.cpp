// The run loop of the browser build: the page's animation frames (emscripten_set_main_loop_arg
// with the browser's own rate) each run one frame of the SDL backend. main() never returns; the
// objects it made stay alive on its stack, which the browser build leaves in place.
//
// The page reaches the game through the functions exported at the bottom: a file the page wrote
// (taken as a dropped file is), and the count of frames run (the browser tests' frame rate).
#include <SDL.h>
#include <emscripten/emscripten.h>

#include <cstring>

#include "platform/World.hpp"
#include "platform/browser/BrowserApp.hpp"
#include "platform/sdl/SdlApp.hpp"
#include "platform/sdl/SdlRunLoop.hpp"

namespace tessaro::sdl {

namespace {

struct LoopState {
    SdlApp* app = nullptr;
    Uint64 previous = 0;
    bool ended = false;
    bool firstFrameShown = false;
    int framesPresented = 0;  // frames drawn anew (an unchanged one is not)
};

LoopState gLoop;

void OneFrame(void* arg) {
    auto& loop = *static_cast<LoopState*>(arg);
    if (loop.ended) return;
    const Uint64 now = SDL_GetPerformanceCounter();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    float delta = static_cast<float>(static_cast<double>(now - loop.previous) / frequency);
    loop.previous = now;
    const SdlAppOptions& options = loop.app->options();
    if (options.fixedStep > 0.f) delta = options.fixedStep;
    const bool more =
        loop.app->StepFrame(delta) && (options.frameLimit <= 0 || loop.app->framesRun() < options.frameLimit);
    if (loop.app->presentedLastFrame()) ++loop.framesPresented;
    if (!loop.firstFrameShown) {
        loop.firstFrameShown = true;
        // The page takes its loading note away and records the time (web/index.html).
        EM_ASM({
            if (Module.tessaroFirstFrame) Module.tessaroFirstFrame();
        });
    }
    if (!more) {
        loop.ended = true;
        emscripten_cancel_main_loop();
        loop.app->EndRun();
        if (World::Exists()) World::Get().prefs().Flush();
        browser::SyncStorage();
    }
}

}  // namespace

int RunLoop(SdlApp& app) {
    gLoop.app = &app;
    gLoop.previous = SDL_GetPerformanceCounter();
    if (World::Exists()) browser::InstallBrowserApp(World::Get());
    // 0 frames a second: the browser's animation frames, which stop while the page is hidden.
    emscripten_set_main_loop_arg(&OneFrame, &gLoop, 0, 1);
    return 0;  // not reached: the browser keeps the loop
}

}  // namespace tessaro::sdl

extern "C" {

// A file the page wrote into its file system (a picture picked from the device): the game takes
// it as it takes a file dropped onto a desktop window.
EMSCRIPTEN_KEEPALIVE void tessaro_file_picked(const char* path) {
    SDL_Event event{};
    event.type = SDL_DROPFILE;
    event.drop.file = SDL_strdup(path);
    event.drop.windowID = 0;
    if (SDL_PushEvent(&event) <= 0) SDL_free(event.drop.file);
}

// The frames run so far (each a step of the game, drawn or not), and those of them drawn anew:
// sampled twice, the game's pace and the page's frame rate.
EMSCRIPTEN_KEEPALIVE int tessaro_frames_run() {
    return tessaro::sdl::gLoop.app ? tessaro::sdl::gLoop.app->framesRun() : 0;
}

EMSCRIPTEN_KEEPALIVE int tessaro_frames_presented() {
    return tessaro::sdl::gLoop.framesPresented;
}

}  // extern "C"
