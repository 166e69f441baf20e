#pragma once
// ButtonSounds: a click for every button and switch under its canvas, on a sound player of its own
// that follows the sound switch ("SoundPlayer" in the preference store; on when absent).
#include <memory>

#include "platform/Component.hpp"
#include "platform/audio/AudioClip.hpp"

namespace tessaro::scenes {

class ButtonSounds : public Component {
public:
    std::shared_ptr<const AudioClip> click;
    void Play();

protected:
    void Start() override;
};

}  // namespace tessaro::scenes
