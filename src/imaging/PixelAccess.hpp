#pragma once
// Helpers shared by the TextureUtility sources (not part of the library's interface): the 8-bit
// to float conversion as a table, the float to 8-bit rounding inlined, checked creation of result
// textures, and the warnings of refused arguments.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/Math.hpp"
#include "platform/Texture.hpp"

namespace tessaro::imaging {

// The float of each 8-bit level, exactly as ColorRGBA(Color32) computes it.
const std::array<float, 256>& LevelToFloat();

inline ColorRGBA ToFloat(Color32 c, const std::array<float, 256>& level) {
    return {level[c.r], level[c.g], level[c.b], level[c.a]};
}

// ColorRGBA::ToColor32's rounding (clamp to 0..1, then to the nearest level, halves up), inlined
// for the per-pixel loops. NaN gives 0 as it does there.
inline std::uint8_t ToLevel(float v) {
    float c = v > 0.f ? (v < 1.f ? v : 1.f) : 0.f;
    return static_cast<std::uint8_t>(static_cast<int>(static_cast<double>(c * 255.f) + 0.5));
}

inline Color32 ToColor32(const ColorRGBA& c) {
    return {ToLevel(c.r), ToLevel(c.g), ToLevel(c.b), ToLevel(c.a)};
}

inline std::size_t Area(int width, int height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

// Writes a warning to the world's log (when a world exists).
void Warn(std::string_view text);

// True when `source` is a texture of at least 1 x 1; otherwise warns
// "<function> is impossible! _source should be a texture of at least 1x1".
bool UsableSource(const std::shared_ptr<const Texture>& source, std::string_view function,
                  std::string_view argument = "_source");

// True when a result of width x height may be created: both sides at least 1 and at most
// Texture::kMaxSide. Otherwise warns with `tooSmall` or with "<function> is impossible! Size should
// be at most 16384x16384".
bool UsableSize(int width, int height, std::string_view function, std::string_view tooSmall);

// A new texture of the given size, pixels transparent black.
inline std::shared_ptr<Texture> NewTexture(int width, int height) {
    return Texture::Create(width, height);
}

// Marks a finished result for upload and hands it over.
inline std::shared_ptr<Texture> Uploaded(std::shared_ptr<Texture> texture) {
    texture->Apply();
    return texture;
}

}  // namespace tessaro::imaging
