#pragma once
// Pictures for the generation tests: textures with known pixels and their PNG / JPEG files.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Texture.hpp"

namespace tessaro::test {

// Every pixel a different opaque colour, so a misplaced pixel shows.
std::shared_ptr<Texture> PatternTexture(int width, int height, std::string name = {});
std::vector<std::uint8_t> EncodePng(const Texture& texture);
std::vector<std::uint8_t> EncodeJpeg(const Texture& texture, int quality = 95);
std::string AsString(const std::vector<std::uint8_t>& bytes);
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace tessaro::test
