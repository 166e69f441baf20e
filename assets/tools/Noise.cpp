/*
 * Blends hashed lattice values into continuous noise, sums octaves of it, and gets the
 * one-dimensional form by sampling along a slanted line.
 */
#include "Noise.hpp"

#include <cmath>

#include "Rng.hpp"

namespace tessaro::assetgen {

namespace {

float Smooth(float t) {
    // Zero slope at 0 and 1 lets neighbouring cells join without a crease.
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

float ValueNoise(float x, float y, std::uint32_t seed) {
    // Floor keeps the fraction non-negative: x = -0.25 gives cell -1, fraction 0.75.
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    const float tx = Smooth(x - fx);
    const float ty = Smooth(y - fy);
    const float a = HashUnit(ix, iy, seed);
    const float b = HashUnit(ix + 1, iy, seed);
    const float c = HashUnit(ix, iy + 1, seed);
    const float d = HashUnit(ix + 1, iy + 1, seed);
    const float top = a + (b - a) * tx;
    const float bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

float Fbm(float x, float y, std::uint32_t seed, int octaves) {
    float sum = 0.0f;
    float weight = 0.5f;
    float total = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += weight * ValueNoise(x, y, seed + static_cast<std::uint32_t>(i) * 101u);
        total += weight;
        // A slight turn between octaves hides the lattice's axis-aligned grain.
        const float nx = 1.6f * x - 1.2f * y;
        // The turn also doubles frequency, since 1.6² + 1.2² = 2².
        const float ny = 1.2f * x + 1.6f * y;
        x = nx + 17.3f;
        y = ny + 5.9f;
        weight *= 0.5f;
    }
    // Three octaves weigh 0.875 in total; `octaves` must be at least 1, or this is 0/0.
    return sum / total;
}

float Fbm1(float x, std::uint32_t seed, int octaves) {
    return Fbm(x, 0.37f * x + 11.0f, seed, octaves);
}

}  // namespace tessaro::assetgen
