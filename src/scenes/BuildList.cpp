#include "scenes/BuildList.hpp"

#include "scenes/SaveNotice.hpp"

namespace tessaro::scenes {

void RegisterScenes(World& world) {
    SceneManager& s = world.scenes();
    s.AddScene("Splash", BuildSplash);
    s.AddScene("Boot", BuildBoot);
    s.AddScene("Gameplay", BuildGameplay);
    s.AddScene("MainMenu", BuildMainMenu);
    s.AddScene("Selection", BuildSelection);
    s.AddScene("Create", BuildCreate);
    // Over every scene: the word that progress cannot be saved.
    InstallSaveNotice(world);
}

}  // namespace tessaro::scenes
