#pragma once
// PNG files held in memory: a check of a PNG's chunk lengths, and PNG encoding (screenshots and
// SaveAsPNG). Decoding is PictureDecoder's (libpng and libjpeg-turbo).
//
// stb_image_write is compiled once, in StbCodec.cpp, with its functions local to that file; the
// call the game needs stands in `tessaro::stb` behind a name of ours.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/Texture.hpp"

namespace tessaro {

namespace stb {
// Encodes 8-bit RGBA rows given top-down (`stride` bytes apart) as PNG, handing the bytes to
// `write` (possibly in several pieces). False when encoding failed.
using WriteFunction = void (*)(void* context, void* data, int size);
bool WritePng(WriteFunction write, void* context, int width, int height, const std::uint8_t* rgba,
              int stride);
}  // namespace stb

// False for a PNG whose chunks do not each fit in the bytes present. Such a file is damaged, and
// must be refused before the decoder sees it: the decoder reserves a chunk's stated length before
// reading it, so a broken length field would have it take gigabytes for a file of a few bytes.
// Files that are not PNGs pass; chunks after IEND are not looked at.
bool PngChunksFit(std::span<const std::uint8_t> bytes);

// JPEG bytes of a texture (libjpeg-turbo), at `quality` 1 to 100; its alpha is dropped. Empty on
// failure.
std::vector<std::uint8_t> EncodeJpeg(const Texture& texture, int quality = 85);

// PNG bytes of `height` rows of `width` RGBA pixels, the first row at the top of the picture,
// `stride` bytes apart. Empty on failure.
std::vector<std::uint8_t> EncodePng(const std::uint8_t* rgba, int width, int height, int stride);

}  // namespace tessaro
