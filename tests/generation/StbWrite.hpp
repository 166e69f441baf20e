#pragma once
// PNG and JPEG encoding for tests and tools (stb_image_write, kept local to StbWrite.cpp).
#include <cstdint>
#include <vector>

namespace tessaro::stbw {

// `rgba` holds rows top-down. Empty on failure.
std::vector<std::uint8_t> Png(const std::uint8_t* rgba, int width, int height);
std::vector<std::uint8_t> Jpeg(const std::uint8_t* rgba, int width, int height, int quality);

}  // namespace tessaro::stbw
