/*
 * Turns the component's settings into voices on the world's device and remembers their ids, main_
 * for the clip started by Play (0 when there is none) and oneShots_ for the overlapping ones. The
 * device is looked up on each call instead of being held, and without one no voice starts.
 * OnDisable and OnDestroy both go through Stop, which forgets the ids, so running both is
 * harmless.
 */
#include "platform/audio/AudioPlayer.hpp"

#include <algorithm>

namespace tessaro {

// main_ and oneShots_ keep their empty defaults; with copied ids, stopping the copy would silence
// the original.
AudioPlayer::AudioPlayer(const AudioPlayer& other)
    : Cloneable<AudioPlayer>(other),
      clip(other.clip),
      loop(other.loop),
      playOnAwake(other.playOnAwake),
      volume_(other.volume_) {}

void AudioPlayer::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.f, 1.f);
    if (AudioDevice* device = AudioDevice::Find()) {
        if (main_) device->SetVolume(main_, volume_);
        for (VoiceId v : oneShots_) device->SetVolume(v, volume_);
    }
}

void AudioPlayer::Play() {
    AudioDevice* device = AudioDevice::Find();
    if (!device) return;
    // The old voice ends before the checks below, so Play on a disabled player or with no clip
    // still silences it.
    if (main_) {
        device->Stop(main_);
        main_ = 0;
    }
    if (!isActiveAndEnabled() || !clip) return;
    main_ = device->Play(clip, loop, volume_);
}

void AudioPlayer::PlayOneShot(const std::shared_ptr<const AudioClip>& oneShot, float volumeScale) {
    if (!oneShot || !isActiveAndEnabled()) return;
    AudioDevice* device = AudioDevice::Find();
    if (!device) return;
    // Dropping ended voices on each new one-shot keeps the list from growing for as long as the
    // player lives.
    ForgetEndedOneShots();
    // Volume 0.5 with a scale of 3 gives 1.5, which is cut to 1.
    const float v = std::clamp(volume_ * volumeScale, 0.f, 1.f);
    if (VoiceId id = device->Play(oneShot, false, v)) oneShots_.push_back(id);
}

void AudioPlayer::Stop() {
    AudioDevice* device = AudioDevice::Find();
    if (device) {
        if (main_) device->Stop(main_);
        for (VoiceId v : oneShots_) device->Stop(v);
    }
    main_ = 0;
    oneShots_.clear();
}

bool AudioPlayer::isPlaying() const {
    AudioDevice* device = AudioDevice::Find();
    // main_ keeps its id after a clip runs out, so a nonzero id alone doesn't mean it still plays.
    return device && main_ && device->IsPlaying(main_);
}

int AudioPlayer::playingVoiceCount() const {
    AudioDevice* device = AudioDevice::Find();
    if (!device) return 0;
    int n = main_ && device->IsPlaying(main_) ? 1 : 0;
    for (VoiceId v : oneShots_) n += device->IsPlaying(v) ? 1 : 0;
    return n;
}

void AudioPlayer::ForgetEndedOneShots() {
    AudioDevice* device = AudioDevice::Find();
    if (!device) return;
    std::erase_if(oneShots_, [device](VoiceId v) { return !device->IsPlaying(v); });
}

void AudioPlayer::Start() {
    if (playOnAwake) Play();
}

void AudioPlayer::OnDisable() {
    Stop();
}

void AudioPlayer::OnDestroy() {
    Stop();
}

}  // namespace tessaro
