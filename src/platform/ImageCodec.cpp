#include "platform/ImageCodec.hpp"

#include <cstring>

namespace tessaro {

namespace {
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

bool PngChunksFit(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < sizeof kSignature || std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0)
        return true;
    // Each chunk: a 4-byte big-endian length, a 4-byte type, the data, a 4-byte CRC.
    size_t at = sizeof kSignature;
    while (at < bytes.size()) {
        const size_t left = bytes.size() - at;
        if (left < 12) return false;
        const std::uint32_t length =
            static_cast<std::uint32_t>(bytes[at]) << 24 | static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
            static_cast<std::uint32_t>(bytes[at + 2]) << 8 | static_cast<std::uint32_t>(bytes[at + 3]);
        if (length > left - 12) return false;
        if (std::memcmp(bytes.data() + at + 4, "IEND", 4) == 0) return true;
        at += 12 + static_cast<size_t>(length);
    }
    return true;  // no IEND: the decoder says what is missing
}

std::vector<std::uint8_t> EncodePng(const std::uint8_t* rgba, int width, int height, int stride) {
    std::vector<std::uint8_t> out;
    if (!rgba || width <= 0 || height <= 0 || stride < width * 4) return out;
    if (!stb::WritePng(AppendBytes, &out, width, height, rgba, stride)) out.clear();
    return out;
}

}  // namespace tessaro
