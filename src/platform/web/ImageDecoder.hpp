#pragma once
// Decoding of downloaded or read image files into textures.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/Texture.hpp"

namespace tessaro {

// Decodes a PNG or JPEG file held in memory into an RGBA texture (rows bottom-up, as textures
// keep them). The header is read first: an image with a side over Texture::kMaxSide is refused
// before any pixel is decoded. On failure returns nullptr and, when `error` is given, says why.
std::shared_ptr<Texture> DecodeImage(std::span<const std::uint8_t> bytes, std::string* error = nullptr);

// The name a texture fetched from `url` gets: its file name without folders, query, fragment or
// extension, with %XX escapes decoded ("http://host/pics/lake.png?x=1" gives "lake").
std::string ImageNameFromAddress(const std::string& url);

}  // namespace tessaro
