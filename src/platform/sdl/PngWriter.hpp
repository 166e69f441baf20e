#pragma once
// PNG encoding of 8-bit RGBA pixels, for screenshots.
#include <cstdint>
#include <string>
#include <vector>

namespace tessaro::sdl {

// Encodes `height` rows of `width` RGBA pixels, the first row at the top of the picture.
// `stride` is the distance between rows in bytes. Empty on failure.
std::vector<std::uint8_t> EncodePng(const std::uint8_t* rgba, int width, int height, int stride);

// Writes the bytes to `path` through a temporary file beside it, so a failed write never
// leaves a half-written picture. Returns false when the file could not be written.
bool WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace tessaro::sdl
