// The splash and the loading screen that brings up the main menu.
#include "frontend/Loading.hpp"
#include "frontend/Splash.hpp"
#include "platform/Camera.hpp"
#include "scenes/BuildList.hpp"
#include "scenes/GameAssets.hpp"
#include "scenes/Templates.hpp"
#include "scenes/UiKit.hpp"

namespace tessaro::scenes {

using namespace ui;

namespace {

void MakeCamera(World& world, ColorRGBA background) {
    SceneObject& cam = world.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.transform().SetPosition({0.f, 0.f, -10.f});
    cam.AddComponent<Camera>().backgroundColor = background;
}

// Starts the loading screen's load when the scene starts (a loading screen outside build index 0
// waits to be told what to load).
class BootStarter : public Component {
  public:
    Ref<Loading> loading;

  protected:
    void Start() override {
        if (Loading* l = loading.get()) l->LoadScene("MainMenu");
    }
};

constexpr ColorRGBA kIntroBackground{0.05f, 0.09f, 0.13f, 1.f};

}  // namespace

SceneBuildRoutine BuildSplash(World& world) {
    MakeCamera(world, kIntroBackground);
    EnsureAds(world);
    SceneObject& canvas = MakeCanvas(world, "Canvas");
    Image& logo =
        MakeIcon(canvas.transform(), "Logo", Icon::Picture, {{0.5f, 0.5f}, {0.f, 0.f}, {640.f, 320.f}});
    if (auto sprite = GameAssets::Of(world).Logo()) logo.sprite = sprite;
    logo.color.a = 0.f;
    auto& splash = canvas.AddComponent<Splash>();
    splash.splashTexture = &logo;
    splash.animationTime = 1.f;
    splash.stayTime = 1.5f;
    co_return;
}

SceneBuildRoutine BuildBoot(World& world) {
    MakeCamera(world, kIntroBackground);
    EnsureAds(world);
    SceneObject& canvas = MakeCanvas(world, "Canvas");
    SceneObject& screen = MakeLoadingScreen(world);
    screen.transform().SetParent(&canvas.transform(), false);
    auto& starter = canvas.AddComponent<BootStarter>();
    starter.loading = screen.GetComponent<Loading>();
    co_return;
}

}  // namespace tessaro::scenes
