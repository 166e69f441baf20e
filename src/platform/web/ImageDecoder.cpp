#include "platform/web/ImageDecoder.hpp"

#include <climits>
#include <cstring>

#include "platform/web/StbImage.hpp"

namespace tessaro {

namespace {

std::shared_ptr<Texture> Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return nullptr;
}

// A PNG whose chunks do not each fit in the bytes present is damaged. It is refused before the
// decoder sees it: the decoder reserves a chunk's stated length before reading it, so a broken
// length field would have it take gigabytes for a file of a few bytes. Files that are not PNGs
// pass; chunks after IEND are not looked at.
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

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::shared_ptr<Texture> DecodeImage(std::span<const std::uint8_t> bytes, std::string* error) {
    static_assert(sizeof(Color32) == 4, "texture rows are copied as RGBA bytes");
    if (bytes.empty()) return Fail(error, "The image file is empty");
    if (bytes.size() > static_cast<size_t>(INT_MAX)) return Fail(error, "The image file is too large to decode");
    const int length = static_cast<int>(bytes.size());
    if (!PngChunksFit(bytes))
        return Fail(error, "The image file is a damaged PNG: a chunk runs past the end of the file");

    int width = 0, height = 0;
    if (!stb::Info(bytes.data(), length, width, height))
        return Fail(error, std::string("Not a PNG or JPEG image (") + stb::FailureReason() + ")");
    if (width <= 0 || height <= 0 || width > Texture::kMaxSide || height > Texture::kMaxSide)
        return Fail(error, "The image is " + std::to_string(width) + "x" + std::to_string(height) +
                               " pixels; sides over " + std::to_string(Texture::kMaxSide) + " are refused");

    int decodedWidth = 0, decodedHeight = 0;
    std::uint8_t* pixels = stb::LoadRgba(bytes.data(), length, decodedWidth, decodedHeight);
    if (!pixels) return Fail(error, std::string("The image could not be decoded (") + stb::FailureReason() + ")");
    if (decodedWidth != width || decodedHeight != height) {
        stb::Free(pixels);
        return Fail(error, "The image could not be decoded (its size changed while decoding)");
    }

    auto texture = Texture::Create(width, height);
    // stb gives rows top-down; textures keep them bottom-up.
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<Color32>& out = texture->mutableData();
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = pixels + static_cast<size_t>(height - 1 - y) * rowBytes;
        std::memcpy(out.data() + static_cast<size_t>(y) * static_cast<size_t>(width), src, rowBytes);
    }
    stb::Free(pixels);
    texture->Apply();
    return texture;
}

std::string ImageNameFromAddress(const std::string& url) {
    std::string path = url.substr(0, url.find_first_of("?#"));
    size_t scheme = path.find("://");
    if (scheme != std::string::npos) path.erase(0, scheme + 3);
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};  // a host alone names no file
    std::string file = path.substr(slash + 1);
    size_t dot = file.find_last_of('.');
    if (dot != std::string::npos && dot > 0) file.erase(dot);

    std::string name;
    name.reserve(file.size());
    for (size_t i = 0; i < file.size(); ++i) {
        int hi = -1, lo = -1;
        if (file[i] == '%' && i + 2 < file.size() && (hi = HexValue(file[i + 1])) >= 0 &&
            (lo = HexValue(file[i + 2])) >= 0) {
            name.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else {
            name.push_back(file[i]);
        }
    }
    return name;
}

}  // namespace tessaro
