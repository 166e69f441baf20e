#pragma once
// AudioPlayer: a component that plays clips on the world's audio device. It has one main voice
// (Play: the clip, from the beginning, looping or not) and any number of one-shot voices that
// overlap it (PlayOneShot). A disabled player, or one on an inactive object, plays nothing, and
// disabling it stops everything it plays.
#include <memory>
#include <vector>

#include "platform/Component.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioDevice.hpp"

namespace tessaro {

class AudioPlayer : public Cloneable<AudioPlayer> {
  public:
    AudioPlayer() = default;
    // A copy takes the settings, not the voices of the original.
    AudioPlayer(const AudioPlayer& other);

    std::shared_ptr<const AudioClip> clip;
    bool loop = false;
    // Starts `clip` when the player is first enabled.
    bool playOnAwake = false;

    // Volume 0..1 of this player's voices; it applies to what plays at once.
    float volume() const { return volume_; }
    void SetVolume(float volume);

    // Restarts `clip` from its beginning as the main voice (stopping the main voice first).
    void Play();
    // Plays a clip once, over whatever this player plays. `volumeScale` multiplies the volume.
    void PlayOneShot(const std::shared_ptr<const AudioClip>& oneShot, float volumeScale = 1.f);
    // Stops the main voice and every one-shot voice.
    void Stop();
    // Whether the main voice plays.
    bool isPlaying() const;
    // Number of voices of this player that still play (main and one-shots).
    int playingVoiceCount() const;

  protected:
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void ForgetEndedOneShots();

    float volume_ = 1.f;
    VoiceId main_ = 0;
    std::vector<VoiceId> oneShots_;
};

}  // namespace tessaro
