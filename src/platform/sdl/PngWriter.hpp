#pragma once
// Writing screenshots (encoded with EncodePng of platform/ImageCodec.hpp).
#include <cstdint>
#include <string>
#include <vector>

namespace tessaro::sdl {

// Writes the bytes to `path` through a temporary file beside it, so a failed write never
// leaves a half-written picture. Returns false when the file could not be written.
bool WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace tessaro::sdl
