/*
 * Packs mono float samples into a 16-bit PCM WAV image in memory: a 44-byte header, then two bytes
 * per sample, written in sequence through a small byte writer.
 */
#include "Wav.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tessaro::assetgen {

namespace {

// Little-endian fields written into a buffer sized up front.
class Out {
  public:
    // Writes are not bounds-checked, so the fields must add up to `size`.
    explicit Out(size_t size) : bytes_(size) {}
    void U16(std::uint16_t v) {
        bytes_[pos_++] = static_cast<unsigned char>(v & 0xFF);
        bytes_[pos_++] = static_cast<unsigned char>(v >> 8);
    }
    void U32(std::uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes_[pos_++] = static_cast<unsigned char>((v >> shift) & 0xFF);
    }
    // The array type accepts four-character literals only; the terminator is not copied.
    void Tag(const char (&tag)[5]) {
        std::memcpy(bytes_.data() + pos_, tag, 4);
        pos_ += 4;
    }
    std::vector<unsigned char> Take() { return std::move(bytes_); }

  private:
    std::vector<unsigned char> bytes_;
    size_t pos_ = 0;
};

}  // namespace

std::vector<unsigned char> EncodeWav(std::span<const float> samples, int sampleRate) {
    constexpr std::uint16_t kChannels = 1;
    constexpr std::uint16_t kBits = 16;
    const auto rate = static_cast<std::uint32_t>(sampleRate);
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    Out out(44 + static_cast<size_t>(dataBytes));
    out.Tag("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36.
    out.U32(36 + dataBytes);
    out.Tag("WAVE");
    out.Tag("fmt ");
    out.U32(16);
    out.U16(1);  // PCM
    out.U16(kChannels);
    out.U32(rate);
    out.U32(rate * kChannels * kBits / 8);
    out.U16(kChannels * kBits / 8);
    out.U16(kBits);
    out.Tag("data");
    out.U32(dataBytes);
    for (float s : samples) {
        // Clamping prevents overflow of 16 bits. Full scale maps to 32767 and -32767, and 0.5 to
        // 16384.
        const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        out.U16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
    }
    return out.Take();
}

}  // namespace tessaro::assetgen
