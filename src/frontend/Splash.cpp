#include "frontend/Splash.hpp"

#include "platform/World.hpp"
#include "platform/ui/CloneRemap.hpp"

namespace tessaro {

void Splash::Start() {
    // An earlier scene may have left the game paused; the fade runs on game time.
    world().time.SetTimeScale(1.f);
    Image* image = splashTexture.get();
    if (!image) {
        LoadNextScene();
        return;
    }
    color = image->color;
    color.a = 0.f;
    stateTime = world().time.time() + animationTime;
}

void Splash::Update() {
    if (nextSceneRequested_) return;
    const float now = world().time.time();
    if (now > stateTime) {
        switch (state) {
            case 0:
                state = 1;
                stateTime = now + stayTime;
                break;
            case 1:
                state = 2;
                stateTime = now + animationTime;
                break;
            case 2:
                state = 3;
                break;
            default:
                LoadNextScene();
                break;
        }
        return;
    }
    color.a += world().time.deltaTime() * static_cast<float>(1 - state);
    if (Image* image = splashTexture.get()) image->color = color;
}

void Splash::AddFrameDue(FrameDue& due) const {
    if (nextSceneRequested_) return;
    if (state == 1)
        due.AtGameTime(static_cast<double>(stateTime));
    else
        due.Now();
}

void Splash::LoadNextScene() {
    // Asked once: the load happens at the start of the next frame, and a scene that is not in the
    // build list is reported once rather than every frame.
    nextSceneRequested_ = true;
    SceneManager& scenes = world().scenes();
    scenes.LoadScene(scenes.activeBuildIndex() + 1);
}

void Splash::OnCloned(const CloneMap& map) {
    Remap(splashTexture, map);
}

}  // namespace tessaro
