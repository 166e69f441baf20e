/*
 * Keeps two lists: voices_ holds what plays now, and events_ logs the starts and stops. Play adds
 * to both, Stop logs and removes a voice, and BeginFrame removes voices that ran their length
 * without logging anything. Being in voices_ is what counts as playing, so a clip that has run out
 * still reports as playing until the next BeginFrame.
 */
#include "platform/audio/RecordingAudioDevice.hpp"

#include <algorithm>

namespace tessaro {

double RecordingAudioDevice::Now() {
    return World::Exists() ? World::Get().time.realtimeAsDouble() : 0.0;
}

VoiceId RecordingAudioDevice::Play(const std::shared_ptr<const AudioClip>& clip, bool loop, float volume) {
    if (!clip) return 0;
    const VoiceId id = next_++;
    voices_.push_back({id, clip, loop, volume, Now()});
    events_.push_back({EventKind::Play, id, clip->name(), loop, volume});
    return id;
}

void RecordingAudioDevice::Stop(VoiceId voice) {
    auto it = std::find_if(voices_.begin(), voices_.end(), [voice](const Voice& v) { return v.id == voice; });
    // An unknown or ended id logs nothing, so a Stop event means a voice was cut off while still
    // listed.
    if (it == voices_.end()) return;
    // Logged before the erase, which would invalidate the iterator this reads from.
    events_.push_back({EventKind::Stop, voice, it->clip->name(), it->loop, it->volume});
    voices_.erase(it);
}

void RecordingAudioDevice::SetVolume(VoiceId voice, float volume) {
    // Changes the live voice alone; its Play event keeps the starting volume.
    for (Voice& v : voices_)
        if (v.id == voice) v.volume = volume;
}

bool RecordingAudioDevice::IsPlaying(VoiceId voice) const {
    return std::any_of(voices_.begin(), voices_.end(), [voice](const Voice& v) { return v.id == voice; });
}

void RecordingAudioDevice::BeginFrame() {
    const double now = Now();
    std::erase_if(voices_, [now](const Voice& v) {
        // Read afresh each frame, since a file clip's length can be reported after its voice
        // started. A 0.5 second clip started at 2.0 goes on the first frame at 2.5 or later.
        const double length = v.clip->length();
        return !v.loop && length > 0.0 && now - v.startedAt >= length;
    });
}

std::vector<std::string> RecordingAudioDevice::playedClips() const {
    std::vector<std::string> out;
    for (const Event& e : events_)
        if (e.kind == EventKind::Play) out.push_back(e.clip);
    return out;
}

int RecordingAudioDevice::PlayCount(const std::string& clipName) const {
    // Counts from the log, so ended voices are included and ClearEvents restarts the count at
    // zero.
    return static_cast<int>(std::count_if(events_.begin(), events_.end(), [&](const Event& e) {
        return e.kind == EventKind::Play && e.clip == clipName;
    }));
}

bool RecordingAudioDevice::IsClipPlaying(const std::string& clipName) const {
    return std::any_of(voices_.begin(), voices_.end(),
                       [&](const Voice& v) { return v.clip->name() == clipName; });
}

}  // namespace tessaro
