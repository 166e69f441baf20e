/*
 * Draws pseudo-random integers, floats, rotations and points from four shared 32-bit words. Each
 * draw advances that state through NextUInt, so the same seed repeats results only if the draws
 * come in the same order.
 */
#include "platform/Random.hpp"

#include <chrono>
#include <cmath>

namespace tessaro {

void Random::InitState(int seed) {
    // Spread the seed over the four words (the constant of the Mersenne Twister's initialiser).
    std::uint32_t x = static_cast<std::uint32_t>(seed);
    for (std::uint32_t& w : s_) {
        x = 1812433253u * (x ^ (x >> 30)) + 1u;
        w = x;
    }
    // From an all-zero state the generator would return zero forever.
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

int Random::ClockSeed() const {
    if (fixedClockSeed_) return *fixedClockSeed_;
    using namespace std::chrono;
    const auto now = system_clock::now().time_since_epoch();
    return static_cast<int>(duration_cast<milliseconds>(now).count() % 1000);
}

std::uint32_t Random::NextUInt() {
    std::uint32_t t = s_[0] ^ (s_[0] << 11);
    s_[0] = s_[1];
    s_[1] = s_[2];
    s_[2] = s_[3];
    s_[3] = s_[3] ^ (s_[3] >> 19) ^ t ^ (t >> 8);
    return s_[3];
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened first: -2000000000 to 2000000000 spans 4000000000, too much for an int.
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(NextUInt() % span));
}

float Random::value() {
    // Keeps 23 bits, which a float holds exactly; dividing by the largest such value makes 1
    // reachable.
    return static_cast<float>(NextUInt() & 0x7FFFFF) / static_cast<float>(0x7FFFFF);
}

float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * value();
}

Quat Random::rotationUniform() {
    // Shoemake's method.
    float u1 = value(), u2 = value() * 6.2831853f, u3 = value() * 6.2831853f;
    float a = std::sqrt(1.f - u1), b = std::sqrt(u1);
    return Normalized(Quat(b * std::cos(u3), a * std::sin(u2), a * std::cos(u2), b * std::sin(u3)));
}

Vec2 Random::insideUnitCircle() {
    float angle = value() * 6.2831853f;
    // The square root evens out the density; a plain radius would crowd points at the centre.
    float r = std::sqrt(value());
    return {r * std::cos(angle), r * std::sin(angle)};
}

}  // namespace tessaro
