/*
 * Paints reusable scenery straight into the caller's image, over whatever is already there, so the
 * order of calls is the order of layers. Pines, leafy trees and houses draw from the caller's Rng
 * and so move its stream on for later shapes, while clouds, sky, reflections and grain depend on a
 * seed alone. Rows grow downward, so "up" is a subtraction throughout. ReflectBelow copies
 * finished rows, so whatever should be mirrored has to be painted before it, and AddGrain reworks
 * the whole picture, so it belongs last.
 */
#include "Scenery.hpp"

#include <array>
#include <cmath>

#include "Color.hpp"
#include "Noise.hpp"

namespace tessaro::assetgen {

// The loops are clipped to the image, but the vertical fade uses the unclipped band, so a band may
// start above the picture. For a band from -60 to 260 the middle is row 100, and row 0 still has
// an edge factor of 1 - (100/160)² = 0.61.
void AddClouds(Image& img, Bounds band, std::uint32_t seed, vec3 lit, vec3 shade, float threshold, vec2 scale,
               float opacity) {
    const int y0 = std::max(0, static_cast<int>(band.y0)),
              y1 = std::min(img.height, static_cast<int>(band.y1));
    const int x0 = std::max(0, static_cast<int>(band.x0)),
              x1 = std::min(img.width, static_cast<int>(band.x1));
    const float mid = 0.5f * (band.y0 + band.y1), halfBand = 0.5f * (band.y1 - band.y0);
    for (int y = y0; y < y1; ++y) {
        // Clouds thin out toward the top and bottom of their band.
        const float edge = 1.0f - std::pow(std::abs(static_cast<float>(y) - mid) / halfBand, 2.0f);
        for (int x = x0; x < x1; ++x) {
            const float fx = static_cast<float>(x) / scale.x, fy = static_cast<float>(y) / scale.y;
            const float n = Fbm(fx, fy, seed, 5);
            const float density = SmoothStep(threshold, threshold + 0.18f, n * (0.75f + 0.25f * edge)) * edge;
            if (density <= 0.0f) continue;
            // Brighter where the cloud is thick above: a cheap sense of volume.
            const float above = Fbm(fx, fy - 0.35f, seed, 4);
            // Compares the noise here with the noise 0.35 units higher up. Equal values give 0.5,
            // and a lead of 0.1 gives 0.72, so the light falls on parts that stand out from what
            // lies above them.
            const float light = std::clamp(0.5f + 2.2f * (n - above), 0.0f, 1.0f);
            vec3& px = img.at(x, y);
            px = glm::mix(px, glm::mix(shade, lit, light), density * opacity);
        }
    }
}

// Uses three draws plus two for each of the four to six tiers, so the stream moves by a varying
// amount. Tiers go from the bottom up, each overlapping the one below; the last one peaks at about
// 0.97 of the height with four tiers and 1.03 with six.
void DrawPine(Image& img, vec2 base, float height, vec3 colour, Rng& rng) {
    const float width = height * rng.Range(0.32f, 0.42f);
    const vec3 trunk = Rgb(0x4A3222) * rng.Range(0.8f, 1.1f);
    FillBox(img, base - vec2(0.0f, height * 0.08f), vec2(std::max(1.0f, width * 0.06f), height * 0.09f),
            trunk);
    const int tiers = 4 + rng.Below(3);
    for (int t = 0; t < tiers; ++t) {
        const float f = static_cast<float>(t) / static_cast<float>(tiers);
        const float bottom = base.y - height * (0.12f + 0.78f * f);
        const float top = bottom - height * (0.34f - 0.1f * f);
        const float half = 0.5f * width * (1.0f - 0.75f * f) * rng.Range(0.9f, 1.1f);
        const vec3 c = colour * (0.82f + 0.3f * f) * rng.Range(0.92f, 1.06f);
        const std::array<vec2, 5> tier = {
            vec2(base.x - half, bottom), vec2(base.x - half * 0.35f, bottom - 2.0f),
            vec2(base.x, std::min(top, bottom - 2.0f)), vec2(base.x + half * 0.4f, bottom - 1.5f),
            vec2(base.x + half, bottom)};
        FillPolygon(img, tier, c);
        // The sunlit right half.
        const std::array<vec2, 3> lit = {vec2(base.x + half * 0.1f, bottom - 1.0f), vec2(base.x, top + 1.0f),
                                         vec2(base.x + half * 0.85f, bottom - 0.5f)};
        FillPolygon(img, lit, c * 1.35f + vec3(0.02f, 0.03f, 0.0f), 0.55f);
    }
    const std::array<vec2, 3> tip = {vec2(base.x - width * 0.08f, base.y - height * 0.9f),
                                     vec2(base.x, base.y - height),
                                     vec2(base.x + width * 0.08f, base.y - height * 0.9f)};
    FillPolygon(img, tip, colour * 1.1f);
}

// The size is not the height: the crown's middle sits 0.95 sizes above the base and its clumps can
// reach about 1.6 sizes. Asking for dots costs extra draws, which shifts whatever the same Rng
// paints next.
void DrawLeafyTree(Image& img, vec2 base, float size, vec3 leaves, Rng& rng, vec4 dots) {
    const vec3 bark = Rgb(0x5B3B26) * rng.Range(0.85f, 1.1f);
    const vec2 crown = base - vec2(0.0f, size * 0.95f);
    Stroke(img, base, crown + vec2(0.0f, size * 0.2f), size * 0.07f, bark);
    Stroke(img, base - vec2(0.0f, size * 0.5f), crown + vec2(-size * 0.3f, size * 0.1f), size * 0.035f, bark);
    Stroke(img, base - vec2(0.0f, size * 0.55f), crown + vec2(size * 0.3f, size * 0.05f), size * 0.035f,
           bark);
    const int clumps = 9 + rng.Below(5);
    for (int i = 0; i < clumps; ++i) {
        const float a = rng.Range(0.0f, 6.2832f), d = rng.Range(0.0f, 0.42f) * size;
        const vec2 c = crown + vec2(std::cos(a) * d * 1.15f, std::sin(a) * d * 0.8f);
        const float r = size * rng.Range(0.22f, 0.34f);
        // Higher clumps are lighter: 0.925 at the crown's middle, about 1.07 at the top and 0.78
        // at the bottom.
        const float shade = 0.75f + 0.35f * (crown.y - c.y + size * 0.4f) / (size * 0.8f);
        FillCircle(img, c, r, leaves * shade * rng.Range(0.9f, 1.08f));
        FillCircle(img, c + vec2(r * 0.25f, -r * 0.3f), r * 0.55f, leaves * (shade + 0.3f), 0.45f);
    }
    if (dots.w > 0.0f) {
        const int n = 10 + rng.Below(10);
        for (int i = 0; i < n; ++i) {
            // The square root spreads the dots evenly by area: a draw of 0.25 lands at half the
            // radius, so a quarter of them fall in the inner quarter of the disc.
            const float a = rng.Range(0.0f, 6.2832f), d = std::sqrt(rng.Unit()) * size * 0.55f;
            const vec2 c = crown + vec2(std::cos(a) * d * 1.1f, std::sin(a) * d * 0.8f);
            const float r = std::max(1.5f, size * 0.045f);
            FillCircle(img, c, r, vec3(dots) * rng.Range(0.85f, 1.1f));
            FillCircle(img, c - vec2(r * 0.3f), r * 0.4f, glm::min(vec3(dots) * 1.5f, vec3(1.0f)), 0.7f);
        }
    }
}

// Takes one draw for the roof, one for each window and one for the door. A width above 40 gives
// two windows with the door between them; exactly 40 gives one window on the left and the door on
// the right.
void DrawHouse(Image& img, vec2 base, vec2 size, vec3 wall, vec3 roof, Rng& rng, bool lit) {
    const float hw = size.x * 0.5f;
    const vec2 wallCentre(base.x, base.y - size.y * 0.5f);
    FillBox(img, wallCentre, vec2(hw, size.y * 0.5f), wall);
    // The shaded left side of the wall.
    FillBox(img, wallCentre - vec2(hw * 0.5f, 0.0f), vec2(hw * 0.5f, size.y * 0.5f), wall * 0.8f, 0.0f, 0.5f);
    const float roofTop = base.y - size.y - size.x * rng.Range(0.35f, 0.55f);
    const std::array<vec2, 3> roofShape = {vec2(base.x - hw * 1.15f, base.y - size.y + 1.0f),
                                           vec2(base.x, roofTop),
                                           vec2(base.x + hw * 1.15f, base.y - size.y + 1.0f)};
    FillPolygon(img, roofShape, roof);
    const std::array<vec2, 3> roofLit = {vec2(base.x, roofTop + 1.0f),
                                         vec2(base.x + hw * 1.1f, base.y - size.y),
                                         vec2(base.x + hw * 0.2f, base.y - size.y)};
    FillPolygon(img, roofLit, glm::min(roof * 1.3f, vec3(1.0f)), 0.6f);
    // Chimney.
    FillBox(img, vec2(base.x + hw * 0.5f, roofTop + (base.y - size.y - roofTop) * 0.45f),
            vec2(size.x * 0.06f, size.x * 0.12f), roof * 0.7f);
    const vec3 glass = lit ? Rgb(0xFFD46B) : Rgb(0x8FB8D8);
    const int windows = size.x > 40.0f ? 2 : 1;
    for (int i = 0; i < windows; ++i) {
        const float wx =
            windows == 1 ? base.x - hw * 0.45f : base.x - hw * 0.55f + static_cast<float>(i) * hw * 1.1f;
        const vec2 c(wx, base.y - size.y * 0.62f);
        const vec2 h(size.x * 0.1f, size.y * 0.13f);
        FillBox(img, c, h + vec2(1.0f), wall * 0.55f);
        FillBox(img, c, h, glass * rng.Range(0.85f, 1.05f));
        if (h.x > 3.0f) {
            FillBox(img, c, vec2(0.6f, h.y), wall * 0.55f);
            FillBox(img, c, vec2(h.x, 0.6f), wall * 0.55f);
        }
    }
    const vec2 door(base.x + (windows == 1 ? hw * 0.35f : 0.0f), base.y - size.y * 0.2f);
    FillBox(img, door, vec2(size.x * 0.09f, size.y * 0.2f), Rgb(0x6B3F2A) * rng.Range(0.8f, 1.2f));
}

// Petal centres lie at radius minus petal radius, so the flower ends exactly at the radius: 10
// gives petals of 4.2 centred 5.8 out. With no petals the loop is skipped and just the centre is
// painted.
void DrawFlower(Image& img, vec2 c, float radius, vec3 petal, vec3 centre, int petals, float angle) {
    const float pr = radius * 0.42f;
    for (int i = 0; i < petals; ++i) {
        const float a = angle + 6.2832f * static_cast<float>(i) / static_cast<float>(petals);
        const vec2 pc = c + vec2(std::cos(a), std::sin(a)) * (radius - pr);
        FillCircle(img, pc, pr, petal * (0.9f + 0.2f * static_cast<float>(i % 2)));
    }
    FillCircle(img, c, radius * 0.32f, centre);
    FillCircle(img, c - vec2(radius * 0.08f), radius * 0.14f, glm::min(centre * 1.4f, vec3(1.0f)), 0.7f);
}

void DrawBird(Image& img, vec2 c, float span, vec3 colour) {
    const float w = std::max(0.7f, span * 0.06f);
    Stroke(img, c + vec2(-span * 0.5f, -span * 0.18f), c, w, colour);
    Stroke(img, c, c + vec2(span * 0.5f, -span * 0.2f), w, colour);
}

// Row y takes its colour from row 2 * waterLine - y - 1, so with the line at 700, row 700 mirrors
// 699 and row 1199 mirrors 200. It stops once the source would pass the top, leaving lower rows as
// they were.
void ReflectBelow(Image& img, int waterLine, int x0, int x1, std::uint32_t seed, vec3 tint,
                  float tintAmount) {
    x0 = std::max(0, x0);
    x1 = std::min(img.width, x1);
    for (int y = waterLine; y < img.height; ++y) {
        const float depth = static_cast<float>(y - waterLine);
        const int mirrored = 2 * waterLine - y - 1;
        if (mirrored < 0) break;
        for (int x = x0; x < x1; ++x) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            // Ripples grow with distance from the shore.
            const float wave =
                std::sin(fy * 0.55f + 3.0f * Fbm(fx / 90.0f, fy / 14.0f, seed, 3)) * (1.0f + depth * 0.03f);
            const int sx = x + static_cast<int>(std::lround(wave * 2.0f));
            const int sy = mirrored + static_cast<int>(std::lround(wave * 0.8f));
            // The image is its own source, so the row is held above the water line; otherwise a
            // ripple could read rows this loop has already overwritten. The sideways shift can
            // leave the picture, hence Clamped.
            const vec3 src = img.Clamped(sx, std::min(sy, waterLine - 1));
            const float streak = Fbm(fx / 220.0f, fy / 5.0f, seed + 7u, 3);
            vec3 c = glm::mix(src * 0.88f, tint, tintAmount + 0.12f * (streak - 0.5f));
            c += vec3(0.06f) * SmoothStep(0.62f, 0.8f, streak);
            img.at(x, y) = c;
        }
    }
}

