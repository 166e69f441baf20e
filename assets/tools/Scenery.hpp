#pragma once
// Things several pictures share: clouds, trees, houses, flowers, water and the final grain.

#include <cstdint>

#include "Image.hpp"
#include "Noise.hpp"
#include "Paint.hpp"
#include "Rng.hpp"

namespace tessaro::assetgen {

// Soft clouds inside `band`: density from fractal noise above `threshold`, lit from above.
void AddClouds(Image& img, Bounds band, std::uint32_t seed, vec3 lit, vec3 shade, float threshold, vec2 scale,
               float opacity = 0.9f);

// A conifer standing on `base` (its foot), `height` pixels tall; lit from the right.
void DrawPine(Image& img, vec2 base, float height, vec3 colour, Rng& rng);

// A round leafy tree: a trunk and a crown of overlapping clumps; `dots` adds fruit or blossom
// of that colour when its alpha part (the w) is above zero.
void DrawLeafyTree(Image& img, vec2 base, float size, vec3 leaves, Rng& rng, vec4 dots = vec4(0.0f));

// A small house on `base` (middle of its foot) with a pitched roof, windows and a door.
void DrawHouse(Image& img, vec2 base, vec2 size, vec3 wall, vec3 roof, Rng& rng, bool lit);

// A flower seen from above: `petals` round petals around a centre.
void DrawFlower(Image& img, vec2 c, float radius, vec3 petal, vec3 centre, int petals, float angle);

// A bird as a shallow "v" of two strokes.
void DrawBird(Image& img, vec2 c, float span, vec3 colour);

// Mirrors the rows above `waterLine` into the rows below it between x0 and x1, with rippling
// offsets, darkened toward `tint`.
void ReflectBelow(Image& img, int waterLine, int x0, int x1, std::uint32_t seed, vec3 tint, float tintAmount);

// A bright day sky above row `horizon`: blue above, pale at the horizon, with a slow drift of hue.
void PaintDaySky(Image& img, int horizon, std::uint32_t seed);

// Rolling hills: everything below a wavy line about row `top` gets colour(p).
template <class Colour>
void PaintHill(Image& img, float top, float amplitude, float scale, std::uint32_t seed, Colour&& colour) {
    PaintShape(
        img, {0.0f, top - amplitude, static_cast<float>(img.width), static_cast<float>(img.height)},
        [=](vec2 p) { return top + amplitude * (Fbm1(p.x / scale, seed, 4) - 0.5f) * 2.0f - p.y; }, colour);
}

// A butterfly seen from above, heading along `angle` radians.
void DrawButterfly(Image& img, vec2 c, float size, vec3 colour, float angle);

// Fine grain and a gentle mottling of brightness over the whole picture, so that no area is flat.
void AddGrain(Image& img, std::uint32_t seed, float fine, float mottle);

}  // namespace tessaro::assetgen
