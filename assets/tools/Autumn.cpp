// An autumn valley: a wooded hillside in reds and golds, a river under a wooden bridge, a red
// barn, and a path strewn with leaves.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "Color.hpp"
#include "Noise.hpp"
#include "Paint.hpp"
#include "Pictures.hpp"
#include "Rng.hpp"
#include "Scenery.hpp"

namespace tessaro::assetgen {

namespace {

// Row numbers grow downward, so in the scene geometry below a larger y is both lower in the
// picture and nearer to the viewer.
constexpr int W = kPictureWidth;
constexpr int H = kPictureHeight;

float Fx(int v) {
    return static_cast<float>(v);
}

constexpr std::array<int, 9> kLeaves = {0xC0392B, 0xE67E22, 0xF1C40F, 0xD35400, 0x8E3B1F,
                                        0xE8A33D, 0xB7950B, 0x7D8C2A, 0xA93226};

// Picks a palette entry, then scales its brightness. A factor above 1 can lift a channel past 1.0:
// the red 0xF1 is about 0.945 and becomes 1.04 at 1.1. ToBytes clamps that when the picture is
// written.
vec3 LeafColour(Rng& rng) {
    const vec3 base = Rgb(kLeaves[static_cast<size_t>(rng.Below(static_cast<int>(kLeaves.size())))]);
    return base * rng.Range(0.85f, 1.1f);
}

// The river's centre line: wide and low on the left, narrowing as it winds up the valley.
float RiverCentre(float y) {
    // At row 560 the centre is column 900; at row 1200 it is about 346, since sin(6) pulls it 34
    // pixels further left. Rows above 560 give a negative t and simply extrapolate.
    const float t = (y - 560.0f) / 640.0f;  // 0 far, 1 near
    return 900.0f - 520.0f * t + 120.0f * std::sin(t * 6.0f);
}

// The max is needed because pow of a negative base with exponent 1.3 is NaN, and the hillside
// trees ask for rows as high as 470. Those rows get the minimum of 8; row 1200 gets 158.
float RiverHalfWidth(float y) {
    return 8.0f + 150.0f * std::pow(std::max(0.0f, (y - 560.0f) / 640.0f), 1.3f);
}

// The path from the bridge down to the viewer: its centre and half width at row y (from 830 on).
float PathCentre(float y) {
    // The path starts 110 pixels right of the river's centre at row 820, near column 876, so
    // moving the river moves the path with it.
    const float t = (y - 830.0f) / 380.0f;
    return RiverCentre(820.0f) + 110.0f + 380.0f * t + 60.0f * std::sin(t * 5.0f);
}

// Grows from 20 at row 830 to 150 at row 1210. Well above 830 the result turns negative, so
// callers stay at or below that row.
float PathHalfWidth(float y) {
    return 20.0f + 130.0f * (y - 830.0f) / 380.0f;
}

// The row test comes first because the centre and width formulas hold from row 830 down.
bool OnPath(vec2 p) {
    return p.y > 830.0f && std::abs(p.x - PathCentre(p.y)) < PathHalfWidth(p.y);
}

}  // namespace

// Paints back to front, so each step covers what lies behind it and the order matters. One seeded
// generator feeds all the random choices: adding or removing a draw changes everything placed
// after it.
Image PaintAutumn() {
    Image img(W, H);
    Rng rng(909);
    // A soft morning sky, warmer toward the hills.
    ShadeAll(img, [](int x, int y, vec3 c) {
        if (y > 520) return c;
        const float t = static_cast<float>(y) / 520.0f;
        // The noise, centred on 0.5, shifts the gradient lookup so the colour bands bend instead
        // of following straight rows. Gradient clamps positions outside its stops.
        const float drift = Fbm(Fx(x) / 500.0f, static_cast<float>(y) / 300.0f, 18u, 3);
        return Gradient({{0.0f, Rgb(0x4F86C6)}, {0.6f, Rgb(0x9DC3E6)}, {1.0f, Rgb(0xF6E0B5)}},
                        t + 0.2f * (drift - 0.5f));
    });
    AddClouds(img, {0.0f, -160.0f, Fx(W), 260.0f}, 35u, Rgb(0xF8F4EE), Rgb(0xA9B6CF), 0.42f,
              vec2(380.0f, 24.0f), 0.7f);
    AddClouds(img, {0.0f, -40.0f, Fx(W), 460.0f}, 36u, Rgb(0xFFFFFF), Rgb(0xB8AFC0), 0.39f,
              vec2(200.0f, 90.0f));
    AddClouds(img, {0.0f, 250.0f, Fx(W), 500.0f}, 37u, Rgb(0xFFFBF0), Rgb(0xC9A98E), 0.38f,
              vec2(130.0f, 26.0f), 0.85f);
    for (int i = 0; i < 14; ++i) {
        // The position is drawn in its own statement, before the size. As two arguments of one
        // call their order would be up to the compiler, and the picture could differ between
        // builds.
        const vec2 c = rng.InBox(150.0f, 60.0f, 1450.0f, 320.0f);
        DrawBird(img, c, rng.Range(10.0f, 18.0f), Rgb(0x3A3442));
    }
    // Far ridges in haze, then the wooded hillside.
    PaintHill(img, 420.0f, 50.0f, 260.0f, 191u, [](vec2 p) {
        return glm::mix(Rgb(0x6F6C98), Rgb(0xC3B4CC), Fbm(p.x / 18.0f, p.y / 10.0f, 192u, 5));
    });
    PaintHill(img, 480.0f, 45.0f, 200.0f, 193u, [](vec2 p) {
        return glm::mix(Rgb(0x9A6A4A), Rgb(0xC99A5A), Fbm(p.x / 12.0f, p.y / 8.0f, 194u, 4));
    });
    // Hundreds of trees on the hillside, back to front.
    std::vector<vec2> trees;
    for (int i = 0; i < 420; ++i) trees.push_back(rng.InBox(-30.0f, 470.0f, Fx(W) + 30.0f, 640.0f));
    // Sorting by foot row lets nearer trees overlap farther ones.
    std::sort(trees.begin(), trees.end(), [](vec2 a, vec2 b) { return a.y < b.y; });
    for (const vec2& t : trees) {
        // Leaves a gap for the river, which is painted later. Above row 560 the gap is 18 pixels
        // to either side of the centre line.
        if (std::abs(t.x - RiverCentre(t.y)) < RiverHalfWidth(t.y) + 10.0f) continue;
        // Perspective by row: a tree at row 470 gets 14 to 22, one at row 640 about 45 to 53.
        const float size = 14.0f + (t.y - 470.0f) * 0.18f + rng.Range(0.0f, 8.0f);
        const vec3 leaves = rng.Chance(0.15f) ? Hsv(rng.Range(0.22f, 0.3f), 0.6f, 0.45f) : LeafColour(rng);
        if (rng.Chance(0.12f)) {
            DrawPine(img, t, size * 1.8f, Hsv(0.3f, 0.55f, 0.3f), rng);
        } else {
            DrawLeafyTree(img, t, size, leaves, rng);
        }
    }
    // The valley floor: golden grass.
    PaintShape(
        img, {0.0f, 600.0f, Fx(W), Fx(H)},
        [](vec2 p) { return 640.0f + 20.0f * (Fbm1(p.x / 300.0f, 195u, 3) - 0.5f) - p.y; },
        [](vec2 p) {
            // The outline function just above is negative below a wavy line around row 640, and
            // negative means inside the shape.
            const float n = Fbm(p.x / 18.0f, p.y / 10.0f, 196u, 5);
            return glm::mix(Rgb(0x7A7A2A), Rgb(0xD9B65A), n);
        });
    // The river, catching the sky, with ripples.
    ShadeAll(img, [](int x, int y, vec3 c) {
        const float fy = static_cast<float>(y);
        if (fy < 600.0f) return c;
        // Signed horizontal distance to the bank: negative over water, positive on land.
        const float d = std::abs(Fx(x) - RiverCentre(fy)) - RiverHalfWidth(fy);
        if (d > 1.0f) return c;
        const float ripple = Fbm(Fx(x) / 40.0f, fy / 5.0f, 197u, 3);
        const vec3 water =
            glm::mix(Rgb(0x3F6F9A), Rgb(0xA9CBE4), ripple) * (1.0f - 0.25f * SmoothStep(-30.0f, 0.0f, d));
        // A one-pixel soft bank: at d = -0.5 the pixel is all water, at 0 half, at 0.5 all ground.
        return glm::mix(water, c, std::clamp(d + 0.5f, 0.0f, 1.0f));
    });
    // Reflections of leaves drifting on the water.
    for (int i = 0; i < 500; ++i) {
        const float y = rng.Range(610.0f, Fx(H));
        // Stopping at 0.95 of the half width keeps the centres of the specks off the banks.
        const float x = RiverCentre(y) + RiverHalfWidth(y) * rng.Range(-0.95f, 0.95f);
        const float r = 1.0f + (y - 600.0f) / 200.0f;
        FillEllipse(img, vec2(x, y), vec2(r * 1.6f, r * 0.8f), LeafColour(rng), 0.8f);
    }
    // A wooden footbridge across the river.
    {
        const float y = 820.0f;
        // At row 820 the river's half width is about 54, so half comes to about 95 and the deck
        // spans some 189 pixels.
        const float cx = RiverCentre(y - 20.0f), half = RiverHalfWidth(y) + 40.0f;
        // Dividing by 13 puts a plank at both ends. Planks are 2 * half / 13 apart and reach half
        // / 13 to each side, so they meet without gaps.
        for (int k = 0; k < 14; ++k) {
            const float t = static_cast<float>(k) / 13.0f;
            const float x = cx - half + 2.0f * half * t;
            const float arch = 30.0f * std::sin(t * 3.14159f);
            FillBox(img, vec2(x, y - arch), vec2(half / 13.0f, 7.0f),
                    Rgb(0x8B5A2B) * (0.85f + 0.25f * HashUnit(k, 0, 198u)));
        }
        for (int k = 0; k <= 8; ++k) {
            const float t = static_cast<float>(k) / 8.0f;
            const float x = cx - half + 2.0f * half * t;
            const float arch = 30.0f * std::sin(t * 3.14159f);
            Stroke(img, vec2(x, y - arch), vec2(x, y - arch - 34.0f), 2.5f, Rgb(0x5C3A1E));
        }
        // The handrail follows the deck's arch 34 pixels higher, at the post tops. A segment ends
        // at the t where the next begins, so the rail has no breaks.
        for (int k = 0; k < 24; ++k) {
            const float t0 = static_cast<float>(k) / 24.0f, t1 = static_cast<float>(k + 1) / 24.0f;
            const vec2 a(cx - half + 2.0f * half * t0, y - 30.0f * std::sin(t0 * 3.14159f) - 34.0f);
            const vec2 b(cx - half + 2.0f * half * t1, y - 30.0f * std::sin(t1 * 3.14159f) - 34.0f);
            Stroke(img, a, b, 2.5f, Rgb(0x6B4423));
        }
    }
    // The red barn with its silo.
    {
        // The middle of the barn's foot. The barn and silo are placed relative to it, with
        // negative y going up.
        const vec2 base(1240.0f, 700.0f);
        PaintShape(
            img, {base.x - 130.0f, base.y - 130.0f, base.x + 130.0f, base.y},
            [=](vec2 p) { return sdf::Box(p, base - vec2(0.0f, 65.0f), vec2(120.0f, 65.0f)); },
            [](vec2 p) {
                // A dark groove every 12 pixels; the hash below uses the same spacing, so a board
                // has one tone. Both count from the picture's left edge, not from the barn.
                const float plank = std::fmod(p.x, 12.0f) < 1.5f ? 0.75f : 1.0f;
                return Rgb(0xA8322D) * plank * (0.9f + 0.2f * HashUnit(int(p.x / 12.0f), 0, 199u));
            });
        const std::array<vec2, 5> roof = {base + vec2(-135.0f, -128.0f), base + vec2(-80.0f, -200.0f),
                                          base + vec2(80.0f, -200.0f), base + vec2(135.0f, -128.0f),
                                          base + vec2(0.0f, -128.0f)};
        FillPolygon(img, roof, Rgb(0x4A3B36));
        // The pale box goes first and the smaller red one over it, leaving a door frame 6 pixels
        // wide at the sides and 5 at the top.
        FillBox(img, base - vec2(0.0f, 45.0f), vec2(34.0f, 45.0f), Rgb(0xF4EEE0));
        FillBox(img, base - vec2(0.0f, 45.0f), vec2(28.0f, 40.0f), Rgb(0x7A2420));
        Stroke(img, base + vec2(-28.0f, -85.0f), base + vec2(28.0f, -5.0f), 3.0f, Rgb(0xF4EEE0));
        Stroke(img, base + vec2(28.0f, -85.0f), base + vec2(-28.0f, -5.0f), 3.0f, Rgb(0xF4EEE0));
        FillBox(img, base - vec2(0.0f, 150.0f), vec2(16.0f, 14.0f), Rgb(0xF4EEE0));
        FillBox(img, base - vec2(0.0f, 150.0f), vec2(12.0f, 10.0f), Rgb(0x2B2B33));
        const vec2 silo = base + vec2(170.0f, 0.0f);
        PaintShape(
            img, {silo.x - 36.0f, silo.y - 220.0f, silo.x + 36.0f, silo.y},
            [=](vec2 p) { return sdf::Box(p, silo - vec2(0.0f, 110.0f), vec2(34.0f, 110.0f)); },
            [=](vec2 p) {
                // Brightness climbs from 0.7 at the left edge to 1.2 at the right, which makes the
                // flat box look round.
                const float round = 0.7f + 0.5f * std::clamp((p.x - silo.x + 34.0f) / 68.0f, 0.0f, 1.0f);
                const float band = std::fmod(p.y, 22.0f) < 2.0f ? 0.8f : 1.0f;
                return Rgb(0xB9B2A8) * round * band;
            });
        // Centred on the silo's top edge with the same half width, so the upper half shows as a
        // dome.
        FillCircle(img, silo - vec2(0.0f, 220.0f), 34.0f, Rgb(0x8A8A92));
    }
    // Pumpkins by the barn and the path.
    for (int i = 0; i < 22; ++i) {
        const vec2 c = rng.InBox(1020.0f, 720.0f, 1560.0f, 860.0f);
        const float r = rng.Range(10.0f, 20.0f);
        // Five overlapping ellipses make the ribs; the outermost are darkened to 0.84.
        for (int k = -2; k <= 2; ++k) {
            FillEllipse(img, c + vec2(static_cast<float>(k) * r * 0.3f, 0.0f), vec2(r * 0.45f, r * 0.8f),
                        Rgb(0xE8741E) * (1.0f - 0.08f * std::abs(static_cast<float>(k))));
        }
        FillBox(img, c - vec2(0.0f, r * 0.85f), vec2(r * 0.1f, r * 0.2f), Rgb(0x4E6B2A));
    }
    // Big trees framing the view.
    for (int i = 0; i < 6; ++i) {
        const bool left = i % 2 == 0;
        const float x = left ? rng.Range(-40.0f, 200.0f) : rng.Range(1420.0f, 1640.0f);
        const float y = rng.Range(880.0f, 1150.0f);
        const vec3 leaves = LeafColour(rng);
        DrawLeafyTree(img, vec2(x, y), rng.Range(190.0f, 280.0f), leaves, rng, vec4(Rgb(0xF1C40F), 1.0f));
    }
    // Fallen leaves everywhere on the ground, and a few toadstools.
    for (int i = 0; i < 6000; ++i) {
        // The square root crowds leaves toward the viewer: half of them land below row 1036 rather
        // than row 920.
        const float y = 640.0f + 560.0f * std::sqrt(rng.Unit());
        const float x = rng.Range(0.0f, Fx(W));
        if (std::abs(x - RiverCentre(y)) < RiverHalfWidth(y) + 2.0f) continue;
        // The short circuit means the chance is drawn just for leaves on the path, of which about
        // a fifth are kept.
        if (OnPath(vec2(x, y)) && rng.Chance(0.8f)) continue;
        const float depth = (y - 640.0f) / 560.0f;
        const float r = 1.5f + 6.0f * depth;
        // Half a turn is enough, as a box looks the same after turning by pi.
        const float a = rng.Range(0.0f, 3.14159f);
        const vec3 colour = LeafColour(rng);
        // Subtracting r * 0.3 rounds and grows the box. Its farthest point is then about 1.4 r
        // from the centre, inside the 1.6 r bounds.
        PaintSolid(
            img, Around(vec2(x, y), r * 1.6f),
            [=](vec2 p) { return sdf::Box(p, vec2(x, y), vec2(r, r * 0.45f), a) - r * 0.3f; }, colour);
    }
    // The dirt path, with a few leaves left on it.
    for (int i = 0; i < 1400; ++i) {
        // One t drives row, width and patch size, so patches grow from 3 at the far end to 15 near
        // the viewer.
        const float t = rng.Unit();
        const float y = 830.0f + t * 380.0f;
        const float half = PathHalfWidth(y);
        const float x = PathCentre(y) + rng.Range(-half, half);
        const float size = 3.0f + 12.0f * t;
        FillEllipse(img, vec2(x, y), vec2(size, size * 0.5f), Hsv(0.08f, 0.4f, rng.Range(0.45f, 0.7f)), 0.8f);
    }
    for (int i = 0; i < 12; ++i) {
        const vec2 c = rng.InBox(80.0f, 950.0f, 1500.0f, 1180.0f);
        // The margin of 20 exceeds the cap's half width of 13, so a toadstool beside the river
        // does not hang over the water.
        if (std::abs(c.x - RiverCentre(c.y)) < RiverHalfWidth(c.y) + 20.0f || OnPath(c)) continue;
        FillBox(img, c, vec2(3.0f, 9.0f), Rgb(0xF2EAD8));
        FillEllipse(img, c - vec2(0.0f, 9.0f), vec2(13.0f, 7.0f), Rgb(0xD7263D));
        for (int k = 0; k < 4; ++k)
            FillCircle(img, c + vec2(-7.0f + 4.5f * static_cast<float>(k), -11.0f), 1.6f, vec3(1.0f));
    }
    // Grain goes on last so that it covers the finished scene evenly.
    AddGrain(img, 72u, 0.03f, 0.08f);
    return img;
}

}  // namespace tessaro::assetgen
