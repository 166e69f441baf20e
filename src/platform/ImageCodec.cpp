/*
 * Checks the chunk lengths of PNG bytes and encodes pictures to JPEG or PNG in memory. The
 * encoders return an empty vector for bad dimensions as well as for a failed encode, and no state
 * is kept between calls.
 */
#include "platform/ImageCodec.hpp"

#include <turbojpeg.h>

#include <cstring>

namespace tessaro {

namespace {
// `context` is the output vector; each piece is appended, as the encoder may deliver the file in
// several.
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
        // Twelve bytes are the length, type and CRC of a chunk without data. This also keeps the
        // reads below in bounds and `left - 12` from wrapping.
        if (left < 12) return false;
        const std::uint32_t length =
            static_cast<std::uint32_t>(bytes[at]) << 24 | static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
            static_cast<std::uint32_t>(bytes[at + 2]) << 8 | static_cast<std::uint32_t>(bytes[at + 3]);
        // With 32 bytes left, a length of 20 passes and 21 is refused.
        if (length > left - 12) return false;
        if (std::memcmp(bytes.data() + at + 4, "IEND", 4) == 0) return true;
        at += 12 + static_cast<size_t>(length);
    }
    return true;  // no IEND: the decoder says what is missing
}

std::vector<std::uint8_t> EncodeJpeg(const Texture& texture, int quality) {
    std::vector<std::uint8_t> out;
    if (texture.width() <= 0 || texture.height() <= 0) return out;
    tjhandle tj = tjInitCompress();
    if (!tj) return out;
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    static_assert(sizeof(Color32) == 4, "textures hold RGBA bytes");
    const auto* rgba = reinterpret_cast<const unsigned char*>(texture.data().data());
    // `jpeg` starts null so that the library allocates the buffer, which tjFree returns whether or
    // not the encoding worked. The bottom-up flag is there because texture rows start at the
    // bottom of the picture.
    if (tjCompress2(tj, rgba, texture.width(), texture.width() * 4, texture.height(), TJPF_RGBA, &jpeg, &size,
                    TJSAMP_420, quality, TJFLAG_BOTTOMUP) == 0)
        out.assign(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(tj);
    return out;
}

std::vector<std::uint8_t> EncodePng(const std::uint8_t* rgba, int width, int height, int stride) {
    std::vector<std::uint8_t> out;
    if (!rgba || width <= 0 || height <= 0 || stride < width * 4) return out;
    // A failed encode may already have written some pieces, so they are thrown away.
    if (!stb::WritePng(AppendBytes, &out, width, height, rgba, stride)) out.clear();
    return out;
}

}  // namespace tessaro
