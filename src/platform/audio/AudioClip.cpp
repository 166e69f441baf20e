/*
 * Builds clips backed by a file path or by samples in memory, and writes the second kind out as
 * WAV bytes. The factories all end in the one constructor, which forces channels and rate into
 * range and takes a fresh id. An empty path marks a clip as held in memory, and just then is the
 * length computed from the samples. Tone synthesises its samples and hands them to FromSamples,
 * while EncodeWav builds header and data with the small Put helpers.
 */
#include "platform/audio/AudioClip.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>
#include <string_view>

namespace tessaro {

namespace {

std::uint64_t NextClipId() {
    // The atomic counter gives clips created on different threads distinct ids.
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    // Lowest byte first, as WAV requires: 44100 (0xAC44) is written as 44 AC 00 00.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFFu));
}

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFFu));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFFu));
}

// A four-letter chunk tag. Byte by byte: g++ 12 warns falsely (-Wstringop-overflow) on inserting an
// initializer list into a reserved vector.
void PutTag(std::vector<std::uint8_t>& out, std::string_view tag) {
    for (char c : tag) out.push_back(static_cast<std::uint8_t>(c));
}

}  // namespace

AudioClip::AudioClip(std::string name, std::string path, std::vector<std::int16_t> samples, int channels,
                     int sampleRate)
    : name_(std::move(name)),
      path_(std::move(path)),
      samples_(std::move(samples)),
      channels_(std::clamp(channels, 1, 2)),
      sampleRate_(std::max(sampleRate, 8000)),
      id_(NextClipId()) {
    // Tests the member, since the parameter has been moved from by now. Length counts frames, not
    // samples: 88200 stereo samples at 44100 Hz are 44100 frames, or 1 second.
    if (path_.empty()) {
        const auto frames = samples_.size() / static_cast<size_t>(channels_);
        length_ = static_cast<float>(static_cast<double>(frames) / sampleRate_);
    }
}

std::shared_ptr<AudioClip> AudioClip::FromFile(std::string name, std::string path) {
    // One channel and 44100 Hz are fillers here, not values read from the file.
    return std::make_shared<AudioClip>(std::move(name), std::move(path), std::vector<std::int16_t>{}, 1,
                                       44100);
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<std::int16_t> samples,
                                                  int channels, int sampleRate) {
    // An odd sample in a stereo clip would be half a frame: drop it.
    if (channels == 2 && samples.size() % 2 != 0) samples.pop_back();
    return std::make_shared<AudioClip>(std::move(name), std::string{}, std::move(samples), channels,
                                       sampleRate);
}

std::shared_ptr<AudioClip> AudioClip::Tone(std::string name, float frequencyHz, float seconds,
                                           float amplitude, int sampleRate) {
    // The constructor applies the same minimum, but the count and the phase below depend on the
    // rate. Left at 4000 here and raised to 8000 later, the tone would play at half its length and
    // twice its pitch.
    sampleRate = std::max(sampleRate, 8000);
    // A negative duration gives an empty clip; 0.5 seconds at 44100 Hz gives 22050 samples.
    const auto count =
        static_cast<size_t>(std::max(0.0, std::round(static_cast<double>(seconds) * sampleRate)));
    const double amp = std::clamp(static_cast<double>(amplitude), 0.0, 1.0) * 32767.0;
    // 5 ms fades keep the start and the end from clicking.
    const double fade = 0.005 * sampleRate;
    std::vector<std::int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        // Distance in samples to the nearer end, so the first and last samples are silent. At
        // 44100 Hz the fade spans 220.5 samples, which puts sample 110 at about half volume. A
        // tone shorter than 10 ms never reaches full volume.
        const double edge = std::min(static_cast<double>(i), static_cast<double>(count - 1 - i));
        const double envelope = fade > 0.0 ? std::min(1.0, edge / fade) : 1.0;
        const double v = std::sin(2.0 * std::numbers::pi * frequencyHz * t) * amp * envelope;
        samples[i] = static_cast<std::int16_t>(std::lround(v));
    }
    return FromSamples(std::move(name), std::move(samples), 1, sampleRate);
}

std::vector<std::uint8_t> AudioClip::EncodeWav() const {
    std::vector<std::uint8_t> out;
    if (fromFile()) return out;
    const auto dataBytes = static_cast<std::uint32_t>(samples_.size() * 2);
    const auto ch = static_cast<std::uint16_t>(channels_);
    const auto rate = static_cast<std::uint32_t>(sampleRate_);
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out the tag and this field itself: 44 header bytes minus 8, plus the
    // data.
    PutU32(out, 36 + dataBytes);
    PutTag(out, "WAVEfmt ");
    PutU32(out, 16);
    PutU16(out, 1);  // PCM
    PutU16(out, ch);
    PutU32(out, rate);
    // Bytes per second, 176400 for 44100 Hz stereo. Next come the bytes per frame (4 for stereo)
    // and the bits per sample.
    PutU32(out, rate * ch * 2);
    PutU16(out, static_cast<std::uint16_t>(ch * 2));
    PutU16(out, 16);
    PutTag(out, "data");
    PutU32(out, dataBytes);
    // The cast keeps the two's complement bits, so -2 becomes 0xFFFE and is written as FE FF.
    for (std::int16_t s : samples_) PutU16(out, static_cast<std::uint16_t>(s));
    return out;
}

}  // namespace tessaro
