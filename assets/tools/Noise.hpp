#pragma once
// Value noise and its fractal sums: the texture that keeps large areas of a picture from being flat.
// Inline: the pictures call these tens of millions of times.

#include <cstdint>

#include "Rng.hpp"

namespace tessaro::assetgen {

namespace detail {

inline float Smooth(float t) {
    return t * t * (3.0f - 2.0f * t);
}

// floor() without the library call that plain x86-64 makes of std::floor; exact for the
// coordinates the pictures use (well inside the int range).
inline int FloorToInt(float v) {
    const int i = static_cast<int>(v);
    return v < static_cast<float>(i) ? i - 1 : i;
}

}  // namespace detail

// Smooth value noise in [0, 1) on a unit lattice.
inline float ValueNoise(float x, float y, std::uint32_t seed) {
    const int ix = detail::FloorToInt(x);
    const int iy = detail::FloorToInt(y);
    const float tx = detail::Smooth(x - static_cast<float>(ix));
    const float ty = detail::Smooth(y - static_cast<float>(iy));
    const float a = HashUnit(ix, iy, seed);
    const float b = HashUnit(ix + 1, iy, seed);
    const float c = HashUnit(ix, iy + 1, seed);
    const float d = HashUnit(ix + 1, iy + 1, seed);
    const float top = a + (b - a) * tx;
    const float bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

// Sum of `octaves` layers of value noise, each twice the frequency and half the weight of the
// one before; normalised to [0, 1).
inline float Fbm(float x, float y, std::uint32_t seed, int octaves) {
    float sum = 0.0f;
    float weight = 0.5f;
    float total = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += weight * ValueNoise(x, y, seed + static_cast<std::uint32_t>(i) * 101u);
        total += weight;
        // A slight turn between octaves hides the lattice's axis-aligned grain.
        const float nx = 1.6f * x - 1.2f * y;
        const float ny = 1.2f * x + 1.6f * y;
        x = nx + 17.3f;
        y = ny + 5.9f;
        weight *= 0.5f;
    }
    return sum / total;
}

// One-dimensional fractal noise (a ridge line, a wave), in [0, 1).
inline float Fbm1(float x, std::uint32_t seed, int octaves) {
    return Fbm(x, 0.37f * x + 11.0f, seed, octaves);
}

}  // namespace tessaro::assetgen
