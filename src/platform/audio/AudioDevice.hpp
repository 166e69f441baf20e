#pragma once
// AudioDevice: the engine service that turns clips into sound. Players (AudioPlayer) start and stop
// voices on it; a voice is one playback of one clip. The SDL backend plays through SDL_mixer; tests
// use RecordingAudioDevice. Without a device in the world everything stays silent.
#include <cstdint>
#include <memory>

#include "platform/World.hpp"
#include "platform/audio/AudioClip.hpp"

namespace tessaro {

// Identifies one playback. 0 is never a voice (nothing was played).
using VoiceId = std::uint64_t;

class AudioDevice : public EngineService {
  public:
    // Starts the clip from its beginning, alongside whatever plays. Volume is 0..1. Returns 0 when
    // nothing could be played (no voice free, the clip could not be decoded).
    virtual VoiceId Play(const std::shared_ptr<const AudioClip>& clip, bool loop, float volume) = 0;
    // Stops a voice; a voice that ended already or an unknown id is ignored.
    virtual void Stop(VoiceId voice) = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    // True while the voice plays (a looping voice until it is stopped).
    virtual bool IsPlaying(VoiceId voice) const = 0;

    // The world's device, or nullptr when the world has none (or there is no world).
    static AudioDevice* Find() { return World::Exists() ? World::Get().FindService<AudioDevice>() : nullptr; }
};

}  // namespace tessaro
