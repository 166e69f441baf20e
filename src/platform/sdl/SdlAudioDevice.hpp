#pragma once
// SdlAudioDevice: the audio device on SDL_mixer. Each voice is one mixer channel; clips are decoded
// once into mixer chunks (file clips by SDL_mixer's loaders, sample clips through an in-memory WAV)
// and kept while their clip lives. A file clip that lasts longer than `streamSeconds` (music) is
// not decoded whole: it plays as SDL_mixer's music, read from its file while it plays. The mixer
// has one music stream; while it is taken, another long clip is decoded into a chunk instead, so
// that both play as asked. When no sound card can be opened the device tries SDL's dummy driver,
// and failing that runs silent; either way it says so in one log line.
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioDevice.hpp"

struct Mix_Chunk;
struct _Mix_Music;

namespace tessaro {

class Log;

class SdlAudioDevice : public AudioDevice {
  public:
    struct Options {
        int frequency = 44100;
        int channels = 2;      // output channels (stereo)
        int chunkSize = 1024;  // samples per mixing buffer
        int voices = 32;       // mixer channels: sounds that can play at once
        // File clips longer than this stream from their file instead of being decoded whole.
        float streamSeconds = 10.f;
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
    // Clips held decoded whole (chunks), and clips held as streams from their files.
    int decodedClipCount() const;
    int streamedClipCount() const;

  private:
    struct ChunkDeleter {
        void operator()(Mix_Chunk* chunk) const;
    };
    struct MusicDeleter {
        void operator()(_Mix_Music* music) const;
    };
    // A clip's decoded chunk or its stream (both null: it could not be read). A streamed clip gets
    // a chunk too while it plays at the same time as another stream.
    struct CachedClip {
        std::weak_ptr<const AudioClip> clip;
        std::unique_ptr<Mix_Chunk, ChunkDeleter> chunk;
        std::unique_ptr<_Mix_Music, MusicDeleter> music;
    };

    bool TryOpen();
    bool OpenMixer();
    CachedClip& Load(const std::shared_ptr<const AudioClip>& clip);
    Mix_Chunk* LoadChunk(const AudioClip& clip);
    _Mix_Music* OpenStream(const AudioClip& clip);
    VoiceId PlayStream(const AudioClip& clip, _Mix_Music* music, bool loop, float volume);
    VoiceId PlayChunk(const AudioClip& clip, Mix_Chunk* chunk, bool loop, float volume);
    int ChannelOf(VoiceId voice) const;
    bool IsStreamVoice(VoiceId voice) const { return voice != 0 && voice == streamVoice_; }

    Log& log_;
    Options options_;
    bool subsystemStarted_ = false;
    bool open_ = false;
    std::unordered_map<std::uint64_t, CachedClip> chunks_;
    // Per mixer channel: the voice it plays now (0 for none) and the clip it plays.
    std::vector<VoiceId> channelVoice_;
    std::vector<std::uint64_t> channelClip_;
    // The voice on the music stream (0 for none) and its clip.
    VoiceId streamVoice_ = 0;
    std::uint64_t streamClip_ = 0;
    std::uint64_t nextSerial_ = 1;
};

}  // namespace tessaro
