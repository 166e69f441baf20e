/*
 * Turns the bytes of an image file into a texture and, separately, derives a texture name from an
 * address. DecodeImage runs its checks from cheap to costly, with the pixels last, and each
 * refusal leaves through Fail.
 */
#include "platform/web/ImageDecoder.hpp"

#include <climits>

#include "platform/ImageCodec.hpp"

namespace tessaro {

namespace {

std::shared_ptr<Texture> Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return nullptr;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::shared_ptr<Texture> DecodeImage(std::span<const std::uint8_t> bytes, std::string* error) {
    if (bytes.empty()) return Fail(error, "The image file is empty");
    // The decoder takes the length as an int, so a larger size would not survive the cast below.
    if (bytes.size() > static_cast<size_t>(INT_MAX))
        return Fail(error, "The image file is too large to decode");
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
    if (!pixels)
        return Fail(error, std::string("The image could not be decoded (") + stb::FailureReason() + ")");
    // The texture is built from the header's width and height, so a buffer of another size would
    // be read wrongly. The pixels belong to this function and are freed on this path too.
    if (decodedWidth != width || decodedHeight != height) {
        stb::Free(pixels);
        return Fail(error, "The image could not be decoded (its size changed while decoding)");
    }

    auto texture = TextureFromTopDownRgba(pixels, width, height);
    stb::Free(pixels);
    texture->Apply();
    return texture;
}

std::string ImageNameFromAddress(const std::string& url) {
    // The query goes first, as a slash inside it ("?p=a/b") would otherwise pass for the last
    // folder.
    std::string path = url.substr(0, url.find_first_of("?#"));
    size_t scheme = path.find("://");
    if (scheme != std::string::npos) path.erase(0, scheme + 3);
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};  // a host alone names no file
    std::string file = path.substr(slash + 1);
    size_t dot = file.find_last_of('.');
    // Only the last extension goes: "lake.tar.png" gives "lake.tar". A dot in first place is kept,
    // so ".png" stays whole.
    if (dot != std::string::npos && dot > 0) file.erase(dot);

    std::string name;
    name.reserve(file.size());
    for (size_t i = 0; i < file.size(); ++i) {
        int hi = -1, lo = -1;
        // Both digits must exist and be hex: "%20" gives 2 * 16 + 0 = 32, a space, while "%zz" or
        // a "%" at the end is copied as written. Decoding comes after the splitting, so "%2F"
        // becomes a slash in the name and does not cut it.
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
