#include "platform/sdl/SdlAudioDevice.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/Log.hpp"

namespace tessaro {

namespace {

// A voice id carries its mixer channel in the low byte and a serial above it, so an id of a voice
// that ended never matches the next voice on the same channel.
constexpr int kChannelBits = 8;
constexpr int kMaxChannels = 1 << kChannelBits;
// The music stream's voices carry the last channel number, which no mixer channel has.
constexpr int kStreamChannel = kMaxChannels - 1;

// ALSA writes every step of a failed device lookup to stderr (eight lines on a machine without a
// sound card) before SDL reports the failure in one line, which we log. While the device opens,
// ALSA's messages go nowhere; afterwards its default handler is back. A browser has no ALSA (and
// no dlopen).
#ifdef __EMSCRIPTEN__
class QuietAlsa {
  public:
    QuietAlsa() {}
    ~QuietAlsa() {}
};
#else
extern "C" void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

class QuietAlsa {
  public:
    QuietAlsa() {
        library_ = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
        if (!library_) return;
        set_ = reinterpret_cast<SetHandler>(dlsym(library_, "snd_lib_error_set_handler"));
        if (set_) set_(&IgnoreAlsaMessage);
    }
    ~QuietAlsa() {
        if (set_) set_(nullptr);
        if (library_) dlclose(library_);
    }
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;

  private:
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    void* library_ = nullptr;
    SetHandler set_ = nullptr;
};
#endif

int MixVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME));
}

}  // namespace

void SdlAudioDevice::ChunkDeleter::operator()(Mix_Chunk* chunk) const {
    if (chunk) Mix_FreeChunk(chunk);
}

void SdlAudioDevice::MusicDeleter::operator()(Mix_Music* music) const {
    if (music) Mix_FreeMusic(music);  // halts it first when it plays
}

SdlAudioDevice::SdlAudioDevice(Log& log, Options options) : log_(log), options_(options) {
    options_.voices = std::clamp(options_.voices, 1, kStreamChannel);
    open_ = TryOpen();
    if (!open_) return;
    const int allocated = Mix_AllocateChannels(options_.voices);
    channelVoice_.assign(static_cast<size_t>(allocated), 0);
    channelClip_.assign(static_cast<size_t>(allocated), 0);
}

bool SdlAudioDevice::TryOpen() {
    std::string reason;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        subsystemStarted_ = true;
        Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3 | MIX_INIT_FLAC);
        // SDL has loaded the driver's library by now; ALSA speaks when the device opens.
        const QuietAlsa quiet;
        if (OpenMixer()) return true;
        reason = Mix_GetError();
    } else {
        reason = SDL_GetError();
    }

    // No sound card: the default driver starts but the device does not open (or the configured
    // driver does not start at all). The dummy driver keeps playback and its timing working
    // without sound.
    const char* driver = subsystemStarted_ ? SDL_GetCurrentAudioDriver() : nullptr;
    if (!driver || std::strcmp(driver, "dummy") != 0) {
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        bool started = false;
        if (subsystemStarted_) {
            // The subsystem may be held by others too (SDL_Init): swap its driver in place.
            SDL_AudioQuit();
            started = SDL_AudioInit("dummy") == 0;
        } else {
            started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
            subsystemStarted_ = started;
            if (started) Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3 | MIX_INIT_FLAC);
        }
        if (started) {
            if (OpenMixer()) {
                log_.Info("Audio: no sound device could be opened (" + reason +
                          "); playing through the dummy driver.");
                return true;
            }
        }
        reason += std::string("; dummy driver: ") + SDL_GetError();
    }
    log_.Warning("Audio: no sound device could be opened (" + reason + "); the game runs silent.");
    return false;
}

bool SdlAudioDevice::OpenMixer() {
    return Mix_OpenAudio(options_.frequency, MIX_DEFAULT_FORMAT, options_.channels, options_.chunkSize) == 0;
}

