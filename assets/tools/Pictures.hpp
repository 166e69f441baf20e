#pragma once
// The puzzle pictures: each is painted by one function from fixed seeds, so every build writes
// the same bytes.

#include <span>
#include <string_view>

#include "Image.hpp"

namespace tessaro::assetgen {

inline constexpr int kPictureWidth = 1600;
inline constexpr int kPictureHeight = 1200;
// Previews are 320 × 240: one fifth of each side.
inline constexpr int kPreviewFactor = 5;
inline constexpr int kJpegQuality = 90;

struct PictureRecipe {
    std::string_view name;
    Image (*paint)();
};

// Every picture, in the order the tool writes them.
std::span<const PictureRecipe> Pictures();
// The recipe of that name, or null.
const PictureRecipe* FindPicture(std::string_view name);

Image PaintMountains();
Image PaintMeadow();
Image PaintGarden();
Image PaintBalloons();
Image PaintHarbour();
Image PaintSkyline();
Image PaintReef();
Image PaintPlanets();
Image PaintMandala();
Image PaintGlass();
Image PaintTiles();
Image PaintAutumn();

}  // namespace tessaro::assetgen
