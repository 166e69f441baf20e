#pragma once
// AudioClip: a sound the audio device can play. A clip is either a sound file that the device
// decodes (WAV, OGG, MP3, FLAC: whatever the backend reads) or 16-bit PCM samples in memory.
// Clips are shared: players hold them through shared_ptr, and a device may keep its decoded form
// for as long as the clip lives.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tessaro {

class AudioClip {
  public:
    // A clip read from a sound file when a device first plays it. Its length is unknown (0) until
    // a device has decoded it.
    static std::shared_ptr<AudioClip> FromFile(std::string name, std::string path);
    // A clip of interleaved signed 16-bit samples. Channels 1 or 2; a rate of 8000 Hz or more.
    static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<std::int16_t> samples,
                                                  int channels = 1, int sampleRate = 44100);
    // A plain sine tone with short fades at both ends (generated sounds, tests).
    static std::shared_ptr<AudioClip> Tone(std::string name, float frequencyHz, float seconds,
                                           float amplitude = 0.5f, int sampleRate = 44100);

    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    bool fromFile() const { return !path_.empty(); }
    const std::vector<std::int16_t>& samples() const { return samples_; }
    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }

    // Length in seconds; 0 while unknown (a file clip no device has decoded yet).
    float length() const { return length_; }
    // Devices that decode a file clip report its length here.
    void SetDecodedLength(float seconds) const { length_ = seconds; }

    // The clip in the WAV format (RIFF, 16-bit PCM); empty for file clips.
    std::vector<std::uint8_t> EncodeWav() const;

    // A process-wide id, the devices' cache key.
    std::uint64_t id() const { return id_; }

    AudioClip(std::string name, std::string path, std::vector<std::int16_t> samples, int channels,
              int sampleRate);

  private:
    std::string name_;
    std::string path_;
    std::vector<std::int16_t> samples_;
    int channels_ = 1;
    int sampleRate_ = 44100;
    mutable float length_ = 0.f;
    std::uint64_t id_;
};

}  // namespace tessaro
