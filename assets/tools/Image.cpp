/*
 * Turns painted floating-point pictures into smaller ones and into the 8-bit rows that encoders
 * take. Downscale averages without clamping, so overbright values still count in full. Range
 * limits are applied in ToBytes, through ToByte.
 */
#include "Image.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace tessaro::assetgen {

namespace {

// Clamping comes before scaling, so 1.04 gives 255 instead of wrapping.
unsigned char ToByte(float v) {
    return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

vec3 Image::Clamped(int x, int y) const {
    return at(std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1));
}

// The divisibility check is an assert, so builds with NDEBUG silently drop leftover columns and
// rows.
Image Downscale(const Image& source, int factor) {
    assert(factor > 0 && source.width % factor == 0 && source.height % factor == 0);
    Image out(source.width / factor, source.height / factor);
    const float weight = 1.0f / static_cast<float>(factor * factor);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            vec3 sum(0.0f);
            for (int j = 0; j < factor; ++j) {
                for (int i = 0; i < factor; ++i) sum += source.at(x * factor + i, y * factor + j);
            }
            out.at(x, y) = sum * weight;
        }
    }
    return out;
}

std::vector<unsigned char> ToBytes(const Image& image) {
    std::vector<unsigned char> bytes;
    bytes.reserve(image.pixels.size() * 3);
    for (const vec3& p : image.pixels) {
        bytes.push_back(ToByte(p.r));
        bytes.push_back(ToByte(p.g));
        bytes.push_back(ToByte(p.b));
    }
    return bytes;
}

std::vector<unsigned char> ToBytes(const ImageRGBA& image) {
    std::vector<unsigned char> bytes;
    bytes.reserve(image.pixels.size() * 4);
    for (const vec4& p : image.pixels) {
        // A fully transparent pixel carries no colour, so it compresses to runs of zeros.
        const bool clear = ToByte(p.a) == 0;
        bytes.push_back(clear ? 0 : ToByte(p.r));
        bytes.push_back(clear ? 0 : ToByte(p.g));
        bytes.push_back(clear ? 0 : ToByte(p.b));
        bytes.push_back(ToByte(p.a));
    }
    return bytes;
}

}  // namespace tessaro::assetgen
