#pragma once
// The shared seedable random generator (xorshift128).
#include <cstdint>
#include <optional>

#include "platform/Math.hpp"

namespace tessaro {

class Random {
  public:
    Random() { InitState(0x2545F491); }
    void InitState(int seed);
    // Integer in min .. max - 1 (min when max <= min).
    int Range(int minInclusive, int maxExclusive);
    // Float in min .. max, both ends included.
    float Range(float minInclusive, float maxInclusive);
    // Float in 0 .. 1, both ends included.
    float value();
    // A rotation drawn uniformly from all rotations.
    Quat rotationUniform();
    Vec2 insideUnitCircle();

    std::uint32_t NextUInt();

    // The seed for draws that should differ from run to run (the scatter, a picture cut without a
    // seed of its own): the millisecond (0..999) of the current time, or the value fixed here
    // (tests fix one, so that every run draws the same).
    int ClockSeed() const;
    void FixClockSeed(std::optional<int> seed) { fixedClockSeed_ = seed; }

  private:
    std::uint32_t s_[4] = {1, 2, 3, 4};
    std::optional<int> fixedClockSeed_;
};

}  // namespace tessaro