// The horizon must be above zero, since it divides the row. Noise of 0.7 moves a pixel 0.04 along
// the gradient, which bends the colour bands.
void PaintDaySky(Image& img, int horizon, std::uint32_t seed) {
    ShadeAll(img, [&](int x, int y, vec3 c) {
        if (y > horizon) return c;
        const float t = static_cast<float>(y) / static_cast<float>(horizon);
        const float drift = Fbm(static_cast<float>(x) / 600.0f, static_cast<float>(y) / 400.0f, seed, 3);
        return Gradient({{0.0f, Rgb(0x2F6FD0)}, {0.55f, Rgb(0x6FA8E8)}, {1.0f, Rgb(0xCFE6F7)}},
                        t + 0.2f * (drift - 0.5f));
    });
}

// Both wing pairs are placed along the heading and its perpendicular, so one angle turns the whole
// insect. The body goes last to cover the wing roots.
void DrawButterfly(Image& img, vec2 c, float size, vec3 colour, float angle) {
    const vec2 dir(std::cos(angle), std::sin(angle));
    const vec2 side(-dir.y, dir.x);
    for (float s : {-1.0f, 1.0f}) {
        FillEllipse(img, c + side * (s * size * 0.55f) - dir * (size * 0.15f), vec2(size * 0.5f), colour);
        FillEllipse(img, c + side * (s * size * 0.4f) + dir * (size * 0.45f), vec2(size * 0.32f),
                    colour * 0.8f);
        FillCircle(img, c + side * (s * size * 0.55f) - dir * (size * 0.15f), size * 0.15f, vec3(1.0f), 0.8f);
    }
    Stroke(img, c - dir * size * 0.5f, c + dir * size * 0.7f, std::max(0.8f, size * 0.1f), Rgb(0x2B1D14));
}

// Broad mottling scales the colour, which would leave black untouched, so the finer mottling and
// the grain are added instead. A fine value of 0.03 moves a pixel by at most 0.015.
void AddGrain(Image& img, std::uint32_t seed, float fine, float mottle) {
    ShadeAll(img, [&](int x, int y, vec3 c) {
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        // A painterly unevenness a few pieces' width across, light and dark alike, then grain.
        const float broad = Fbm(fx / 38.0f, fy / 30.0f, seed + 3u, 3) - 0.5f;
        const float near = Fbm(fx / 17.0f, fy / 14.0f, seed + 5u, 2) - 0.5f;
        const float g = (HashUnit(x, y, seed) - 0.5f) * fine;
        return c * (1.0f + 2.0f * mottle * broad) + vec3(0.5f * mottle * near + g);
    });
}

}  // namespace tessaro::assetgen
