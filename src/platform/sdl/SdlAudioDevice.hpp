#pragma once
// SdlAudioDevice: the audio device on SDL_mixer. Each voice is one mixer channel; clips are decoded
// once into mixer chunks (file clips by SDL_mixer's loaders, sample clips through an in-memory WAV)
// and kept while their clip lives. When no sound card can be opened the device tries SDL's dummy
// driver, and failing that runs silent; either way it says so in one log line.
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioDevice.hpp"

struct Mix_Chunk;

namespace tessaro {

class Log;

class SdlAudioDevice : public AudioDevice {
  public:
    struct Options {
        int frequency = 44100;
        int channels = 2;      // output channels (stereo)
        int chunkSize = 1024;  // samples per mixing buffer
        int voices = 32;       // mixer channels: sounds that can play at once
    };

    explicit SdlAudioDevice(Log& log) : SdlAudioDevice(log, Options{}) {}
    SdlAudioDevice(Log& log, Options options);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    VoiceId Play(const std::shared_ptr<const AudioClip>& clip, bool loop, float volume) override;
    void Stop(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    bool IsPlaying(VoiceId voice) const override;
    // Frees the decoded form of clips that are gone and no longer play.
    void BeginFrame() override;

    // False when the device runs silent.
    bool open() const { return open_; }
    // The SDL audio driver in use ("pulseaudio", "alsa", "dummy"...), empty when silent.
    const char* driverName() const;
    int decodedClipCount() const { return static_cast<int>(chunks_.size()); }

  private:
    struct ChunkDeleter {
        void operator()(Mix_Chunk* chunk) const;
    };
    struct CachedClip {
        std::weak_ptr<const AudioClip> clip;
        std::unique_ptr<Mix_Chunk, ChunkDeleter> chunk;
    };

    bool TryOpen();
    bool OpenMixer();
    Mix_Chunk* ChunkFor(const std::shared_ptr<const AudioClip>& clip);
    int ChannelOf(VoiceId voice) const;

    Log& log_;
    Options options_;
    bool subsystemStarted_ = false;
    bool open_ = false;
    std::unordered_map<std::uint64_t, CachedClip> chunks_;
    // Per mixer channel: the voice it plays now (0 for none) and the clip it plays.
    std::vector<VoiceId> channelVoice_;
    std::vector<std::uint64_t> channelClip_;
    std::uint64_t nextSerial_ = 1;
};

}  // namespace tessaro
