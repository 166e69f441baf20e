#pragma once
// PNG and JPEG files held in memory, for every part of the game that reads or writes pictures:
// the header and the pixels of a file, a check of a PNG's chunk lengths, and PNG encoding.
//
// stb_image and stb_image_write are compiled once, in StbCodec.cpp, with their functions local to
// that file; the calls the game needs stand in `tessaro::stb` behind names of ours.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/Texture.hpp"

namespace tessaro {

namespace stb {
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
}  // namespace stb

// False for a PNG whose chunks do not each fit in the bytes present. Such a file is damaged, and
// must be refused before the decoder sees it: the decoder reserves a chunk's stated length before
// reading it, so a broken length field would have it take gigabytes for a file of a few bytes.
// Files that are not PNGs pass; chunks after IEND are not looked at.
bool PngChunksFit(std::span<const std::uint8_t> bytes);

// A texture of `width` × `height` RGBA pixels given top row first (as decoders give them; textures
// keep their rows bottom-up). It is not applied yet.
std::shared_ptr<Texture> TextureFromTopDownRgba(const std::uint8_t* rgba, int width, int height);

// PNG bytes of `height` rows of `width` RGBA pixels, the first row at the top of the picture,
// `stride` bytes apart. Empty on failure.
std::vector<std::uint8_t> EncodePng(const std::uint8_t* rgba, int width, int height, int stride);

}  // namespace tessaro
