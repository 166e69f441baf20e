#pragma once
// The stb calls the image files need, behind names of ours. stb is compiled in StbCodec.cpp alone,
// with its functions local to that file, so other libraries that build stb too cannot clash.
#include <cstdint>
#include <cstdio>

namespace tessaro::imaging::stb {

// Reads the header only; the file position is left where it was. False when the file is not a
// PNG or JPEG image.
bool Info(std::FILE* file, int& width, int& height);
// Decodes to 8-bit RGBA rows top-down; free the result with Free. nullptr on failure.
std::uint8_t* LoadRgba(std::FILE* file, int& width, int& height);
void Free(std::uint8_t* pixels);
// stb's reason for the latest decoding failure.
const char* FailureReason();

// Encodes 8-bit RGBA rows given top-down (`stride` bytes apart) as PNG, handing the bytes to
// `write` (possibly in several pieces). False when encoding failed.
using WriteFunction = void (*)(void* context, void* data, int size);
bool WritePng(WriteFunction write, void* context, int width, int height, const std::uint8_t* rgba,
              int stride);

}  // namespace tessaro::imaging::stb
