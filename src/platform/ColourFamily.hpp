#pragma once
// ColourFamily: the few colours a player names when sorting pieces ("the blue ones", "the dark
// ones"), and the family of a colour. A picture's region has the family most of its pixels have
// (MainColourFamily).
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/Math.hpp"

namespace tessaro {

// The numeric values are stored with a cut: keep them.
enum class ColourFamily : std::int8_t {
    Unknown = -1,
    Red = 0,
    Orange,
    Yellow,
    Green,
    Teal,
    Blue,
    Purple,
    Pink,
    Brown,
    White,
    Grey,
    Black,
};
inline constexpr int kColourFamilyCount = 12;

// The family of one opaque colour, by hue, saturation and value.
ColourFamily ColourFamilyOf(Color32 c);

// Counts of pixels per family.
class ColourTally {
  public:
    void Add(Color32 c) { ++counts_[static_cast<size_t>(ColourFamilyOf(c))]; }
    // The family with the most pixels; Unknown with none. Ties go to the lower value.
    ColourFamily Main() const;
    int count(ColourFamily f) const { return counts_[static_cast<size_t>(f)]; }

  private:
    std::array<int, kColourFamilyCount> counts_{};
};

// The family most of the opaque pixels (alpha of at least half) have.
ColourFamily MainColourFamily(std::span<const Color32> pixels);

// A swatch colour that shows the family, and its name ("red", "blue" ...; "" for Unknown).
ColorRGBA SwatchColour(ColourFamily f);
std::string_view ColourFamilyName(ColourFamily f);

}  // namespace tessaro
