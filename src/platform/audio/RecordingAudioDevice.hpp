#pragma once
// RecordingAudioDevice: a silent device for tests that keeps a record of what was played and
// stopped. A voice that does not loop ends once the clip's length has passed in real time (the
// world's clock, checked at the start of each frame); a clip of unknown length plays until stopped.
#include <string>
#include <vector>

#include "platform/audio/AudioDevice.hpp"

namespace tessaro {

class RecordingAudioDevice : public AudioDevice {
  public:
    enum class EventKind { Play, Stop };
    struct Event {
        EventKind kind = EventKind::Play;
        VoiceId voice = 0;
        std::string clip;  // the clip's name
        bool loop = false;
        float volume = 1.f;
    };
    struct Voice {
        VoiceId id = 0;
        std::shared_ptr<const AudioClip> clip;
        bool loop = false;
        float volume = 1.f;
        double startedAt = 0.0;  // real time
    };

    VoiceId Play(const std::shared_ptr<const AudioClip>& clip, bool loop, float volume) override;
    void Stop(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    bool IsPlaying(VoiceId voice) const override;
    void BeginFrame() override;

    // Everything played and stopped, in order.
    const std::vector<Event>& events() const { return events_; }
    void ClearEvents() { events_.clear(); }
    // Names of the clips started, in order (Play events only).
    std::vector<std::string> playedClips() const;
    // How many times a clip of this name was started.
    int PlayCount(const std::string& clipName) const;
    // The voices that play now.
    const std::vector<Voice>& voices() const { return voices_; }
    bool IsClipPlaying(const std::string& clipName) const;

  private:
    static double Now();
    std::vector<Event> events_;
    std::vector<Voice> voices_;
    VoiceId next_ = 1;
};

}  // namespace tessaro
