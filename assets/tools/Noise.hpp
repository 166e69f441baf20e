#pragma once
// Value noise and its fractal sums: the texture that keeps large areas of a picture from being flat.

#include <cstdint>

namespace tessaro::assetgen {

// Smooth value noise in [0, 1) on a unit lattice.
float ValueNoise(float x, float y, std::uint32_t seed);

// Sum of `octaves` layers of value noise, each twice the frequency and half the weight of the
// one before; normalised to [0, 1).
float Fbm(float x, float y, std::uint32_t seed, int octaves);

// One-dimensional fractal noise (a ridge line, a wave), in [0, 1).
float Fbm1(float x, std::uint32_t seed, int octaves);

}  // namespace tessaro::assetgen
