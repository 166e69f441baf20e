#pragma once
// The game's logo: four interlocking puzzle pieces over the word "Tessaro", on a transparent
// background.

#include "Image.hpp"

namespace tessaro::assetgen {

inline constexpr int kLogoWidth = 1024;
inline constexpr int kLogoHeight = 512;

ImageRGBA PaintLogo();

// The word's band of rows in the logo (top, bottom), for whoever needs to find the letters.
inline constexpr int kLogoWordTop = 300;
inline constexpr int kLogoWordBottom = 470;

}  // namespace tessaro::assetgen