SdlAudioDevice::~SdlAudioDevice() {
    if (open_) {
        Mix_HaltMusic();
        Mix_HaltChannel(-1);
        chunks_.clear();
        Mix_CloseAudio();
    }
    chunks_.clear();
    if (subsystemStarted_) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

const char* SdlAudioDevice::driverName() const {
    if (!open_) return "";
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

Mix_Chunk* SdlAudioDevice::LoadChunk(const AudioClip& clip) {
    if (clip.fromFile()) return Mix_LoadWAV(clip.path().c_str());
    const std::vector<std::uint8_t> wav = clip.EncodeWav();
    SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
    return rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
}

// The clip as a stream when it is a file that lasts longer than `streamSeconds`, else nullptr (and
// the clip is decoded whole). Opening reads the file's header, not its samples.
Mix_Music* SdlAudioDevice::OpenStream(const AudioClip& clip) {
    if (!clip.fromFile()) return nullptr;
    Mix_Music* music = Mix_LoadMUS(clip.path().c_str());
    if (!music) return nullptr;
    const double seconds = Mix_MusicDuration(music);
    if (seconds <= static_cast<double>(options_.streamSeconds)) {
        Mix_FreeMusic(music);
        return nullptr;
    }
    clip.SetDecodedLength(static_cast<float>(seconds));
    return music;
}

SdlAudioDevice::CachedClip& SdlAudioDevice::Load(const std::shared_ptr<const AudioClip>& clip) {
    auto it = chunks_.find(clip->id());
    if (it != chunks_.end()) return it->second;

    CachedClip cached{clip, nullptr, nullptr};
    cached.music.reset(OpenStream(*clip));
    if (!cached.music) cached.chunk.reset(LoadChunk(*clip));
    if (!cached.music && !cached.chunk) {
        // Remembered as a failure, so the file is not read again on every play.
        log_.Warning("Audio: the clip " + clip->name() + " could not be decoded (" + Mix_GetError() + ").");
    } else if (cached.chunk && clip->fromFile()) {
        int frequency = 0, channels = 0;
        Uint16 format = 0;
        if (Mix_QuerySpec(&frequency, &format, &channels) && frequency > 0 && channels > 0) {
            const int bytesPerSample = SDL_AUDIO_BITSIZE(format) / 8;
            const double frames = static_cast<double>(cached.chunk->alen) / (bytesPerSample * channels);
            clip->SetDecodedLength(static_cast<float>(frames / frequency));
        }
    }
    return chunks_.emplace(clip->id(), std::move(cached)).first->second;
}

VoiceId SdlAudioDevice::Play(const std::shared_ptr<const AudioClip>& clip, bool loop, float volume) {
    if (!open_ || !clip) return 0;
    CachedClip& cached = Load(clip);
    if (cached.music) {
        if (streamVoice_ == 0 || Mix_PlayingMusic() == 0)
            return PlayStream(*clip, cached.music.get(), loop, volume);
        // The one stream is taken: this playback gets a decoded copy, freed once it ends.
        if (!cached.chunk) cached.chunk.reset(LoadChunk(*clip));
        if (!cached.chunk) {
            log_.Warning("Audio: the clip " + clip->name() + " could not be decoded (" + Mix_GetError() +
                         ").");
            return 0;
        }
    }
    if (!cached.chunk) return 0;
    return PlayChunk(*clip, cached.chunk.get(), loop, volume);
}

VoiceId SdlAudioDevice::PlayStream(const AudioClip& clip, Mix_Music* music, bool loop, float volume) {
    // The volume first, so that the stream's first samples are mixed at it.
    Mix_VolumeMusic(MixVolume(volume));
    if (Mix_PlayMusic(music, loop ? -1 : 1) != 0) {
        log_.Warning("Audio: the clip " + clip.name() + " could not be played (" + Mix_GetError() + ").");
        streamVoice_ = 0;
        streamClip_ = 0;
        return 0;
    }
    streamVoice_ = (nextSerial_++ << kChannelBits) | static_cast<VoiceId>(kStreamChannel);
    streamClip_ = clip.id();
    return streamVoice_;
}

VoiceId SdlAudioDevice::PlayChunk(const AudioClip& clip, Mix_Chunk* chunk, bool loop, float volume) {
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= static_cast<int>(channelVoice_.size())) return 0;  // every voice busy
    Mix_Volume(channel, MixVolume(volume));
    const VoiceId id = (nextSerial_++ << kChannelBits) | static_cast<VoiceId>(channel);
    channelVoice_[static_cast<size_t>(channel)] = id;
    channelClip_[static_cast<size_t>(channel)] = clip.id();
    return id;
}

int SdlAudioDevice::ChannelOf(VoiceId voice) const {
    if (!open_ || voice == 0) return -1;
    const auto channel = static_cast<size_t>(voice & (kMaxChannels - 1));
    if (channel >= channelVoice_.size() || channelVoice_[channel] != voice) return -1;
    return static_cast<int>(channel);
}

int SdlAudioDevice::decodedClipCount() const {
    return static_cast<int>(std::count_if(chunks_.begin(), chunks_.end(),
                                          [](const auto& e) { return e.second.chunk != nullptr; }));
}

int SdlAudioDevice::streamedClipCount() const {
    return static_cast<int>(std::count_if(chunks_.begin(), chunks_.end(),
                                          [](const auto& e) { return e.second.music != nullptr; }));
}

void SdlAudioDevice::Stop(VoiceId voice) {
    if (IsStreamVoice(voice)) {
        Mix_HaltMusic();
        streamVoice_ = 0;
        streamClip_ = 0;
        return;
    }
    const int channel = ChannelOf(voice);
    if (channel < 0) return;
    Mix_HaltChannel(channel);
    channelVoice_[static_cast<size_t>(channel)] = 0;
    channelClip_[static_cast<size_t>(channel)] = 0;
}

void SdlAudioDevice::SetVolume(VoiceId voice, float volume) {
    if (IsStreamVoice(voice)) {
        Mix_VolumeMusic(MixVolume(volume));
        return;
    }
    const int channel = ChannelOf(voice);
    if (channel >= 0) Mix_Volume(channel, MixVolume(volume));
}

bool SdlAudioDevice::IsPlaying(VoiceId voice) const {
    if (IsStreamVoice(voice)) return Mix_PlayingMusic() != 0;
    const int channel = ChannelOf(voice);
    return channel >= 0 && Mix_Playing(channel) != 0;
}

void SdlAudioDevice::BeginFrame() {
    if (!open_) return;
    for (size_t c = 0; c < channelVoice_.size(); ++c) {
        if (channelVoice_[c] != 0 && Mix_Playing(static_cast<int>(c)) == 0) {
            channelVoice_[c] = 0;
            channelClip_[c] = 0;
        }
    }
    if (streamVoice_ != 0 && Mix_PlayingMusic() == 0) {
        streamVoice_ = 0;
        streamClip_ = 0;
    }
    const auto playsOnAChannel = [this](std::uint64_t clip) {
        return std::find(channelClip_.begin(), channelClip_.end(), clip) != channelClip_.end();
    };
    for (auto& [id, cached] : chunks_) {
        // A streamed clip's decoded copy lives only while it plays beside another stream.
        if (cached.music && cached.chunk && !playsOnAChannel(id)) cached.chunk.reset();
    }
    std::erase_if(chunks_, [&](const auto& entry) {
        if (!entry.second.clip.expired()) return false;
        return !playsOnAChannel(entry.first) && entry.first != streamClip_;
    });
}

}  // namespace tessaro
