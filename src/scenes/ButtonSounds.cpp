#include "scenes/ButtonSounds.hpp"

#include <vector>

#include "platform/SceneObject.hpp"
#include "platform/World.hpp"
#include "platform/audio/AudioPlayer.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Toggle.hpp"

namespace tessaro::scenes {

void ButtonSounds::Start() {
    std::vector<Transform*> stack{&transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        for (Button* b : t->sceneObject().GetComponents<Button>()) b->onClick.AddListener(*this, &ButtonSounds::Play);
        for (Toggle* g : t->sceneObject().GetComponents<Toggle>())
            g->onValueChanged.AddListener([this](bool) { Play(); });
        for (Transform* c : t->children()) stack.push_back(c);
    }
}

void ButtonSounds::Play() {
    if (!click || world().prefs().GetInt("SoundPlayer", 1) <= 0) return;
    AudioPlayer* player = sceneObject().GetComponent<AudioPlayer>();
    if (!player) player = &sceneObject().AddComponent<AudioPlayer>();
    player->PlayOneShot(click, 0.6f);
}

}  // namespace tessaro::scenes
