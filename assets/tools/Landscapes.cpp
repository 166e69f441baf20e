// Landscapes: mountains over a lake, a flower meadow, a cottage garden, balloons over fields.

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "Color.hpp"
#include "Noise.hpp"
#include "Paint.hpp"
#include "Pictures.hpp"
#include "Rng.hpp"
#include "Scenery.hpp"

namespace tessaro::assetgen {

namespace {

constexpr int W = kPictureWidth;
constexpr int H = kPictureHeight;

float Fx(int x) {
    return static_cast<float>(x);
}

// A mountain ridge: sharp peaks from folded noise, between `top` and `bottom` rows.
float RidgeHeight(float x, std::uint32_t seed, float top, float bottom, float scale) {
    // Two noise curves over the same x: a smooth one for the broad shape and a folded one for the
    // crests, with separate seeds so their features do not line up.
    const float n = Fbm1(x / scale, seed, 5);
    // Folding maps 0.5 to 1 and both 0 and 1 to 0. The crease at 0.5 is what makes the peaks sharp
    // instead of rounded.
    const float ridged = 1.0f - std::abs(2.0f * Fbm1(x / (scale * 0.7f), seed + 9u, 5) - 1.0f);
    // tanh steepens the middle and flattens the extremes, and keeps h between 0 and 1 whatever the
    // noise does. With both inputs at 0.5, h is 0.5; with both at 1 it is about 0.99.
    const float h = 0.5f + 0.5f * std::tanh((0.5f * n + 0.5f * ridged - 0.5f) * 4.5f);
    // Rows count downward, so a high h gives a small row. For top 300 and bottom 600, h = 0.5 puts
    // the ridge at row 450.
    return bottom - (bottom - top) * h;
}

// Settings for one mountain range. top and bottom are rows, so top is the smaller number; scale is
// the width of the noise features in pixels. Rock colour runs from base in shade to lit in sun,
// then fades toward haze. snowLine is also a row, and 0 turns snow off.
struct Range {
    std::uint32_t seed;
    float top, bottom, scale;
    vec3 base, lit, haze;
    float hazeAmount, snowLine;
};

// Paints mountain ranges from far to near down to `floor`, each with rock facets lit from the
// right, gullies and, above its snow line, snow. Rows hidden behind a nearer range are skipped.
void PaintRanges(Image& img, std::span<const Range> ranges, int floor) {
    const size_t n = ranges.size();
    // The ridge lines are worked out for the whole set before painting, because a far range needs
    // to know where nearer ones hide it. The extra column W gives the last pixel a right-hand
    // neighbour for its slope.
    std::vector<std::vector<float>> ridges(n, std::vector<float>(static_cast<size_t>(W + 1)));
    for (size_t r = 0; r < n; ++r) {
        for (int x = 0; x <= W; ++x) {
            ridges[r][static_cast<size_t>(x)] =
                RidgeHeight(Fx(x), ranges[r].seed, ranges[r].top, ranges[r].bottom, ranges[r].scale);
        }
    }
    for (size_t r = 0; r < n; ++r) {
        const Range& range = ranges[r];
        for (int x = 0; x < W; ++x) {
            const size_t ix = static_cast<size_t>(x);
            const float h = ridges[r][ix];
            float hidden = static_cast<float>(floor);
            // The highest nearer ridge in this column ends the visible part. The 2 extra pixels
            // continue under that ridge's soft edge, so no sky shows through it. For the nearest
            // range the loop does nothing and the limit stays at floor.
            for (size_t k = r + 1; k < n; ++k) hidden = std::min(hidden, ridges[k][ix] + 2.0f);
            // A positive slope means the ridge drops to the right, so the face looks toward the
            // light. Column 0 has no left neighbour and uses itself instead.
            const float slope = ridges[r][ix + 1] - ridges[r][ix > 0 ? ix - 1 : 0];
            // Rounding down includes the row the ridge cuts through, which gets partial cover. If
            // the range is hidden here, yStart is not below yEnd and the column is skipped.
            const int yStart = std::max(0, static_cast<int>(std::floor(h)));
            const int yEnd = std::min(floor, static_cast<int>(std::ceil(hidden)));
            for (int y = yStart; y < yEnd; ++y) {
                const float fy = static_cast<float>(y);
                // Share of the pixel below the ridge: with h = 450.3, row 450 gets 0.7 and row 451
                // gets 1.
                const float cover = std::clamp(fy + 1.0f - h, 0.0f, 1.0f);
                const float below = fy - h;
                const float fx = Fx(x);
                // Facets: the horizontal change of a ridged noise field, stretched downhill.
                const float a =
                    1.0f - std::abs(2.0f * Fbm((fx - 3.0f) / 70.0f, fy / 120.0f, range.seed + 5u, 4) - 1.0f);
                // a and b sample one field 3 pixels to the left and right, so b - a acts as its
                // sideways slope. Dividing y by 120 but x by 70 stretches the gullies downhill.
                const float b =
                    1.0f - std::abs(2.0f * Fbm((fx + 3.0f) / 70.0f, fy / 120.0f, range.seed + 5u, 4) - 1.0f);
                const float rock = ValueNoise(fx / 6.0f, fy / 6.0f, range.seed + 3u);
                // Light on the rock, around 0.5 when neutral. The ridge's own slope matters most
                // at the crest and fades by a factor e every 50 pixels, leaving the small facets
                // to shape the lower face.
                const float facing = std::clamp(
                    0.5f + 0.45f * slope * std::exp(-below / 50.0f) + 9.0f * (b - a) + 0.2f * (rock - 0.5f),
                    0.0f, 1.0f);
                vec3 c = glm::mix(range.base, range.lit, facing) * (0.9f + 0.2f * rock);
                if (range.snowLine > 0.0f) {
                    // The first SmoothStep has its edges reversed, so it falls as the row grows.
                    // With snowLine 470 and a = 0.5 it is 1 at row 440, a half at 455 and 0 at
                    // 470. The second factor strips snow from shaded faces.
                    const float snow =
                        SmoothStep(range.snowLine + 40.0f * (a - 0.5f), range.snowLine - 30.0f, fy) *
                        SmoothStep(0.25f, 0.5f, facing + 0.25f * (b - 0.5f));
                    // The snow is shaded by the same facing value, bluish in shadow and warm in
                    // light, so the relief stays visible under it.
                    c = glm::mix(c, glm::mix(Rgb(0xA9B3DC), Rgb(0xFFF1E8), facing), snow);
                }
                // Runs from about 0 at the ridge to 1 at floor. The max avoids a division by zero
                // where the ridge touches floor.
                const float depthBelow = below / std::max(1.0f, static_cast<float>(floor) - h);
                // Haze thickens downhill by up to 0.3 on top of the range's own amount, which sets
                // its foot off from the next range in front.
                c = glm::mix(c, range.haze, std::clamp(range.hazeAmount + 0.3f * depthBelow, 0.0f, 1.0f));
                vec3& px = img.at(x, y);
                px = glm::mix(px, c, cover);
            }
        }
    }
}

}  // namespace

// Order matters around the lake: what stands on the far shore is painted before the reflection,
// and what floats on or rises from the near water after it. All random choices share one
// generator, so an added draw shifts everything that follows.
Image PaintMountains() {
    Image img(W, H);
    Rng rng(101);
    const int waterLine = 780;
    // Dawn sky: deep blue above, rose and gold at the horizon, drifting in hue from left to right.
    ShadeAll(img, [&](int x, int y, vec3) {
        // Below the water line t exceeds 1 and Gradient holds its last colour, so the lake area
        // starts as plain horizon gold until the reflection replaces it.
        const float t = static_cast<float>(y) / static_cast<float>(waterLine);
        const float drift = Fbm(Fx(x) / 500.0f, static_cast<float>(y) / 300.0f, 11u, 3);
        const vec3 sky = Gradient({{0.0f, Rgb(0x1B2A6B)},
                                   {0.3f, Rgb(0x3F4FA0)},
                                   {0.55f, Rgb(0x9C6BB0)},
                                   {0.75f, Rgb(0xF08A7E)},
                                   {0.92f, Rgb(0xFFC97A)}},
                                  t + 0.12f * (drift - 0.5f));
        return sky * (0.95f + 0.1f * drift);
    });
    // A few late stars in the dark top.
    for (int i = 0; i < 140; ++i) {
        const vec2 c = rng.InBox(0.0f, 0.0f, Fx(W), 260.0f);
        const float r = rng.Range(0.6f, 1.6f);
        const float strength = rng.Range(0.3f, 0.9f);
        // Stars fade toward the horizon: full strength at row 0, about 0.13 of it at row 260.
        FillCircle(img, c, r, vec3(1.0f, 0.95f, 0.85f), strength * (1.0f - c.y / 300.0f));
    }
    // The sun's column is used again below to line up the glitter on the water.
    const vec2 sun(1130.0f, 430.0f);
    Glow(img, sun, 520.0f, Rgb(0xFFB070), 0.55f);
    FillCircle(img, sun, 62.0f, Rgb(0xFFF3C4));
    FillCircle(img, sun, 52.0f, Rgb(0xFFFBE8), 0.8f, 6.0f);
    AddClouds(img, {0.0f, -40.0f, Fx(W), 330.0f}, 21u, Rgb(0xFFD1B8), Rgb(0x6F4E8E), 0.43f,
              vec2(260.0f, 70.0f));
    AddClouds(img, {0.0f, -40.0f, Fx(W), 300.0f}, 29u, Rgb(0xC9A8D8), Rgb(0x3A3A7A), 0.45f,
              vec2(420.0f, 22.0f), 0.6f);
    AddClouds(img, {0.0f, 300.0f, Fx(W), 470.0f}, 22u, Rgb(0xFFE0A8), Rgb(0xC26A7A), 0.56f,
              vec2(180.0f, 40.0f));

    // Listed from far to near, as PaintRanges expects: later entries hide earlier ones. Tops move
    // down from row 300 to 650 while haze drops from 0.3 to 0.05. The two nearest have no snow.
    const std::array<Range, 4> ranges = {
        Range{31u, 300.0f, 600.0f, 380.0f, Rgb(0x5A5E9A), Rgb(0xF0B3BD), Rgb(0xB28DB8), 0.3f, 470.0f},
        Range{32u, 420.0f, 660.0f, 260.0f, Rgb(0x3D4A7E), Rgb(0xD5959B), Rgb(0x8A77A8), 0.2f, 500.0f},
        Range{33u, 540.0f, 720.0f, 200.0f, Rgb(0x2E4A55), Rgb(0x9AA56E), Rgb(0x6C6F8C), 0.12f, 0.0f},
        Range{34u, 650.0f, 765.0f, 150.0f, Rgb(0x1F3A2A), Rgb(0x74944A), Rgb(0x4E5E60), 0.05f, 0.0f},
    };
    PaintRanges(img, ranges, waterLine);

    // A dark band of forest along the far shore, with a village.
    for (int i = 0; i < 420; ++i) {
        // The draws sit in separate statements, which fixes their order. Written as arguments of
        // the DrawPine call, they could be evaluated in any order and give another forest on
        // another compiler.
        const float x = rng.Range(-10.0f, Fx(W) + 10.0f);
        const float h = rng.Range(18.0f, 46.0f);
        const float foot = Fx(waterLine) + rng.Range(-2.0f, 3.0f);
        const float hue = rng.Range(0.27f, 0.4f);
        const float value = rng.Range(0.28f, 0.42f);
        DrawPine(img, vec2(x, foot), h, Hsv(hue, 0.55f, value), rng);
    }
    const std::array<int, 6> roofs = {0xB8432F, 0x8E3B2B, 0x3F5F8C, 0xC06A2E, 0x6B4A8C, 0xA83A4A};
    for (int i = 0; i < 9; ++i) {
        // Houses stand 34 pixels apart with up to 8 of jitter, so neighbouring centres are between
        // 18 and 50 pixels apart.
        const float x = 330.0f + static_cast<float>(i) * 34.0f + rng.Range(-8.0f, 8.0f);
        // Braces matter here: a braced list is evaluated left to right, while parentheses would
        // leave the order of the two draws open.
        const vec2 size{rng.Range(20.0f, 30.0f), rng.Range(14.0f, 20.0f)};
        const vec3 wall{rng.Range(0.05f, 0.15f), rng.Range(0.15f, 0.4f),
                        rng.Range(0.75f, 0.95f)};  // as hue, saturation, value
        // The 6 has to match the length of roofs, since the result is used directly as an index.
        const vec3 roof = Rgb(roofs[static_cast<size_t>(rng.Below(6))]);
        const bool lit = rng.Chance(0.5f);
        DrawHouse(img, vec2(x, Fx(waterLine) + 1.0f), size, Hsv(wall.x, wall.y, wall.z), roof, rng, lit);
    }

    // Must come after the sky, ranges, forest and village, which it mirrors, and before the
    // glitter, canoe and banks, which would otherwise appear in the reflection.
    ReflectBelow(img, waterLine, 0, W, 41u, Rgb(0x2C3F66), 0.35f);
    // Glitter under the sun.
    for (int i = 0; i < 900; ++i) {
        const float y = rng.Range(Fx(waterLine) + 4.0f, Fx(H));
        // The glitter's half width grows from about 32 pixels near the far shore to about 219 at
        // row 1200.
        const float spread = 30.0f + (y - Fx(waterLine)) * 0.45f;
        const float offset = rng.Range(-spread, spread);
        // Multiplying the offset by a second random number crowds the strokes toward the sun's
        // column and thins them out at the edges.
        const float x = sun.x + offset * rng.Unit();
        const float len = rng.Range(4.0f, 18.0f) * (0.5f + (y - Fx(waterLine)) / 400.0f);
        const float strength = rng.Range(0.25f, 0.7f);
        Stroke(img, vec2(x - len, y), vec2(x + len, y), 0.9f, Rgb(0xFFE6B0), strength);
    }
    // Ripple lines all over the lake.
    for (int i = 0; i < 1400; ++i) {
        const float y = rng.Range(Fx(waterLine) + 2.0f, Fx(H));
        const float x = rng.Range(0.0f, Fx(W));
        // Ripples lengthen toward the viewer: the factor goes from about 0.4 at the shore to 1.8
        // at row 1200.
        const float len = rng.Range(3.0f, 14.0f) * (0.4f + (y - Fx(waterLine)) / 300.0f);
        Stroke(img, vec2(x - len, y), vec2(x + len, y), 0.8f,
               rng.Chance(0.5f) ? Rgb(0xC8B8E0) : Rgb(0x1C2848), 0.35f);
    }
    // A red canoe with its paddler.
    {
        // Anchor for the canoe, paddler, paddle and rings; moving it moves them together.
        const vec2 c(760.0f, 930.0f);
        const std::array<vec2, 6> hull = {c + vec2(-70.0f, -6.0f), c + vec2(70.0f, -6.0f),
                                          c + vec2(58.0f, 4.0f),   c + vec2(30.0f, 9.0f),
                                          c + vec2(-30.0f, 9.0f),  c + vec2(-58.0f, 4.0f)};
        FillPolygon(img, hull, Rgb(0xC23B22));
        Stroke(img, c + vec2(-66.0f, -6.0f), c + vec2(66.0f, -6.0f), 1.5f, Rgb(0xF2C14E));
        FillCircle(img, c + vec2(8.0f, -30.0f), 7.0f, Rgb(0xE9B48A));
        FillBox(img, c + vec2(8.0f, -15.0f), vec2(8.0f, 10.0f), Rgb(0x2F6DB5));
        Stroke(img, c + vec2(-20.0f, -30.0f), c + vec2(40.0f, 10.0f), 1.6f, Rgb(0x7A4B2A));
        for (int k = 0; k < 5; ++k) {
            const float r = 80.0f + static_cast<float>(k) * 22.0f;
            // Taking the absolute distance and subtracting 0.7 turns the filled ellipse into a
            // line about 1.4 pixels wide. The rings weaken outward from 0.35 to 0.15.
            PaintSolid(
                img, {c.x - r, c.y, c.x + r, c.y + 30.0f},
                [=](vec2 p) {
                    return std::abs(sdf::Ellipse(p, c + vec2(0.0f, 8.0f), vec2(r, r * 0.12f))) - 0.7f;
                },
                Rgb(0xE8D0E8), 0.35f - 0.05f * static_cast<float>(k));
        }
    }
    // Foreground shores: grassy banks with rocks, pines, a cabin and wild flowers.
    struct Bank {
        // xa and xb are the columns where the bank ends and top is the highest row its edge is
        // built from. Noise and the end curve add to top, which moves the edge down.
        float xa, xb, top;
        std::uint32_t seed;
        // The bank's upper edge at x; it dips under the water toward both of its ends.
        float Edge(float x) const {
            // Position along the bank, 0 at xa and 1 at xb; Edge is meant for columns between
            // them.
            const float u = (x - xa) / (xb - xa);
            // The sixth power keeps the middle nearly level and drops the ends steeply: at u = 0.7
            // it adds about 4 pixels, at 0.9 about 236, at either end 900.
            return top + 60.0f * Fbm1(x / 120.0f, seed, 4) +
                   900.0f * std::pow(std::abs(2.0f * u - 1.0f), 6.0f);
        }
    };
    // Both banks reach far outside the picture, so each shows one tapering end and the lake stays
    // open between them, around columns 620 to 1080.
    const std::array<Bank, 2> banks = {Bank{-700.0f, 620.0f, 1010.0f, 51u},
                                       Bank{1080.0f, 2300.0f, 1040.0f, 52u}};
    for (const Bank& bank : banks) {
        PaintShape(
            img, {std::max(0.0f, bank.xa), bank.top - 60.0f, std::min(Fx(W), bank.xb), Fx(H)},
            [&](vec2 p) { return bank.Edge(p.x) - p.y; },
            [&](vec2 p) {
                const float n = Fbm(p.x / 30.0f, p.y / 18.0f, bank.seed + 1u, 5);
                // Fine noise gives the patches of colour, and a hash per pixel adds a speckle like
                // blades of grass.
                return glm::mix(Rgb(0x2E5A22), Rgb(0x8DB347), n) *
                       (0.85f + 0.3f * HashUnit(int(p.x), int(p.y), bank.seed));
            });
    }
    // A point on a bank at least `inset` pixels below its edge, or none.
    auto onBank = [&](vec2 p, float inset) {
        // Checks the span before calling Edge, and accepts a point if either bank holds it. The
        // rocks, pines and flowers below are drawn at random and dropped if this fails, so the
        // loop counts are upper limits.
        for (const Bank& bank : banks) {
            if (p.x > bank.xa && p.x < bank.xb && p.y > bank.Edge(p.x) + inset) return true;
        }
        return false;
    };
    for (int i = 0; i < 26; ++i) {
        const float x = rng.Chance(0.5f) ? rng.Range(0.0f, 520.0f) : rng.Range(1160.0f, 1600.0f);
        const vec2 c(x, rng.Range(1090.0f, 1190.0f));
        const vec2 r{rng.Range(10.0f, 28.0f), rng.Range(7.0f, 16.0f)};
        if (!onBank(c, 6.0f)) continue;
        FillEllipse(img, c, r, Hsv(0.07f, 0.1f, rng.Range(0.4f, 0.65f)));
        // A paler, smaller ellipse shifted up and left gives the rock a lit top.
        FillEllipse(img, c - vec2(r.x * 0.2f, r.y * 0.35f), r * 0.55f, Hsv(0.08f, 0.08f, 0.8f), 0.5f);
    }
    for (int i = 0; i < 20; ++i) {
        // The first ten pines alternate between two strips on the left bank, leaving columns 190
        // to 420 free for the cabin at column 300. The other ten go on the right bank.
        const float x = i < 10 ? (i % 2 ? rng.Range(-20.0f, 190.0f) : rng.Range(420.0f, 540.0f))
                               : rng.Range(1180.0f, 1620.0f);
        const float base = i < 10 ? 1060.0f + rng.Range(0.0f, 120.0f) : 1090.0f + rng.Range(0.0f, 100.0f);
        if (!onBank(vec2(x, base), 8.0f)) continue;
        const float height = rng.Range(170.0f, 330.0f);
        const float hue = rng.Range(0.28f, 0.38f);
        const float value = rng.Range(0.3f, 0.45f);
        DrawPine(img, vec2(x, base), height, Hsv(hue, 0.6f, value), rng);
    }
    // Drawn after the pines so none of them covers the cabin, and before the flowers so those can
    // stand in front of it.
    DrawHouse(img, vec2(300.0f, 1090.0f), vec2(150.0f, 90.0f), Rgb(0xA0522D), Rgb(0x3E2A22), rng, true);
    const std::array<int, 5> wild = {0xF4D35E, 0xEE6C9B, 0xFFFFFF, 0x9B7BEA, 0xFF8C42};
    for (int i = 0; i < 900; ++i) {
        const bool left = rng.Chance(0.55f);
        const float x = left ? rng.Range(0.0f, 540.0f) : rng.Range(1150.0f, 1600.0f);
        const vec2 c(x, rng.Range(1095.0f, 1200.0f));
        if (!onBank(c, 4.0f)) continue;
        const float r = rng.Range(2.5f, 5.5f);
        const vec3 petal = Rgb(wild[static_cast<size_t>(rng.Below(5))]);
        // The last argument turns the flower by up to about a full circle, so the five petals do
        // not all point the same way.
        DrawFlower(img, c, r, petal, Rgb(0xF5A623), 5, rng.Range(0.0f, 6.3f));
    }
    for (int i = 0; i < 12; ++i) {
        const vec2 c = rng.InBox(200.0f, 150.0f, 1000.0f, 400.0f);
        DrawBird(img, c, rng.Range(10.0f, 22.0f), Rgb(0x2A2238));
    }
    AddGrain(img, 61u, 0.035f, 0.08f);
    return img;
}

// Works from the sky forward to the grass, then scatters flowers, butterflies and birds. The hills
// must precede the windmill and farm that stand on them.
Image PaintMeadow() {
    Image img(W, H);
    Rng rng(202);
    PaintDaySky(img, 560, 12u);
    // A faint rainbow behind the clouds.
    {
        // The centre lies below the horizon, so what shows is an arc. The band runs from radius
        // 720 to 800 and its crown reaches row 180. Hue goes from 0 to 0.8 across it, stopping
        // short of 1, where it would wrap to the first colour.
        const vec2 c(380.0f, 980.0f);
        PaintShape(
            img, {0.0f, 0.0f, 1200.0f, 560.0f},
            [=](vec2 p) { return std::abs(glm::length(p - c) - 760.0f) - 40.0f; },
            [=](vec2 p) { return Hsv((glm::length(p - c) - 720.0f) / 80.0f * 0.8f, 0.7f, 1.0f); }, 0.3f,
            8.0f);
    }
    AddClouds(img, {0.0f, -160.0f, Fx(W), 260.0f}, 30u, Rgb(0xF4F8FF), Rgb(0x9FB4D8), 0.42f,
              vec2(380.0f, 24.0f), 0.7f);
    AddClouds(img, {0.0f, -40.0f, Fx(W), 470.0f}, 23u, Rgb(0xFFFFFF), Rgb(0x8DA2C4), 0.38f,
              vec2(200.0f, 110.0f), 0.95f);
    AddClouds(img, {0.0f, 330.0f, Fx(W), 500.0f}, 24u, Rgb(0xF8FBFF), Rgb(0xA9BBD6), 0.5f,
              vec2(120.0f, 40.0f), 0.9f);
    // Far hills in blue-green haze, then nearer ones in fresher colours.
    PaintHill(img, 470.0f, 60.0f, 300.0f, 71u, [](vec2 p) {
        return glm::mix(Rgb(0x7FA7A0), Rgb(0x9FC0B0), Fbm(p.x / 60.0f, p.y / 30.0f, 72u, 4));
    });
    PaintHill(img, 530.0f, 50.0f, 220.0f, 73u, [](vec2 p) {
        const float n = Fbm(p.x / 40.0f, p.y / 20.0f, 74u, 5);
        // Fields in strips across the hill.
        const float strip = std::sin(p.x / 37.0f + p.y / 11.0f + 3.0f * n);
        // The noise inside the sine bends the strips so they do not look ruled. Where the wave
        // exceeds 0.3 the field is yellow, elsewhere green.
        return glm::mix(Rgb(0x6E9A3C), strip > 0.3f ? Rgb(0xD8C15A) : Rgb(0x9CC25B), 0.6f) *
               (0.85f + 0.3f * n);
    });
    // A windmill and a farm on the near hill's crest.
    {
        // The middle of the windmill's foot. Tower, cap, sails and door hang on it; the two houses
        // have their own positions.
        const vec2 base(1210.0f, 560.0f);
        const std::array<vec2, 4> tower = {base + vec2(-30.0f, 0.0f), base + vec2(-16.0f, -150.0f),
                                           base + vec2(16.0f, -150.0f), base + vec2(30.0f, 0.0f)};
        FillPolygon(img, tower, Rgb(0xEDE3D1));
        FillBox(img, base + vec2(9.0f, -75.0f), vec2(9.0f, 75.0f), Rgb(0xC9BBA3), 0.0f, 0.6f);
        const std::array<vec2, 3> cap = {base + vec2(-22.0f, -148.0f), base + vec2(0.0f, -178.0f),
                                         base + vec2(22.0f, -148.0f)};
        FillPolygon(img, cap, Rgb(0xA63D2F));
        const vec2 hub = base + vec2(0.0f, -150.0f);
        for (int k = 0; k < 4; ++k) {
            // The four sails are a quarter turn apart, and the 0.5 radian start tilts the cross.
            const float a = 0.5f + 1.5708f * static_cast<float>(k);
            const vec2 d(std::cos(a), std::sin(a));
            // Perpendicular to the arm. The sail is built out to this one side, so the arm runs
            // along its edge.
            const vec2 n(-d.y, d.x);
            const std::array<vec2, 4> sail = {hub + d * 14.0f, hub + d * 115.0f, hub + d * 115.0f + n * 24.0f,
                                              hub + d * 24.0f + n * 24.0f};
            FillPolygon(img, sail, Rgb(0xF6F0E4));
            // Crossbars at 34, 54, 74 and 94 pixels from the hub, all inside the sail, which ends
            // at 115.
            for (int j = 1; j < 5; ++j) {
                const float f = 14.0f + 20.0f * static_cast<float>(j);
                Stroke(img, hub + d * f, hub + d * f + n * 24.0f, 0.8f, Rgb(0x7A5A3A));
            }
            Stroke(img, hub, hub + d * 118.0f, 2.2f, Rgb(0x6B4A2E));
        }
        // Painted after the sails to hide where the four arms meet.
        FillCircle(img, hub, 6.0f, Rgb(0x4A3020));
        FillBox(img, base + vec2(0.0f, -14.0f), vec2(7.0f, 14.0f), Rgb(0x5B3A28));
        DrawHouse(img, vec2(1370.0f, 566.0f), vec2(90.0f, 55.0f), Rgb(0xE8D8B8), Rgb(0x8E3B2B), rng, false);
        DrawHouse(img, vec2(1470.0f, 570.0f), vec2(70.0f, 45.0f), Rgb(0xC0503A), Rgb(0x5A3A2A), rng, false);
    }
    for (int i = 0; i < 40; ++i) {
        const float x = rng.Range(0.0f, Fx(W));
        const float y = rng.Range(540.0f, 585.0f);
        const float size = rng.Range(18.0f, 40.0f);
        const float hue = rng.Range(0.22f, 0.33f);
        const float value = rng.Range(0.35f, 0.55f);
        DrawLeafyTree(img, vec2(x, y), size, Hsv(hue, 0.6f, value), rng);
    }
    // The meadow: grass with drifts of flowers whose hue wanders across the field.
    PaintHill(img, 610.0f, 25.0f, 400.0f, 75u, [](vec2 p) {
        const float n = Fbm(p.x / 25.0f, p.y / 12.0f, 76u, 5);
        return glm::mix(Rgb(0x3E7A2A), Rgb(0x8CC04A), n);
    });
    const std::array<int, 8> palette = {0xE63946, 0xF4A261, 0xF6E05E, 0xFFFFFF,
                                        0xB388EB, 0xFF7EB9, 0x4EA8DE, 0xFF9F1C};
    for (int i = 0; i < 14000; ++i) {
        // An exponent below 1 shifts the scatter slightly toward the viewer: the middle draw lands
        // near row 945 instead of 900.
        const float y = 600.0f + 600.0f * std::pow(rng.Unit(), 0.8f);
        const float x = rng.Range(-10.0f, Fx(W) + 10.0f);
        const float depth = (y - 600.0f) / 600.0f;  // 0 far, 1 near
        // Squaring the depth keeps distant flowers tiny for longer: 1.5 to 3.5 at the far edge,
        // 12.5 to 14.5 at row 1200.
        const float r = 1.5f + 11.0f * depth * depth + rng.Range(0.0f, 2.0f);
        if (rng.Chance(0.35f)) {
            // A grass blade.
            const float lean = rng.Range(-0.5f, 0.5f);
            const float hue = rng.Range(0.24f, 0.33f);
            const float value = rng.Range(0.35f, 0.75f);
            // The minimum width of 0.6 keeps distant blades from fading to nothing.
            Stroke(img, vec2(x, y), vec2(x + lean * r * 2.0f, y - r * 3.2f), std::max(0.6f, r * 0.12f),
                   Hsv(hue, 0.7f, value));
            continue;
        }
        const float zone = Fbm(x / 260.0f, y / 120.0f, 77u, 3);
        // Noise picks the colour so that neighbours tend to match, and the jitter mixes the
        // borders. A zone of 0.5 gives 4, so indices 2 to 5 after jitter. The clamp must precede
        // the cast: a negative float cannot be converted to size_t, and 7 is the last palette
        // entry.
        const size_t pick =
            static_cast<size_t>(std::clamp(zone * 11.0f - 1.5f + rng.Range(-1.2f, 1.2f), 0.0f, 7.0f));
        const vec3 petal = Rgb(palette[pick]) * rng.Range(0.85f, 1.05f);
        // Small distant flowers get no stem. The stem is painted before the head, so the petals
        // cover its top.
        if (r > 4.0f) Stroke(img, vec2(x, y), vec2(x, y + r * 2.0f), std::max(0.6f, r * 0.1f), Rgb(0x2F6A22));
        const vec3 centre = rng.Chance(0.5f) ? Rgb(0xF5B700) : Rgb(0x6B3E1E);
        const int petals = 5 + rng.Below(3);
        DrawFlower(img, vec2(x, y), r, petal, centre, petals, rng.Range(0.0f, 6.3f));
    }
    for (int i = 0; i < 16; ++i) {
        const vec2 c = rng.InBox(60.0f, 620.0f, 1540.0f, 1100.0f);
        const float size = rng.Range(7.0f, 14.0f);
        const vec3 colour = Hsv(rng.Unit(), 0.75f, 0.95f);
        DrawButterfly(img, c, size, colour, rng.Range(0.0f, 6.3f));
    }
    for (int i = 0; i < 9; ++i) {
        const vec2 c = rng.InBox(100.0f, 80.0f, 900.0f, 300.0f);
        DrawBird(img, c, rng.Range(10.0f, 20.0f), Rgb(0x33404F));
    }
    AddGrain(img, 62u, 0.03f, 0.08f);
    return img;
}

// The scene is stacked from the sky down to the pond, and later layers hide the lower edges of
// earlier ones: the hedge covers the foot of the cottage, the lawn the foot of the hedge.
Image PaintGarden() {
    Image img(W, H);
    Rng rng(303);
    // A warm afternoon sky.
    ShadeAll(img, [&](int x, int y, vec3 c) {
        // Rows past 470 are left alone because the wood painted next covers them; with noise
        // between 0 and 1 its top edge lies between rows 430 and 470.
        if (y > 470) return c;
        const float t = static_cast<float>(y) / 470.0f;
        const float drift = Fbm(Fx(x) / 500.0f, static_cast<float>(y) / 300.0f, 13u, 3);
        return Gradient({{0.0f, Rgb(0x3C7DD9)}, {0.6f, Rgb(0x8EC3EE)}, {1.0f, Rgb(0xF6E3B4)}},
                        t + 0.2f * (drift - 0.5f));
    });
    AddClouds(img, {0.0f, -60.0f, Fx(W), 300.0f}, 31u, Rgb(0xF4F8FF), Rgb(0x9FB4D8), 0.46f,
              vec2(380.0f, 24.0f), 0.7f);
    AddClouds(img, {0.0f, -40.0f, Fx(W), 380.0f}, 25u, Rgb(0xFFFFFF), Rgb(0xB4BFD6), 0.42f,
              vec2(170.0f, 90.0f));
    // A far wood closes the view behind the garden.
    PaintShape(
        img, {0.0f, 380.0f, Fx(W), 640.0f},
        [](vec2 p) { return 430.0f + 40.0f * Fbm1(p.x / 50.0f, 87u, 4) - p.y; },
        [](vec2 p) {
            const float leaf = Fbm(p.x / 14.0f, p.y / 10.0f, 88u, 4);
            // The tree tops above row 470 get a factor of 1.05 and the part below 0.925, which
            // darkens the wood toward the ground.
            return glm::mix(Rgb(0x2A4F3A), Rgb(0x7AA86A), leaf) *
                   (0.8f + 0.25f * (p.y < 470.0f ? 1.0f : 0.5f));
        });
    // Trees behind the house, some in blossom, some with fruit.
    const std::array<vec4, 4> fruit = {vec4(Rgb(0xE0303A), 1.0f), vec4(Rgb(0xFF9F1C), 1.0f),
                                       vec4(Rgb(0xFFB7D5), 1.0f), vec4(0.0f)};
    for (int i = 0; i < 22; ++i) {
        const float x = rng.Range(-40.0f, Fx(W) + 40.0f);
        const float y = rng.Range(470.0f, 520.0f);
        const float size = rng.Range(110.0f, 220.0f);
        // The braces fix the order of the three draws, as hue, saturation and value.
        const vec3 hsv{rng.Range(0.2f, 0.36f), rng.Range(0.5f, 0.75f), rng.Range(0.35f, 0.6f)};
        const vec4 dots = fruit[static_cast<size_t>(rng.Below(4))];
        DrawLeafyTree(img, vec2(x, y), size, Hsv(hsv.x, hsv.y, hsv.z), rng, dots);
    }
    // The cottage: stone walls, a thatched roof, roses climbing the front.
    {
        // The middle of the cottage's foot, from which walls, roof, windows, door, chimney and
        // roses are placed.
        const vec2 base(800.0f, 560.0f);
        PaintShape(
            img, {base.x - 260.0f, base.y - 230.0f, base.x + 260.0f, base.y},
            [=](vec2 p) { return sdf::Box(p, base - vec2(0.0f, 115.0f), vec2(250.0f, 115.0f)); },
            [](vec2 p) {
                // Courses of stones: staggered rows of rounded blocks.
                const float row = std::floor(p.y / 16.0f);
                // Odd rows shift by 13, half of the 26-pixel stone width, so the joints do not
                // line up from row to row.
                const float shift = std::fmod(row, 2.0f) * 13.0f;
                const float col = std::floor((p.x + shift) / 26.0f);
                // Position within the stone. The first 2 pixels in either direction are mortar,
                // darkened to 0.65.
                const float fx = std::fmod(p.x + shift, 26.0f), fy = std::fmod(p.y, 16.0f);
                const float mortar = (fx < 2.0f || fy < 2.0f) ? 0.65f : 1.0f;
                // Hashing the column and row of the stone, not the pixel, gives a whole stone a
                // single tone.
                const float tone = HashUnit(int(col), int(row), 81u);
                return glm::mix(Rgb(0xB8A58A), Rgb(0xE2D4BC), tone) * mortar;
            });
        // The eaves reach 40 pixels past the walls on each side and overlap their top by 5, so no
        // gap opens between wall and thatch.
        const std::array<vec2, 4> roof = {base + vec2(-290.0f, -225.0f), base + vec2(-170.0f, -370.0f),
                                          base + vec2(170.0f, -370.0f), base + vec2(290.0f, -225.0f)};
        PaintShape(
            img, BoundsOf(roof), [&](vec2 p) { return sdf::Polygon(p, roof); },
            [](vec2 p) {
                // Noise that changes quickly across and slowly down gives long vertical straws.
                const float straw = Fbm(p.x / 3.0f, p.y / 40.0f, 82u, 3);
                return glm::mix(Rgb(0x8A6A3A), Rgb(0xD8B46A), straw);
            });
        for (int k = 0; k < 3; ++k) {
            const vec2 c = base + vec2(-170.0f + 170.0f * static_cast<float>(k), -140.0f);
            // Layers of one window: pale frame, smaller blue pane, a highlight, two glazing bars,
            // then the flower box below. The frame shows as a 5-pixel border.
            FillBox(img, c, vec2(38.0f, 42.0f), Rgb(0xF4EEE0));
            FillBox(img, c, vec2(33.0f, 37.0f), Rgb(0x6FA0C8));
            FillBox(img, c + vec2(12.0f, -12.0f), vec2(14.0f, 18.0f), Rgb(0xB9D8EE), 0.0f, 0.5f);
            FillBox(img, c, vec2(2.0f, 37.0f), Rgb(0xF4EEE0));
            FillBox(img, c, vec2(33.0f, 2.0f), Rgb(0xF4EEE0));
            FillBox(img, c + vec2(0.0f, 46.0f), vec2(44.0f, 8.0f), Rgb(0x7A4E2C));
            for (int f = 0; f < 9; ++f) {
                const float dy = rng.Range(-2.0f, 2.0f);
                // Hues past 1 are fine, since Hsv wraps them: 1.05 is the same as 0.05, so the
                // flowers range from pink through red to a warm red.
                const float hue = rng.Range(0.9f, 1.05f);
                FillCircle(img, c + vec2(-38.0f + 9.5f * static_cast<float>(f), 36.0f + dy), 5.0f,
                           Hsv(hue, 0.7f, 0.95f));
            }
        }
        FillBox(img, base + vec2(0.0f, -55.0f), vec2(36.0f, 55.0f), Rgb(0x2E6B4F));
        FillCircle(img, base + vec2(22.0f, -55.0f), 4.0f, Rgb(0xE8C14A));
        FillBox(img, base + vec2(190.0f, -395.0f), vec2(20.0f, 40.0f), Rgb(0x9A6A52));
        for (int i = 0; i < 260; ++i) {
            const bool left = rng.Chance(0.5f);
            const float x =
                left ? base.x - 250.0f + rng.Range(0.0f, 60.0f) : base.x + 190.0f + rng.Range(0.0f, 60.0f);
            const float reach = rng.Range(0.0f, 230.0f);
            // The height is a random reach shortened by another random factor, so the climbers are
            // dense near the ground and thin out toward 230 pixels up.
            const float y = base.y - reach * std::sqrt(rng.Unit());
            const float r = rng.Range(4.0f, 9.0f);
            const vec2 hv{rng.Range(0.25f, 0.35f), rng.Range(0.3f, 0.55f)};
            FillCircle(img, vec2(x, y), r, Hsv(hv.x, 0.7f, hv.y));
            // The rose sits at the centre of the leaf just drawn, so it always has green behind
            // it.
            if (rng.Chance(0.4f)) {
                const float rose = rng.Range(3.0f, 5.0f);
                FillCircle(img, vec2(x, y), rose, Hsv(rng.Range(0.93f, 1.0f), 0.65f, 0.95f));
            }
        }
    }
    // The hedge.
    PaintShape(
        img, {0.0f, 520.0f, Fx(W), 640.0f},
        [](vec2 p) { return 545.0f + 12.0f * Fbm1(p.x / 40.0f, 83u, 3) - p.y; },
        [](vec2 p) {
            const float leaf = Fbm(p.x / 5.0f, p.y / 5.0f, 84u, 3);
            return glm::mix(Rgb(0x1E4D1E), Rgb(0x5E9A3A), leaf);
        });
    // The lawn: mown stripes in two greens.
    ShadeAll(img, [](int x, int y, vec3 c) {
        if (y < 620) return c;
        const float fx = Fx(x), fy = static_cast<float>(y);
        // Depth is measured from row 560, above the lawn's first row, so it is already about 0.09
        // at row 620 and reaches 1 at row 1200.
        const float depth = (fy - 560.0f) / 640.0f;
        // The sine's sign picks the light or dark green. Its argument is scaled by depth around
        // column 800, so the stripes fan out toward the viewer: about 208 pixels wide at row 620
        // and 1005 at row 1200.
        const float stripe = std::sin((fx - 800.0f) / (20.0f + 140.0f * depth) * 0.5f) > 0.0f ? 1.0f : 0.86f;
        const float n = Fbm(fx / 12.0f, fy / 8.0f, 85u, 4);
        return glm::mix(Rgb(0x3F8A2E), Rgb(0x86C25A), n) * stripe;
    });
    // The white picket fence.
    for (int i = 0; i < 64; ++i) {
        const float x = 12.0f + 25.5f * static_cast<float>(i);
        // Skips the pickets at 777, 802.5 and 828; those at 751.5 and 853.5 remain as the edges of
        // the opening.
        if (std::abs(x - 800.0f) < 45.0f) continue;  // the gate stands open
        const float top = 585.0f;
        const std::array<vec2, 5> picket = {vec2(x - 8.0f, 650.0f), vec2(x - 8.0f, top + 10.0f), vec2(x, top),
                                            vec2(x + 8.0f, top + 10.0f), vec2(x + 8.0f, 650.0f)};
        FillPolygon(img, picket, Rgb(0xF7F4EC));
        FillBox(img, vec2(x - 4.0f, 620.0f), vec2(3.0f, 30.0f), Rgb(0xCFC8BA), 0.0f, 0.8f);
    }
    // The two rails stop at column 760 and resume at 840, so they leave the same opening as the
    // pickets.
    FillBox(img, vec2(400.0f, 612.0f), vec2(360.0f, 5.0f), Rgb(0xE2DDD2));
    FillBox(img, vec2(1200.0f, 612.0f), vec2(360.0f, 5.0f), Rgb(0xE2DDD2));
    // Sunflowers along the fence.
    for (int i = 0; i < 9; ++i) {
        const vec2 head{60.0f + static_cast<float>(i) * 40.0f + rng.Range(-8.0f, 8.0f),
                        rng.Range(470.0f, 540.0f)};
        // The stem is drawn before leaf and head, and ends at row 660, just below the pickets, so
        // the sunflowers stand in front of the fence.
        Stroke(img, head, vec2(head.x + rng.Range(-6.0f, 6.0f), 660.0f), 3.0f, Rgb(0x4C7F2A));
        FillEllipse(img, vec2(head.x - 10.0f, head.y + 60.0f), vec2(12.0f, 6.0f), Rgb(0x4F8A2E));
        DrawFlower(img, head, 26.0f, Rgb(0xF9C80E), Rgb(0x5C3A1E), 13, rng.Range(0.0f, 1.0f));
    }
    // Daisies and clover in the lawn.
    for (int i = 0; i < 1500; ++i) {
        const float y = rng.Range(660.0f, 1200.0f);
        const float depth = (y - 560.0f) / 640.0f;
        const vec2 c(rng.Range(0.0f, Fx(W)), y);
        if (rng.Chance(0.5f)) {
            DrawFlower(img, c, 2.0f + 5.0f * depth, Rgb(0xFFFFFF), Rgb(0xF5C518), 7, rng.Range(0.0f, 6.3f));
        } else {
            for (int k = 0; k < 3; ++k) {
                // 2.094 radians is a third of a turn, which spaces the three clover leaves evenly.
                const float a = 2.094f * static_cast<float>(k) + 0.3f;
                FillCircle(img, c + vec2(std::cos(a), std::sin(a)) * (2.0f + 3.0f * depth),
                           2.0f + 3.0f * depth, Rgb(0x2F6E2A), 0.8f);
            }
        }
    }
    // A cobbled path from the gate down to the viewer.
    for (int i = 0; i < 900; ++i) {
        // t is the position along the path, 0 at the gate and 1 nearest the viewer. It sets
        // everything together: the half width grows from 40 to 270 and the stones from 5 to 29.
        const float t = rng.Unit();
        const float y = 650.0f + t * 560.0f;
        const float half = 40.0f + 230.0f * t;
        // The path leaves the gate at column 800, swings out to about 920 halfway down and returns
        // to about 817 at the end.
        const float centre = 800.0f + 120.0f * std::sin(t * 3.0f);
        const float x = centre + rng.Range(-half, half);
        const float size = 5.0f + 24.0f * t;
        const vec3 hsv{rng.Range(0.05f, 0.12f), rng.Range(0.1f, 0.3f), rng.Range(0.55f, 0.85f)};
        FillEllipse(img, vec2(x, y), vec2(size, size * 0.55f), Hsv(hsv.x, hsv.y, hsv.z));
    }
    // Flower beds on both sides, each bed its own colour.
    const std::array<int, 8> beds = {0xE63946, 0xFFB703, 0x8E7DBE, 0xFF70A6,
                                     0xFFFFFF, 0xF77F00, 0x3A86FF, 0xD62AD0};
    for (int b = 0; b < 8; ++b) {
        const bool left = b < 4;
        // Four beds a side at t = 0.15, 0.37, 0.59 and 0.81; higher t is nearer, larger and
        // farther from the middle. Bed 0 is centred at column 297, row 758.
        const float t = 0.15f + 0.22f * static_cast<float>(b % 4);
        const vec2 c(left ? 330.0f - 220.0f * t : 1300.0f + 180.0f * t, 680.0f + t * 520.0f);
        const vec2 r(120.0f + 150.0f * t, 30.0f + 45.0f * t);
        FillEllipse(img, c, r, Rgb(0x5A3B24));
        const vec3 colour = Rgb(beds[static_cast<size_t>(b)]);
        // Larger beds need more flowers to look full: 338 at t = 0.15 and 681 at t = 0.81.
        const int n = static_cast<int>(260.0f * (1.0f + 2.0f * t));
        for (int i = 0; i < n; ++i) {
            // The square root spreads points evenly over the ellipse; without it they would bunch
            // in the centre. The 0.92 below holds flower centres inside the soil's edge.
            const float a = rng.Range(0.0f, 6.2832f), d = std::sqrt(rng.Unit());
            const vec2 p = c + vec2(std::cos(a) * r.x, std::sin(a) * r.y) * d * 0.92f;
            // A leaf blob slightly lower goes down before the flower, so green shows beneath the
            // petals.
            FillCircle(img, p + vec2(0.0f, 3.0f), 2.0f + 6.0f * t, Hsv(0.3f, 0.6f, rng.Range(0.3f, 0.5f)));
            const float size = 3.0f + 9.0f * t * rng.Range(0.7f, 1.2f);
            const vec3 petal = colour * rng.Range(0.8f, 1.05f);
            const int petals = 5 + rng.Below(2);
            DrawFlower(img, p, size, petal, Rgb(0xF5D547), petals, rng.Range(0.0f, 6.3f));
        }
    }
    // A pond with lily pads and a pair of ducks.
    {
        const vec2 c(1180.0f, 860.0f);
        // The grey ellipse is 12 pixels wider and 10 taller per side than the water laid over it,
        // and the difference shows as a stone rim.
        FillEllipse(img, c, vec2(190.0f, 70.0f), Rgb(0x8A8F86));
        PaintShape(
            img, {c.x - 180.0f, c.y - 62.0f, c.x + 180.0f, c.y + 62.0f},
            [=](vec2 p) { return sdf::Ellipse(p, c, vec2(178.0f, 60.0f)); },
            [=](vec2 p) {
                // Noise stretched sideways, 40 against 6, reads as flat ripples.
                const float n = Fbm(p.x / 40.0f, p.y / 6.0f, 86u, 3);
                return glm::mix(Rgb(0x2D6E8E), Rgb(0x8CCBE0), n);
            });
        for (int i = 0; i < 14; ++i) {
            const vec2 pad = c + rng.InBox(-150.0f, -40.0f, 150.0f, 40.0f);
            FillEllipse(img, pad, vec2(16.0f, 7.0f), Hsv(0.3f, 0.6f, rng.Range(0.45f, 0.65f)));
            if (rng.Chance(0.4f))
                DrawFlower(img, pad - vec2(0.0f, 4.0f), 7.0f, Rgb(0xFFC2E2), Rgb(0xFFE066), 6, 0.3f);
        }
        for (int d = 0; d < 2; ++d) {
            const vec2 duck =
                c + vec2(-60.0f + 90.0f * static_cast<float>(d), -5.0f + 12.0f * static_cast<float>(d));
            FillEllipse(img, duck, vec2(20.0f, 10.0f), Rgb(0xF4F1E8));
            FillCircle(img, duck + vec2(16.0f, -12.0f), 7.0f, d == 0 ? Rgb(0x2E7D4F) : Rgb(0xF4F1E8));
            FillEllipse(img, duck + vec2(25.0f, -11.0f), vec2(5.0f, 2.5f), Rgb(0xF29E1F));
        }
    }
    for (int i = 0; i < 10; ++i) {
        const vec2 c = rng.InBox(60.0f, 600.0f, 1540.0f, 1150.0f);
        const float size = rng.Range(8.0f, 14.0f);
        const vec3 colour = Hsv(rng.Unit(), 0.75f, 0.95f);
        DrawButterfly(img, c, size, colour, rng.Range(0.0f, 6.3f));
    }
    AddGrain(img, 63u, 0.03f, 0.08f);
    return img;
}

// The sky comes first, then the fields below the horizon, then trees and houses. The balloons are
// placed and sorted as a list before any is painted, and birds go in front of them.
Image PaintBalloons() {
    Image img(W, H);
    Rng rng(404);
    const int horizon = 760;
    ShadeAll(img, [&](int x, int y, vec3) {
        const float t = static_cast<float>(y) / static_cast<float>(horizon);
        const float drift = Fbm(Fx(x) / 500.0f, static_cast<float>(y) / 300.0f, 14u, 3);
        return Gradient(
            {{0.0f, Rgb(0x4A90D9)}, {0.55f, Rgb(0x9CC7EC)}, {0.85f, Rgb(0xF7D9C4)}, {1.0f, Rgb(0xFFE8C8)}},
            t + 0.18f * (drift - 0.5f));
    });
    AddClouds(img, {0.0f, -60.0f, Fx(W), 300.0f}, 32u, Rgb(0xF4F8FF), Rgb(0x9FB4D8), 0.46f,
              vec2(380.0f, 24.0f), 0.7f);
    AddClouds(img, {0.0f, -40.0f, Fx(W), 520.0f}, 26u, Rgb(0xFFFFFF), Rgb(0xA8B8D8), 0.37f,
              vec2(210.0f, 90.0f));
    AddClouds(img, {0.0f, 380.0f, Fx(W), 780.0f}, 27u, Rgb(0xFFFBF4), Rgb(0xC294A8), 0.4f,
              vec2(150.0f, 35.0f));
    AddClouds(img, {0.0f, 520.0f, Fx(W), 790.0f}, 34u, Rgb(0xFFFFFF), Rgb(0xB98AA0), 0.36f,
              vec2(110.0f, 22.0f), 0.8f);
    PaintHill(img, Fx(horizon) - 20.0f, 40.0f, 250.0f, 91u, [](vec2 p) {
        return glm::mix(Rgb(0x8DA6B8), Rgb(0xA9BCC4), Fbm(p.x / 50.0f, p.y / 20.0f, 92u, 3));
    });
    // Fields in perspective: a jittered lattice on the ground plane, each cell a crop of its own,
    // with a river winding through.
    ShadeAll(img, [&](int x, int y, vec3 c) {
        if (y < horizon) return c;
        // The added 6 keeps the divisions below finite on the horizon row itself.
        const float dy = static_cast<float>(y - horizon) + 6.0f;
        // Ground-plane coordinates: depth z and sideways x, in field widths.
        const float z = 900.0f / dy;
        const float gx = (Fx(x) - 800.0f) / dy * 1.3f;
        // Rotates the ground coordinates without stretching them, since 0.8 and 0.6 squared add up
        // to 1. The field borders then run diagonally instead of straight at the viewer.
        const float gu = 0.8f * gx + 0.6f * z, gv = -0.6f * gx + 0.8f * z;
        // The slow noise bends the lattice, so field borders curve.
        const float warp = Fbm(gu * 0.4f, gv * 0.4f, 93u, 3) - 0.5f;
        const float cu = gu + warp * 0.6f, cv = gv + warp * 0.4f;
        const float v = z * 40.0f;
        // floor is needed because a plain cast rounds toward zero, which would merge cells -1 and
        // 0 into one double field.
        const int iu = static_cast<int>(std::floor(cu)), iv = static_cast<int>(std::floor(cv));
        // One value per cell decides its crop. The thresholds are cumulative: for an even spread
        // 22% is wheat, the next 20% pasture, and the last 10% woodland.
        const float crop = HashUnit(iu, iv, 94u);
        const float fu = cu - std::floor(cu), fv = cv - std::floor(cv);
        vec3 field;
        float rows = 0.0f;
        if (crop < 0.22f)
            field = Rgb(0xE3C35A), rows = 1.0f;  // wheat
        else if (crop < 0.42f)
            field = Rgb(0x6FA83C);  // pasture
        else if (crop < 0.56f)
            field = Rgb(0x9A7BC8), rows = 1.0f;  // lavender
        else if (crop < 0.7f)
            field = Rgb(0x8E5E3A), rows = 1.0f;  // ploughed
        else if (crop < 0.82f)
            field = Rgb(0xA8C94A);  // young barley
        else if (crop < 0.9f)
            field = Rgb(0xE7D23A);  // rapeseed
        else
            field = Rgb(0x2F6B2F);  // woodland
        field *= 0.9f + 0.2f * HashUnit(iu, iv, 95u);
        if (rows > 0.0f) {
            // A second hash decides along which side the rows run. The factor 60 gives about nine
            // and a half furrows across a field.
            const float dir = HashUnit(iu, iv, 96u) > 0.5f ? fu : fv;
            field *= 0.88f + 0.12f * std::sin(dir * 60.0f);
        }
        // Hedgerows between fields.
        const float edge = std::min(std::min(fu, 1.0f - fu) * 3.0f, std::min(fv, 1.0f - fv) * 2.0f);
        // The hedge's soft edge widens with distance, from about 0.22 at row 1200 to 12 at the
        // horizon. There it exceeds the largest edge value of 1, so far fields melt into hedge
        // green instead of flickering between cells.
        field = glm::mix(Rgb(0x2E5A26), field, SmoothStep(0.0f, 0.06f + 0.002f * v, edge));
        field *= 0.85f + 0.3f * Fbm(Fx(x) / 10.0f, static_cast<float>(y) / 10.0f, 97u, 3);
        // The river.
        const float river = std::abs(gx - 1.2f * std::sin(z * 0.45f) - 0.4f);
        // Tested after crops and hedges so the river overrides both, and before the haze so it
        // fades into the distance with them.
        if (river < 0.12f)
            field = glm::mix(Rgb(0x5A9BD0), Rgb(0xBFE0F2),
                             Fbm(Fx(x) / 30.0f, static_cast<float>(y) / 4.0f, 98u, 3));
        // Haze is about 0.94 at the horizon, weighted to 0.65, and next to nothing at row 1200.
        const float haze = std::exp(-dy / 90.0f);
        return glm::mix(field, Rgb(0xC9D6DE), haze * 0.7f);
    });
    for (int i = 0; i < 120; ++i) {
        // The exponent 1.5 crowds trees toward the horizon, where the same stretch of ground takes
        // up fewer rows.
        const float y = Fx(horizon) + 40.0f + std::pow(rng.Unit(), 1.5f) * 440.0f;
        // Size follows the row: about 7 for a tree 40 rows below the horizon, 46 for one 480 rows
        // below.
        const float s = (y - Fx(horizon)) * 0.09f + 3.0f;
        const float x = rng.Range(0.0f, Fx(W));
        const vec2 hv{rng.Range(0.25f, 0.35f), rng.Range(0.3f, 0.45f)};
        DrawLeafyTree(img, vec2(x, y), s, Hsv(hv.x, 0.6f, hv.y), rng);
    }
    for (int i = 0; i < 6; ++i) {
        const float y = Fx(horizon) + 60.0f + rng.Range(0.0f, 360.0f);
        // The same perspective rule for houses, from about 19 wide at the far end to 84 at the
        // near end.
        const float s = (y - Fx(horizon)) * 0.18f + 8.0f;
        const float x = rng.Range(0.0f, Fx(W));
        DrawHouse(img, vec2(x, y), vec2(s, s * 0.6f), Rgb(0xF1E4CC), Rgb(0xB6452C), rng, false);
    }
    // The balloons, far ones first.
    struct Balloon {
        vec2 c;
        float r;
    };
    std::vector<Balloon> balloons;
    for (int i = 0; i < 26; ++i) {
        // Tries up to 40 places for one balloon. If none is free the balloon is dropped, so 26 is
        // an upper limit.
        for (int attempt = 0; attempt < 40; ++attempt) {
            // The exponent favours small radii: the range is 30 to 160, but the middle draw gives
            // about 73.
            const float r = 30.0f + 130.0f * std::pow(rng.Unit(), 1.6f);
            // Sides stay inside the picture. The lower limit leaves room for the rest: the basket
            // ends 1.94 r below the centre, so it stays above row 900.
            const vec2 c = rng.InBox(r, r + 20.0f, Fx(W) - r, 900.0f - 2.0f * r);
            bool clear = true;
            // Compares the round parts alone and asks for 5% more than touching. With an empty
            // list clear stays true, so the first balloon is accepted at once.
            for (const Balloon& b : balloons) clear = clear && glm::length(b.c - c) > (b.r + r) * 1.05f;
            if (clear) {
                balloons.push_back({c, r});
                break;
            }
        }
    }
    // Far ones, small in the distance.
    for (int i = 0; i < 40; ++i) {
        const float r = rng.Range(6.0f, 16.0f);
        const vec2 c = rng.InBox(r, 40.0f + 20.0f * r, Fx(W) - r, 700.0f);
        bool clear = true;
        // A wider gap of 1.6 keeps small balloons clear of big ones' necks and baskets. They get
        // one attempt each.
        for (const Balloon& b : balloons) clear = clear && glm::length(b.c - c) > (b.r + r) * 1.6f;
        if (clear) balloons.push_back({c, r});
    }
    std::sort(balloons.begin(), balloons.end(), [](const Balloon& a, const Balloon& b) { return a.r < b.r; });
    for (const Balloon& b : balloons) {
        const float hue = rng.Unit();
        // An even number from 8 to 14.
        const int gores = 8 + 2 * rng.Below(4);
        const int style = rng.Below(3);
        // The first two colours alternate between gores and the pale third is for bands and
        // spirals. Hues may pass 1, as Hsv wraps them.
        const std::array<vec3, 3> colours = {Hsv(hue, 0.85f, 0.95f),
                                             Hsv(hue + 0.33f + rng.Range(-0.08f, 0.08f), 0.8f, 0.95f),
                                             Hsv(hue + 0.12f, 0.3f, 1.0f)};
        const vec2 c = b.c;
        const float r = b.r;
        const float neck = r * 1.45f;  // from the centre down to the mouth
        auto envelope = [=](vec2 p) {
            const vec2 q = p - c;
            // Distance to a circle, which alone shapes the upper half.
            const float round = glm::length(q) - r;
            // Below the centre the sides close in toward the mouth.
            if (q.y <= 0.0f) return round;
            const float t = std::min(q.y / neck, 1.0f);
            // Half width at this height: r at the centre line, where it meets the circle,
            // narrowing to 0.16 r at the mouth.
            const float half = r * (1.0f - t) * std::sqrt(1.0f - t * 0.35f) + r * 0.16f * t;
            const float side = std::abs(q.x) - half;
            // Below the mouth the max cuts the shape off flat. Above it the min joins circle and
            // taper, so the outline follows whichever reaches farther out.
            return q.y > neck ? std::max(side, q.y - neck)
                              : std::max(std::min(round, side), round - r * 2.0f);
        };
        PaintShape(img, {c.x - r, c.y - r, c.x + r, c.y + neck}, envelope, [=](vec2 p) {
            // In units of the radius, so the pattern scales with the balloon.
            const vec2 q = (p - c) / r;
            // The circle's half width at this height, which makes the gores converge at the crown.
            // The max with 0.2 below avoids dividing by zero there.
            const float width = q.y <= 0.0f ? std::sqrt(std::max(0.0f, 1.0f - q.y * q.y)) : 1.0f;
            const float across = std::clamp(q.x / std::max(width, 0.2f), -1.0f, 1.0f);
            // asin turns the flat position into an angle around the balloon, so gores look
            // narrower toward the sides. With 8 gores, across = -1 gives 0, 0 gives 4, 0.5 gives
            // about 5.3 and 1 gives 8.
            const float gore = (std::asin(across) / 3.14159f + 0.5f) * static_cast<float>(gores);
            const int g = static_cast<int>(gore);
            // The remainder keeps the index valid even at the right edge, where g equals gores.
            vec3 col = colours[static_cast<size_t>(g % 2)];
            if (style == 1 && std::abs(q.y + 0.1f) < 0.16f) col = colours[2];
            // A wavy band around q.y = 0.2; the wave repeats every two gores.
            if (style == 2 && std::abs(q.y - 0.2f - 0.1f * std::sin(gore * 3.14159f)) < 0.1f)
                col = colours[2];
            // Seams between gores and the load tapes around, and round shading lit from the upper right.
            const float tape = std::abs(std::fmod(q.y + 2.0f, 0.22f) - 0.11f);
            // The 2 added to q.y keeps fmod's argument positive above the centre, where a negative
            // remainder would shift the tapes.
            if (tape > 0.1f) col *= 0.82f;
            // Adding a multiple of the height to the gore number tilts the stripe into a spiral.
            // The 10 keeps the argument positive, as above.
            if (style == 0 && std::abs(std::fmod(gore + q.y * 3.0f + 10.0f, 1.0f) - 0.5f) < 0.08f)
                col = glm::mix(col, colours[2], 0.7f);
            const float seam = std::abs(gore - std::round(gore));
            // At the right edge level with the centre this is 1.1; the left edge would be 0.4 and
            // is held at 0.45 so the shaded side keeps its colour.
            const float light = std::clamp(0.75f + 0.35f * across - 0.15f * q.y, 0.45f, 1.15f);
            // Wrinkles in the fabric.
            const float wrinkle = 0.9f + 0.2f * Fbm(p.x / 7.0f, p.y / 11.0f, 99u, 3);
            // Light and wrinkles multiply the finished pattern, so bands and gores share one
            // shading. The seam test darkens a thin strip around whole gore numbers.
            return col * light * wrinkle * (seam < 0.04f ? 0.7f : 1.0f);
        });
        // Ropes and the basket.
        const vec2 mouth = c + vec2(0.0f, neck);
        // Half the basket's width, slightly more than the mouth's 0.16 r, so the ropes spread a
        // little on the way down.
        const float bw = r * 0.17f;
        Stroke(img, mouth + vec2(-r * 0.16f, 0.0f), mouth + vec2(-bw, r * 0.32f), std::max(0.5f, r * 0.01f),
               Rgb(0x4A3A2A));
        Stroke(img, mouth + vec2(r * 0.16f, 0.0f), mouth + vec2(bw, r * 0.32f), std::max(0.5f, r * 0.01f),
               Rgb(0x4A3A2A));
        // The basket starts 0.31 r below the mouth and the ropes end at 0.32 r, so they meet it
        // without a gap.
        FillBox(img, mouth + vec2(0.0f, r * 0.4f), vec2(bw, r * 0.09f), Rgb(0x9A6B3C));
        FillBox(img, mouth + vec2(0.0f, r * 0.33f), vec2(bw * 1.05f, r * 0.02f), Rgb(0x6B4A2A));
    }
    for (int i = 0; i < 10; ++i) {
        const vec2 c = rng.InBox(100.0f, 60.0f, 1500.0f, 500.0f);
        DrawBird(img, c, rng.Range(8.0f, 16.0f), Rgb(0x3A4050));
    }
    // A skein of geese in a V high on the right.
    for (int i = 0; i < 15; ++i) {
        const float side = i % 2 ? 1.0f : -1.0f;
        // Integer division pairs the birds: i = 0 is the leader with k = 0, then 1 and 2 share k =
        // 1, up to 13 and 14 with k = 7.
        const float k = static_cast<float>((i + 1) / 2);
        // Both arms trail to the left of the leader. At k = 7 they are 154 pixels behind it, at
        // rows 52 and 178 before the small random shift.
        const vec2 c = vec2(1575.0f, 45.0f) + vec2(-22.0f * k, 9.0f * k * side + 10.0f * k) +
                       rng.InBox(-3.0f, -3.0f, 3.0f, 3.0f);
        DrawBird(img, c, rng.Range(13.0f, 17.0f), Rgb(0x2E3442));
    }
    AddGrain(img, 64u, 0.03f, 0.08f);
    return img;
}

}  // namespace tessaro::assetgen
