#pragma once
// Encoding pictures as JPEG and PNG bytes, and writing any file so that an interrupted build never
// leaves a half-written asset that looks up to date.

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "Image.hpp"

namespace tessaro::assetgen {

std::vector<unsigned char> EncodeJpeg(const Image& image, int quality);
std::vector<unsigned char> EncodePng(const Image& image);
std::vector<unsigned char> EncodePng(const ImageRGBA& image);

// Writes `bytes` to a temporary file beside `path`, then renames it into place. Creates the
// parent folders. On failure returns false with a message in `error` and leaves no file behind.
bool WriteFileAtomically(const std::filesystem::path& path, std::span<const unsigned char> bytes,
                         std::string& error);

}  // namespace tessaro::assetgen
