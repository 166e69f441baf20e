// The program: command line → world → services → build list → the loop.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/AppOptions.hpp"
#include "app/TestScene.hpp"
#include "platform/World.hpp"
#include "platform/sdl/SdlApp.hpp"
#include "platform/sdl/SdlAudioDevice.hpp"
#include "platform/sdl/SdlFontRenderer.hpp"

using namespace tessaro;

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    app::AppOptions options;
    std::string error;
    if (!app::ParseArguments(args, options, error)) {
        std::fprintf(stderr, "tessaro: %s\n\n%s", error.c_str(), app::UsageText("tessaro").c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(app::UsageText("tessaro").c_str(), stdout);
        return 0;
    }

    sdl::SdlAppOptions loop;
    loop.fullscreen = options.fullscreen;
    loop.width = options.width;
    loop.height = options.height;
    loop.vsync = options.vsync;
    loop.frameLimit = options.frames;
    loop.fixedStep = options.fixedStep;
    loop.screenshotPath = options.screenshotPath;
    if (!options.scriptPath.empty()) {
        loop.script = sdl::SdlEventScript::Load(options.scriptPath, error);
        if (!loop.script) {
            std::fprintf(stderr, "tessaro: bad script: %s\n", error.c_str());
            return 2;
        }
    }

    sdl::SdlLibrary sdlLibrary;
    WorldOptions worldOptions;
    worldOptions.dataFolder = options.dataDir;
    World world(worldOptions);
    world.app.SetAssetsFolder(options.assetsDir.empty() ? TESSARO_BUILD_ASSETS_DIR : options.assetsDir);
    world.debug.enabled = options.debug;

    sdl::SdlApp loopDriver(world, std::move(loop));
    if (!loopDriver.Init(error)) {
        std::fprintf(stderr, "tessaro: %s\n", error.c_str());
        return 1;
    }
    world.AddService(std::make_unique<sdl::SdlFontRenderer>(&world.log));
    world.AddService(std::make_unique<SdlAudioDevice>(world.log));

    world.scenes().AddScene(app::kTestSceneName, app::BuildTestScene);
    world.scenes().LoadSceneNow(0);

    const int code = loopDriver.Run();
    world.prefs().Flush();
    return code;
}
