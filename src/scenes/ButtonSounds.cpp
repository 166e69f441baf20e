/*
 * Plays a sound when buttons are clicked and switches change. ButtonSounds walks the objects at
 * and below its own once, at Start, and attaches its click to them; a ButtonSound beside a button
 * takes over there. Both end in PlayOn, which reads the "SoundPlayer" preference at each play, so
 * a change of it counts from the next sound.
 */
#include "scenes/ButtonSounds.hpp"

#include <vector>

#include "platform/SceneObject.hpp"
#include "platform/World.hpp"
#include "platform/audio/AudioPlayer.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Toggle.hpp"

namespace tessaro::scenes {

namespace {
void PlayOn(Component& on, const std::shared_ptr<const AudioClip>& clip, float volume) {
    if (!clip || on.world().prefs().GetInt("SoundPlayer", 1) <= 0) return;
    AudioPlayer* player = on.sceneObject().GetComponent<AudioPlayer>();
    if (!player) player = &on.sceneObject().AddComponent<AudioPlayer>();
    player->PlayOneShot(clip, volume);
}
}  // namespace

void ButtonSounds::Start() {
    std::vector<Transform*> stack{&transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        const bool ownSound = t->sceneObject().GetComponent<ButtonSound>() != nullptr;
        for (Button* b : t->sceneObject().GetComponents<Button>())
            if (!ownSound) b->onClick.AddListener(*this, &ButtonSounds::Play);
        // Switches click even on an object with a ButtonSound, which listens to buttons only.
        for (Toggle* g : t->sceneObject().GetComponents<Toggle>())
            g->onValueChanged.AddListener([this](bool) { Play(); });
        for (Transform* c : t->children()) stack.push_back(c);
    }
}

void ButtonSounds::Play() {
    PlayOn(*this, click, 0.6f);
}

void ButtonSound::Start() {
    for (Button* b : sceneObject().GetComponents<Button>()) b->onClick.AddListener(*this, &ButtonSound::Play);
}

void ButtonSound::Play() {
    PlayOn(*this, sound, 0.8f);
}

}  // namespace tessaro::scenes
