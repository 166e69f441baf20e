/*
 * Keeps a constant table that pairs a picture's name with the function painting it, and hands it
 * out whole as a span or one entry by name; both point into static storage, so they stay valid for
 * the whole run.
 */
#include "Pictures.hpp"

#include <array>

namespace tessaro::assetgen {

namespace {

constexpr std::array kPictures = {
    PictureRecipe{"mountains", PaintMountains}, PictureRecipe{"meadow", PaintMeadow},
    PictureRecipe{"garden", PaintGarden},       PictureRecipe{"balloons", PaintBalloons},
    PictureRecipe{"harbour", PaintHarbour},     PictureRecipe{"skyline", PaintSkyline},
    PictureRecipe{"reef", PaintReef},           PictureRecipe{"planets", PaintPlanets},
    PictureRecipe{"mandala", PaintMandala},     PictureRecipe{"glass", PaintGlass},
    PictureRecipe{"tiles", PaintTiles},         PictureRecipe{"autumn", PaintAutumn},
};

}  // namespace

std::span<const PictureRecipe> Pictures() {
    return kPictures;
}

// Names must match exactly, case included.
const PictureRecipe* FindPicture(std::string_view name) {
    for (const PictureRecipe& recipe : kPictures) {
        if (recipe.name == name) return &recipe;
    }
    return nullptr;
}

}  // namespace tessaro::assetgen
