#pragma once
// The pictures the tool paints: floating-point pixels, top row first (the order image files use).

#include <glm/glm.hpp>
#include <vector>

namespace tessaro::assetgen {

using glm::vec2;
using glm::vec3;
using glm::vec4;

// An opaque colour picture; channels nominally 0..1 (clamped only when written to a file).
struct Image {
    Image(int w, int h, vec3 fill = vec3(0.0f))
        : width(w), height(h), pixels(static_cast<size_t>(w * h), fill) {}
    vec3& at(int x, int y) { return pixels[static_cast<size_t>(y * width + x)]; }
    const vec3& at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
    // The nearest pixel to a position, clamped at the borders.
    vec3 Clamped(int x, int y) const;

    int width;
    int height;
    std::vector<vec3> pixels;
};

// A picture with straight (not premultiplied) alpha, for the logo.
struct ImageRGBA {
    ImageRGBA(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w * h), vec4(0.0f)) {}
    vec4& at(int x, int y) { return pixels[static_cast<size_t>(y * width + x)]; }
    const vec4& at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }

    int width;
    int height;
    std::vector<vec4> pixels;
};

// The average of each factor × factor block: a preview without the moiré that point sampling
// gives fine detail. Both sides must divide by the factor.
Image Downscale(const Image& source, int factor);

// 8-bit RGB or RGBA rows, top row first, as the encoders take them.
std::vector<unsigned char> ToBytes(const Image& image);
std::vector<unsigned char> ToBytes(const ImageRGBA& image);

}  // namespace tessaro::assetgen
