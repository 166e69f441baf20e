// The program: command line → world → services → build list → the loop.
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/AppOptions.hpp"
#include "app/GameKeys.hpp"
#include "app/TestScene.hpp"
#include "platform/DataFolderLock.hpp"
#include "platform/World.hpp"
#include "platform/ads/HouseAdSdk.hpp"
#include "platform/sdl/SdlApp.hpp"
#include "platform/sdl/SdlAudioDevice.hpp"
#include "platform/sdl/SdlFontRenderer.hpp"
#include "platform/sdl/SdlInputInjector.hpp"
#include "platform/sdl/SdlRunLoop.hpp"
#include "scenes/BuildList.hpp"
#include "scenes/GameAssets.hpp"

using namespace tessaro;

namespace {

// Used twice below, for the default data folder and for the world's options. Changing it moves
// where a game started without its own data folder looks for progress.
constexpr const char* kApplicationId = "com.tessaro.jigsaw";

// Reads the puzzle count, titles and previews straight away, so a catalogue file has to be set
// before this runs. With noAds set it returns before touching the assets, and no ads are
// installed.
void InstallAds(World& world, const app::AppOptions& options) {
    if (options.noAds) return;
    HouseAdSettings settings;
    settings.noFill = options.adsNoFill;
    if (options.adsNoCaps) settings.interstitialFirstSeconds = settings.interstitialIntervalSeconds = 0.f;
    // The interstitial advertises the catalogue's own puzzles.
    scenes::GameAssets& assets = scenes::GameAssets::Of(world);
    // Every entry is pushed, even one without a preview, so a creative's position in the list
    // equals its puzzle's index.
    for (int i = 0; i < assets.puzzleCount(); ++i) {
        HouseAdCreative creative;
        creative.title = assets.entry(i)->title;
        if (auto preview = assets.Preview(i)) creative.picture = preview->texture;
        settings.catalogue.push_back(std::move(creative));
    }
    // Never an advert for the puzzle just chosen or played.
    settings.currentContent = [&world] { return world.prefs().GetInt("SelectedLevel", 0); };
    // The settings carry a lambda that holds the world by reference and looks up the selected
    // level at each call, so they must not be used after the world is gone.
    InstallHouseAds(world, std::move(settings));
}

}  // namespace

// Returns 2 for bad arguments, an unreadable script or a scene number past the build list, 1 when
// the data folder is taken or SDL fails to start, 0 after help, and otherwise the loop's own code.
int main(int argc, char** argv) {
    // Numbers stored as text follow the player's locale.
    std::setlocale(LC_ALL, "");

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
    loop.collectFrameStats = options.frameStats;
    // A demo draws every frame, as the runs that measure it expect.
    loop.sleepWhenIdle = !options.autoplay;
    // Loaded before the folder lock and the world, so a bad script ends the run with no saved data
    // touched.
    if (!options.scriptPath.empty()) {
        loop.script = sdl::SdlEventScript::Load(options.scriptPath, error);
        if (!loop.script) {
            std::fprintf(stderr, "tessaro: bad script: %s\n", error.c_str());
            return 2;
        }
    }

    // One game per data folder: a second one would save over the first one's progress.
    const std::string dataFolder =
        options.dataDir.empty() ? Application::DefaultDataFolder(kApplicationId) : options.dataDir;
    // Declared before the world, so it is destroyed after it: the folder stays locked until the
    // world is completely torn down.
    const DataFolderLock folderLock(dataFolder);
    if (folderLock.heldByAnother()) {
        std::fprintf(stderr,
                     "tessaro: another Tessaro is already running on the data folder %s; this one ends\n",
                     dataFolder.c_str());
        return 1;
    }

    // Locals are destroyed in reverse order, so the library outlives both the world and the loop
    // driver declared below it.
    sdl::SdlLibrary sdlLibrary;
    WorldOptions worldOptions;
    worldOptions.applicationId = kApplicationId;
    worldOptions.dataFolder = dataFolder;
    World world(worldOptions);
    world.app.SetAssetsFolder(options.assetsDir.empty() ? TESSARO_BUILD_ASSETS_DIR : options.assetsDir);
    world.debug.enabled = options.debug;
    // Tests whether a seed was given, not its value, so a seed of 0 is fixed too.
    if (options.seed) world.random.FixClockSeed(*options.seed);
    // Runs only once the lock is held, so it cannot wipe the progress of a game already running.
    // The flush comes at once because a later failure returns without reaching the one after the
    // loop.
    if (options.resetProgress) {
        world.prefs().DeleteAll();
        world.prefs().Flush();
    }

    // The options are moved from here, so nothing below may read `loop`.
    sdl::SdlApp loopDriver(world, std::move(loop));
    if (!loopDriver.Init(error)) {
        std::fprintf(stderr, "tessaro: %s\n", error.c_str());
        return 1;
    }
    world.AddService(std::make_unique<sdl::SdlFontRenderer>(&world.log));
    world.AddService(std::make_unique<SdlAudioDevice>(world.log));
    // Takes the driver's window, hence its place after a successful Init.
    world.AddService(std::make_unique<sdl::SdlInputInjector>(world, loopDriver.window()));

    if (options.testScene) {
        world.scenes().AddScene(app::kTestSceneName, app::BuildTestScene);
        world.scenes().LoadSceneNow(0);
    } else {
        scenes::GameAssets& assets = scenes::GameAssets::Of(world);
        if (!options.cataloguePath.empty()) assets.SetCatalogueFile(options.cataloguePath);
        assets.autoplay = options.autoplay;
        assets.autoplayLoop = options.autoplayLoop;
        assets.autoplayPieces = options.autoplayPieces;
        InstallAds(world, options);
        scenes::RegisterScenes(world);
        app::InstallGameKeys(world, options.debug);
        // A negative startScene means none was asked for; 0 is a valid index and is kept.
        int start = options.startScene >= 0 ? options.startScene : scenes::kSplashScene;
        // An image wins over a requested start scene.
        if (!options.imagePath.empty()) {
            assets.customPuzzle =
                scenes::CustomPuzzleRequest{options.imagePath, options.cols, options.rows, options.rotation};
            start = scenes::kCreateScene;
        }
        // Needs the scenes registered above to know the count. With 4 scenes, 3 is the last
        // accepted and 4 is refused; negative numbers were already replaced by the splash scene.
        if (start >= world.scenes().sceneCount()) {
            std::fprintf(stderr, "tessaro: there is no scene %d (the build list has %d)\n", start,
                         world.scenes().sceneCount());
            return 2;
        }
        world.scenes().LoadSceneNow(start);
    }

    const int code = sdl::RunLoop(loopDriver);
    world.prefs().Flush();
    if (options.frameStats) std::printf("%s\n", loopDriver.frameStats().Summary().c_str());
    return code;
}
