#pragma once
// A small seeded generator of our own, so that every build draws the same numbers
// whatever the standard library's distributions do.
//
// The order of draws is part of every picture: never draw twice in one expression, such as two
// arguments of one call or both sides of an operator, whose order C++ leaves to the compiler.
// Draw into named values first (a braced list like vec2{a(), b()} is evaluated in order).

#include <cstdint>
#include <glm/vec2.hpp>

namespace tessaro::assetgen {

class Rng {
  public:
    explicit Rng(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}

    // splitmix64: full period, good enough mixing for placing shapes.
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    float Unit() { return static_cast<float>(Next() >> 40) * (1.0f / 16777216.0f); }
    float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }
    // Uniform in [0, n); n > 0.
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
    bool Chance(float p) { return Unit() < p; }
    // A point in the box from (x0, y0) to (x1, y1); x is drawn first.
    glm::vec2 InBox(float x0, float y0, float x1, float y1) {
        const float x = Range(x0, x1);
        const float y = Range(y0, y1);
        return {x, y};
    }

  private:
    std::uint64_t state_;
};

// A stateless hash of lattice coordinates: the same (x, y, seed) always gives the same value.
inline std::uint32_t Hash2(int x, int y, std::uint32_t seed) {
    std::uint32_t h = seed * 0x27D4EB2Du;
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// Hash2 as a float in [0, 1).
inline float HashUnit(int x, int y, std::uint32_t seed) {
    return static_cast<float>(Hash2(x, y, seed) >> 8) * (1.0f / 16777216.0f);
}

}  // namespace tessaro::assetgen
