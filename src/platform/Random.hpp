#pragma once
// The shared seedable random generator (xorshift128).
#include <cstdint>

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

  private:
    std::uint32_t s_[4] = {1, 2, 3, 4};
};

}  // namespace tessaro
