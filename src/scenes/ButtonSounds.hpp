#pragma once
// ButtonSounds: a click for every button and switch under its canvas, on a sound player of its own
// that follows the sound switch ("SoundPlayer" in the preference store; on when absent).
//
// ButtonSound: a button with a sound of its own (the hint button's chime) plays that instead of
// the click.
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

class ButtonSound : public Component {
  public:
    std::shared_ptr<const AudioClip> sound;
    void Play();

  protected:
    void Start() override;
};

}  // namespace tessaro::scenes
