#pragma once
// The few stb_image calls the decoder needs, behind names of ours. stb_image is compiled in
// StbImage.cpp alone, with its functions kept local to that file, so another library that builds
// stb_image too cannot clash with it.
#include <cstdint>

namespace tessaro::stb {

// Reads the header only. False when the bytes are not an image stb knows.
bool Info(const std::uint8_t* bytes, int length, int& width, int& height);
// Decodes to 8-bit RGBA rows top-down; free the result with Free. nullptr on failure.
std::uint8_t* LoadRgba(const std::uint8_t* bytes, int length, int& width, int& height);
void Free(std::uint8_t* pixels);
// stb's reason for the latest failure.
const char* FailureReason();

}  // namespace tessaro::stb
