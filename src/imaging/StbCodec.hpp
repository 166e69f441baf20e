#pragma once
// The stb calls the image files need, behind names of ours. stb is compiled in StbCodec.cpp alone,
// with its functions local to that file, so other libraries that build stb too cannot clash.
#include <cstdint>

namespace tessaro::imaging::stb {

// Reads the header only. False when the bytes are not a PNG or JPEG image.
bool Info(const std::uint8_t* bytes, int length, int& width, int& height);
// Decodes to 8-bit RGBA rows top-down; free the result with Free. nullptr on failure.
std::uint8_t* LoadRgba(const std::uint8_t* bytes, int length, int& width, int& height);
void Free(std::uint8_t* pixels);
// stb's reason for the latest decoding failure.
const char* FailureReason();

// Encodes 8-bit RGBA rows given top-down (`stride` bytes apart) as PNG, handing the bytes to
// `write` (possibly in several pieces). False when encoding failed.
using WriteFunction = void (*)(void* context, void* data, int size);
bool WritePng(WriteFunction write, void* context, int width, int height, const std::uint8_t* rgba,
              int stride);

}  // namespace tessaro::imaging::stb
