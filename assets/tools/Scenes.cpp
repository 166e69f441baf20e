// Scenes: a harbour town, a city at night, a coral reef, planets in space.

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

constexpr int W = kPictureWidth;
constexpr int H = kPictureHeight;

float Fx(int v) {
    return static_cast<float>(v);
}

// A boat on the water line `c` (middle of the hull's top), `length` pixels long, with its
// reflection below it.
void DrawBoat(Image& img, vec2 c, float length, vec3 hull, vec3 trim, Rng& rng, bool sail) {
    const float h = length * 0.16f;
    // Gives the hull's six corners around c, with flip set to -1 turning them upside down. Later
    // lines pick corners by index (0 and 1 are the ends of the top edge, 5 and 2 the ends of the
    // lower stripe), so their order must not change.
    auto hullShape = [=](float flip) {
        return std::array<vec2, 6>{
            c + vec2(-length * 0.5f, -h * 0.2f * flip), c + vec2(length * 0.52f, -h * 0.45f * flip),
            c + vec2(length * 0.38f, h * 0.7f * flip),  c + vec2(length * 0.1f, h * flip),
            c + vec2(-length * 0.3f, h * flip),         c + vec2(-length * 0.45f, h * 0.55f * flip)};
    };
    // The reflection: the hull mirrored about the water line, darker and wavering.
    const vec2 mirror = c + vec2(0.0f, 2.0f * h);
    const std::array<vec2, 6> down = hullShape(-1.0f);
    std::array<vec2, 6> reflected{};
    for (size_t i = 0; i < down.size(); ++i) reflected[i] = down[i] + (mirror - c);
    // The sine moves the edge in and out by up to 1.5 pixels as the row changes, repeating about
    // every seven rows, which makes the outline waver.
    PaintShape(
        img, BoundsOf(reflected),
        [&](vec2 p) { return sdf::Polygon(p, reflected) + 1.5f * std::sin(p.y * 0.9f); },
        [=](vec2) { return hull * 0.55f; }, 0.55f);
    const std::array<vec2, 6> up = hullShape(1.0f);
    std::array<vec2, 6> shape{};
    for (size_t i = 0; i < up.size(); ++i) shape[i] = up[i] + vec2(0.0f, h);
    FillPolygon(img, shape, hull);
    Stroke(img, shape[0], shape[1], std::max(1.0f, h * 0.12f), trim);
    Stroke(img, shape[5] + vec2(2.0f, -h * 0.2f), shape[2] + vec2(-2.0f, -h * 0.25f),
           std::max(0.8f, h * 0.08f), trim, 0.8f);
    // A sailing boat takes three or four draws and a motor boat none, so changing one boat's kind
    // changes the look of those painted after it.
    if (sail) {
        const vec2 mast = c + vec2(length * 0.05f, 0.0f);
        const float tall = length * rng.Range(0.9f, 1.2f);
        Stroke(img, mast, mast - vec2(0.0f, tall), std::max(1.0f, length * 0.012f), Rgb(0x5A4030));
        const std::array<vec2, 3> main = {mast - vec2(2.0f, tall * 0.95f), mast - vec2(2.0f, h * 0.6f),
                                          mast - vec2(length * 0.42f, h * 0.6f)};
        const vec3 cloth = rng.Chance(0.7f) ? Rgb(0xFAF6EE) : Hsv(rng.Unit(), 0.6f, 0.95f);
        FillPolygon(img, main, cloth);
        const std::array<vec2, 3> jib = {mast + vec2(2.0f, -tall * 0.85f), mast + vec2(2.0f, -h * 0.8f),
                                         mast + vec2(length * 0.36f, -h * 0.8f)};
        FillPolygon(img, jib, cloth * 0.88f);
        if (rng.Chance(0.5f)) {
            // The last corner mixes the sail's peak and its outer foot by 0.35 and 0.65. The
            // weights add up to one, so the corner lies on the slanting edge and the band does not
            // stick out there.
            const std::array<vec2, 4> band = {
                main[0] + vec2(0.0f, tall * 0.5f), main[1] - vec2(0.0f, tall * 0.15f),
                main[1] * 0.5f + main[2] * 0.5f - vec2(length * 0.0f, tall * 0.15f),
                main[0] * 0.35f + main[2] * 0.65f};
            FillPolygon(img, band, trim, 0.8f);
        }
    } else {
        const vec2 cabin = c + vec2(-length * 0.05f, -h * 0.6f);
        FillBox(img, cabin, vec2(length * 0.16f, h * 0.65f), Rgb(0xF2EEE4));
        FillBox(img, cabin + vec2(length * 0.05f, -h * 0.15f), vec2(length * 0.06f, h * 0.22f),
                Rgb(0x5C7EA0));
        FillBox(img, cabin - vec2(length * 0.07f, h * 0.15f), vec2(length * 0.05f, h * 0.22f), Rgb(0x5C7EA0));
        Stroke(img, cabin + vec2(0.0f, -h * 0.6f), cabin + vec2(0.0f, -h * 2.6f),
               std::max(0.8f, length * 0.01f), Rgb(0x4A4A4A));
        FillBox(img, c + vec2(length * 0.3f, -h * 0.25f), vec2(length * 0.05f, h * 0.25f), trim);
    }
}

}  // namespace

// Painted from back to front, sky first and grain last. One Rng feeds all the placed shapes, so
// adding, removing or reordering a draw changes the shapes after it; the noise patterns have their
// own literal seeds and stay put.
Image PaintHarbour() {
    Image img(W, H);
    Rng rng(505);
    const int waterLine = 700;
    // The gradient reaches its last, warm stop at about row 400, well above the water line at 700,
    // so the pale glow shows behind the headland and not just at the water.
    ShadeAll(img, [&](int x, int y, vec3) {
        const float t = static_cast<float>(y) / 400.0f;
        const float drift = Fbm(Fx(x) / 500.0f, static_cast<float>(y) / 300.0f, 15u, 3);
        return Gradient({{0.0f, Rgb(0x2C6CC8)}, {0.6f, Rgb(0x7FB4E6)}, {1.0f, Rgb(0xF3DEC0)}},
                        t + 0.2f * (drift - 0.5f));
    });
    // Two layers: long thin streaks first, stretched 380 by 24, then rounder clouds of 200 by 80
    // over them. Both bands begin above the picture so that the clouds do not fade out at its top
    // edge.
    AddClouds(img, {0.0f, -60.0f, Fx(W), 260.0f}, 33u, Rgb(0xF4F8FF), Rgb(0x9FB4D8), 0.46f,
              vec2(380.0f, 24.0f), 0.7f);
    AddClouds(img, {0.0f, -40.0f, Fx(W), 380.0f}, 28u, Rgb(0xFFFFFF), Rgb(0x98A8C8), 0.42f,
              vec2(200.0f, 80.0f));
    // A green headland behind the town.
    PaintShape(
        img, {0.0f, 180.0f, Fx(W), Fx(waterLine)},
        [](vec2 p) {
            // The ridge is a bell curve around x = 500: row 210 at its peak, about 286 at x = 920
            // and close to 330 at the far right, before noise lowers it by up to about 60 rows.
            // Subtracting p.y makes the result negative below the ridge, which is the side that
            // gets painted.
            return 330.0f - 120.0f * std::exp(-std::pow((p.x - 500.0f) / 420.0f, 2.0f)) +
                   60.0f * Fbm1(p.x / 160.0f, 111u, 4) - p.y;
        },
        [](vec2 p) {
            const float n = Fbm(p.x / 16.0f, p.y / 12.0f, 112u, 5);
            return glm::mix(Rgb(0x2F5E2A), Rgb(0x8AAE4E), n);
        });
    for (int i = 0; i < 140; ++i) {
        const float x = rng.Range(0.0f, Fx(W));
        const float y = rng.Range(300.0f, 460.0f);
        const float size = rng.Range(12.0f, 30.0f);
        // The braces fix the order, hue first and then brightness. Passed as two arguments of Hsv,
        // the draws could swap between compilers.
        const vec2 hv{rng.Range(0.24f, 0.34f), rng.Range(0.3f, 0.5f)};
        DrawLeafyTree(img, vec2(x, y), size, Hsv(hv.x, 0.6f, hv.y), rng);
    }
    // The town: rows of tall houses climbing the hill, each its own colour.
    const std::array<int, 12> walls = {0xF2C14E, 0xF78154, 0xE4572E, 0x4D9DE0, 0xF6E7CB, 0xE9A3C0,
                                       0x7BC67E, 0xF4A259, 0xB4A0E5, 0xE15554, 0xFFD6A5, 0x8DD3C7};
    // Rows run from the top of the hill downward, with feet from row 420 to 672, so a lower row
    // hides the feet of the one behind. Houses grow from 0.75 to 1.17 of full size on the way,
    // while the row's right end moves in from 1150 to 910.
    for (int row = 0; row < 7; ++row) {
        const float baseY = 420.0f + static_cast<float>(row) * 42.0f;
        float x = -20.0f + rng.Range(0.0f, 30.0f);
        const float scale = 0.75f + 0.07f * static_cast<float>(row);
        while (x < 1150.0f - static_cast<float>(row) * 40.0f) {
            const float w = rng.Range(34.0f, 62.0f) * scale;
            const float h = rng.Range(60.0f, 110.0f) * scale;
            // Colour and brightness are drawn in separate statements, because two draws in one
            // product would have no fixed order.
            const vec3 paint = Rgb(walls[static_cast<size_t>(rng.Below(12))]);
            const vec3 wall = paint * rng.Range(0.88f, 1.05f);
            const vec2 c(x + w * 0.5f, baseY - h * 0.5f);
            FillBox(img, c, vec2(w * 0.5f, h * 0.5f), wall);
            FillBox(img, c - vec2(w * 0.35f, 0.0f), vec2(w * 0.15f, h * 0.5f), wall * 0.82f, 0.0f, 0.6f);
            // Roof: flat terracotta or a low gable.
            const std::array<vec2, 3> roof = {vec2(x - 2.0f, baseY - h),
                                              vec2(x + w * 0.5f, baseY - h - w * 0.28f),
                                              vec2(x + w + 2.0f, baseY - h)};
            const vec2 tile{rng.Range(0.02f, 0.06f), rng.Range(0.55f, 0.75f)};
            FillPolygon(img, roof, Hsv(tile.x, 0.7f, tile.y));
            // Windows with green or blue shutters.
            const vec3 shutter = rng.Chance(0.5f) ? Rgb(0x2E7D4F) : Rgb(0x2F5D8C);
            const int cols = w > 45.0f ? 3 : 2;
            // House height and window spacing both carry the scale, so it cancels out: heights of
            // 60 to 110 over a spacing of 22 give two to four rows of windows in any street.
            const int rows = static_cast<int>(h / (22.0f * scale));
            for (int j = 0; j < rows; ++j) {
                for (int i = 0; i < cols; ++i) {
                    const vec2 wc(x + w * (static_cast<float>(i) + 0.5f) / static_cast<float>(cols),
                                  baseY - h + 14.0f * scale + static_cast<float>(j) * 22.0f * scale);
                    const vec2 half(3.2f * scale, 5.5f * scale);
                    // Takes a draw for each window, so a house's width and height decide how far
                    // the stream has moved when the next house starts.
                    FillBox(img, wc, half, rng.Chance(0.2f) ? Rgb(0xFFE7A0) : Rgb(0x2A2A35));
                    FillBox(img, wc - vec2(half.x * 1.9f, 0.0f), vec2(half.x * 0.8f, half.y), shutter);
                    FillBox(img, wc + vec2(half.x * 1.9f, 0.0f), vec2(half.x * 0.8f, half.y), shutter);
                }
            }
            // The narrowest house is about 25 pixels wide and the gap is never below -2, so x
            // always advances and the loop ends. A negative gap lets neighbours overlap slightly.
            x += w + rng.Range(-2.0f, 3.0f);
        }
    }
    // Olive groves and a few farmhouses on the slope beyond the town.
    for (int i = 0; i < 170; ++i) {
        const vec2 base = rng.InBox(1080.0f, 380.0f, 1620.0f, 690.0f);
        // About one in twelve spots gets a farmhouse. Its wall colour is the sole draw among the
        // arguments, and DrawHouse makes its own draws after that, so the order is fixed. At a
        // width of 40 the house has a single window.
        if (rng.Chance(0.08f)) {
            DrawHouse(img, base, vec2(40.0f, 28.0f), Rgb(walls[static_cast<size_t>(rng.Below(12))]),
                      Rgb(0xB5452F), rng, false);
        } else {
            const float size = rng.Range(14.0f, 30.0f);
            const vec2 hv{rng.Range(0.2f, 0.3f), rng.Range(0.35f, 0.55f)};
            DrawLeafyTree(img, base, size, Hsv(hv.x, 0.45f, hv.y), rng);
        }
    }
    // A church tower with its bell.
    PaintShape(
        img, {594.0f, 220.0f, 646.0f, 440.0f},
        [](vec2 p) { return sdf::Box(p, vec2(620.0f, 330.0f), vec2(26.0f, 110.0f)); },
        [](vec2 p) {
            // Courses are 9 pixels high and stones 12 wide, with odd courses shifted by half a
            // stone. At (605, 305) the course is 33, so the shift is 6 and the stone is column 50;
            // the pair is hashed, which gives a stone one shade over its whole area.
            const float row = std::floor(p.y / 9.0f);
            const float col = std::floor((p.x + std::fmod(row, 2.0f) * 6.0f) / 12.0f);
            const bool mortar = std::fmod(p.y, 9.0f) < 1.2f;
            const vec3 stone = glm::mix(Rgb(0xD9C9AE), Rgb(0xF4EAD6), HashUnit(int(col), int(row), 116u));
            return (mortar ? stone * 0.8f : stone) * (p.x < 612.0f ? 0.85f : 1.0f);
        });
    // The circle's radius equals the box's half width, so box and circle together make a window
    // with a round top.
    for (int k = 0; k < 3; ++k) {
        const vec2 c(620.0f, 300.0f + 45.0f * static_cast<float>(k));
        FillBox(img, c, vec2(6.0f, 11.0f), Rgb(0x3A3A48));
        FillCircle(img, c - vec2(0.0f, 11.0f), 6.0f, Rgb(0x3A3A48));
    }
    const std::array<vec2, 3> spire = {vec2(590.0f, 222.0f), vec2(620.0f, 150.0f), vec2(650.0f, 222.0f)};
    FillPolygon(img, spire, Rgb(0xB5452F));
    FillCircle(img, vec2(620.0f, 260.0f), 12.0f, Rgb(0xF4F0E6));
    FillCircle(img, vec2(620.0f, 260.0f), 10.0f, Rgb(0x3A3A48));
    // The lighthouse on its rocks.
    {
        // Rocks come before the tower, whose foot at row 650 then stands in front of them. Some
        // reach below row 700, and the reflection later replaces those parts. InBox also serves
        // for the two radii, as it draws x before y.
        for (int i = 0; i < 30; ++i) {
            const vec2 c = vec2(1300.0f, Fx(waterLine)) + rng.InBox(-170.0f, -70.0f, 190.0f, 0.0f);
            const vec2 r = rng.InBox(20.0f, 14.0f, 50.0f, 30.0f);
            FillEllipse(img, c, r, Hsv(0.08f, 0.12f, rng.Range(0.35f, 0.6f)));
        }
        const vec2 foot(1320.0f, 650.0f);
        const float tall = 330.0f;
        PaintShape(
            img, {foot.x - 45.0f, foot.y - tall, foot.x + 45.0f, foot.y},
            [=](vec2 p) {
                // t runs from 0 at the foot to 1 at the top, narrowing the half width from 42 to
                // 26. The larger of the two distances is negative just where both are, so it cuts
                // the sloping sides off at the top and the foot.
                const float t = (foot.y - p.y) / tall;
                return std::max(std::abs(p.x - foot.x) - (42.0f - 16.0f * t),
                                std::abs(p.y - (foot.y - tall * 0.5f)) - tall * 0.5f);
            },
            [=](vec2 p) {
                // 330 pixels in steps of 55 make six bands, red at the foot and alternating up to
                // white at the top. Changing the height without the step would leave a partial
                // band.
                const int band = static_cast<int>((foot.y - p.y) / 55.0f);
                const float row = std::floor(p.y / 8.0f);
                const float brick =
                    HashUnit(int(std::floor((p.x + std::fmod(row, 2.0f) * 5.0f) / 10.0f)), int(row), 117u);
                const vec3 c = (band % 2 ? Rgb(0xF7F3EA) : Rgb(0xD62828)) * (0.9f + 0.12f * brick) *
                               (std::fmod(p.y, 8.0f) < 1.0f ? 0.85f : 1.0f);
                return c * (0.75f + 0.35f * std::clamp((p.x - foot.x + 30.0f) / 60.0f, 0.0f, 1.0f));
            });
        FillBox(img, foot - vec2(0.0f, tall + 25.0f), vec2(24.0f, 25.0f), Rgb(0xFFF2B0));
        FillBox(img, foot - vec2(0.0f, tall + 25.0f), vec2(2.0f, 25.0f), Rgb(0x333333));
        const std::array<vec2, 3> cap = {foot + vec2(-30.0f, -tall - 50.0f), foot + vec2(0.0f, -tall - 85.0f),
                                         foot + vec2(30.0f, -tall - 50.0f)};
        FillPolygon(img, cap, Rgb(0x2B2B3A));
        FillBox(img, foot - vec2(0.0f, tall), vec2(34.0f, 4.0f), Rgb(0x2B2B3A));
    }
    // Overwrites all rows from 700 down with a mirror of rows 699 to 200. The town, church and
    // lighthouse therefore have to be finished by now, and the glints, quay and boats must wait
    // until after it.
    ReflectBelow(img, waterLine, 0, W, 113u, Rgb(0x1E5F8C), 0.4f);
    for (int i = 0; i < 1600; ++i) {
        const float y = rng.Range(Fx(waterLine) + 2.0f, Fx(H));
        const float x = rng.Range(0.0f, Fx(W));
        // Glints lengthen toward the viewer: the factor is about 0.4 at the water line and 2.07 at
        // the bottom edge, so the longest reach some 29 pixels to either side.
        const float len = rng.Range(3.0f, 14.0f) * (0.4f + (y - Fx(waterLine)) / 300.0f);
        Stroke(img, vec2(x - len, y), vec2(x + len, y), 0.9f,
               rng.Chance(0.5f) ? Rgb(0xD8ECF4) : Rgb(0x0E3A5C), 0.35f);
    }
    // The stone quay along the left with crates, barrels and bollards.
    PaintShape(
        img, {0.0f, 820.0f, 700.0f, Fx(H)},
        [](vec2 p) {
            // Taking the larger distance keeps the overlap of two shapes: the polygon and all that
            // lies below row 870. The quay's top edge is therefore row 870, although the polygon
            // starts at 860.
            return std::max(870.0f - p.y, sdf::Polygon(p, std::array<vec2, 4>{
                                                              vec2(-10.0f, 860.0f), vec2(560.0f, 860.0f),
                                                              vec2(760.0f, 1210.0f), vec2(-10.0f, 1210.0f)}));
        },
        [](vec2 p) {
            // Blocks are 48 by 26 pixels with odd rows shifted by half a block. The shift has to
            // be the same in col and fx, or the shade would change in the middle of a block
            // instead of at its mortar line.
            const float row = std::floor(p.y / 26.0f);
            const float col = std::floor((p.x + std::fmod(row, 2.0f) * 24.0f) / 48.0f);
            const float fx = std::fmod(p.x + std::fmod(row, 2.0f) * 24.0f, 48.0f), fy = std::fmod(p.y, 26.0f);
            const float mortar = (fx < 2.5f || fy < 2.5f) ? 0.6f : 1.0f;
            return glm::mix(Rgb(0x8C7A66), Rgb(0xC9B79C), HashUnit(int(col), int(row), 114u)) * mortar *
                   (0.9f + 0.2f * Fbm(p.x / 6.0f, p.y / 6.0f, 115u, 2));
        });
    FillBox(img, vec2(280.0f, 866.0f), vec2(300.0f, 6.0f), Rgb(0x6E5E4E));
    for (int i = 0; i < 5; ++i) {
        const vec2 b(60.0f + 120.0f * static_cast<float>(i), 885.0f);
        FillBox(img, b, vec2(9.0f, 16.0f), Rgb(0x2E2E36));
        FillEllipse(img, b - vec2(0.0f, 16.0f), vec2(12.0f, 5.0f), Rgb(0x3A3A44));
    }
    for (int i = 0; i < 9; ++i) {
        const vec2 c = rng.InBox(40.0f, 960.0f, 560.0f, 1160.0f);
        // Crate and barrel each take two more draws, so the choice between them does not disturb
        // the shapes that follow.
        if (rng.Chance(0.5f)) {
            const float s = rng.Range(28.0f, 44.0f);
            FillBox(img, c, vec2(s), Rgb(0xB07A45) * rng.Range(0.85f, 1.1f));
            Stroke(img, c - vec2(s), c + vec2(s), 3.0f, Rgb(0x7A522C));
            Stroke(img, c + vec2(-s, s), c + vec2(s, -s), 3.0f, Rgb(0x7A522C));
            FillBox(img, c, vec2(s), Rgb(0x5A3A20), 0.0f, 0.0f);
        } else {
            const float r = rng.Range(20.0f, 30.0f);
            FillBox(img, c, vec2(r, r * 1.3f), Rgb(0x8E5A32) * rng.Range(0.85f, 1.1f));
            FillBox(img, c - vec2(0.0f, r * 0.7f), vec2(r, 3.0f), Rgb(0x444444));
            FillBox(img, c + vec2(0.0f, r * 0.7f), vec2(r, 3.0f), Rgb(0x444444));
        }
    }
    // Coils of rope and a fishing net heap.
    for (int i = 0; i < 3; ++i) {
        const vec2 c = rng.InBox(100.0f, 920.0f, 500.0f, 1150.0f);
        for (int k = 0; k < 5; ++k) {
            // Five rings with radii from 8 to 24. Taking 1.5 from the absolute distance keeps a
            // band about 3 pixels wide around the outline instead of a filled ellipse, and the
            // bounds are 3 pixels larger to hold it.
            const float r = 8.0f + 4.0f * static_cast<float>(k);
            PaintSolid(
                img, Around(c, r + 3.0f),
                [=](vec2 p) { return std::abs(sdf::Ellipse(p, c, vec2(r, r * 0.5f))) - 1.5f; },
                Rgb(0xD9C08A));
        }
    }
    // Boats across the water, far ones small.
    struct Mooring {
        vec2 c;
        float length;
    };
    std::vector<Mooring> boats;
    for (int i = 0; i < 16; ++i) {
        const float depth = rng.Unit();
        // Squaring the depth crowds the boats toward the far shore: half of them land above row
        // 835 in a range from 730 to 1150. Length follows the row, from about 87 pixels at the far
        // end to 317 at the near end.
        const float y = Fx(waterLine) + 30.0f + depth * depth * 420.0f;
        const float length = 70.0f + (y - Fx(waterLine)) * 0.55f;
        float x = rng.Range(560.0f, 1560.0f);
        // Far boats get a second draw that spreads them over the left and middle too. The others
        // keep centres at x = 560 or more, to the right of the quay's upper corner. The first draw
        // is spent either way.
        if (y < 820.0f) x = rng.Range(40.0f, 1200.0f);
        boats.push_back({vec2(x, y), length});
    }
    // Sorted by row so that nearer boats cover farther ones. Colours and sails are drawn after the
    // sort, so they are handed out in order of distance, not in order of creation.
    std::sort(boats.begin(), boats.end(), [](const Mooring& a, const Mooring& b) { return a.c.y < b.c.y; });
    const std::array<int, 8> hulls = {0x1D4E89, 0xD62828, 0xF7F7F2, 0x2A9D8F,
                                      0xF4A261, 0x264653, 0xE9C46A, 0x6A4C93};
    for (const Mooring& b : boats) {
        const vec3 hull = Rgb(hulls[static_cast<size_t>(rng.Below(8))]);
        const vec3 trim = Rgb(hulls[static_cast<size_t>(rng.Below(8))]) * 1.1f;
        const bool sail = rng.Chance(0.55f);
        DrawBoat(img, b.c, b.length, hull, trim, rng, sail);
    }
    for (int i = 0; i < 16; ++i) {
        const vec2 c = rng.InBox(60.0f, 60.0f, 1540.0f, 520.0f);
        DrawBird(img, c, rng.Range(14.0f, 30.0f), Rgb(0xF4F4F4));
        // The darker bird sits 1.5 pixels lower with a span of its own, so it seldom matches the
        // pale one exactly.
        DrawBird(img, c + vec2(0.0f, 1.5f), rng.Range(14.0f, 30.0f) * 0.9f, Rgb(0x555555));
    }
    AddGrain(img, 65u, 0.03f, 0.08f);
    return img;
}

namespace {

// A firework: rays of sparks from a centre, fading outward.
void DrawFirework(Image& img, vec2 c, float radius, vec3 colour, Rng& rng) {
    // The glow goes down first so that the sparks stay crisp on top of it.
    Glow(img, c, radius * 1.5f, colour, 0.35f);
    const int rays = 28 + rng.Below(20);
    for (int i = 0; i < rays; ++i) {
        const float a = 6.2832f * static_cast<float>(i) / static_cast<float>(rays) + rng.Range(-0.05f, 0.05f);
        const float len = radius * rng.Range(0.7f, 1.0f);
        // The extra 0.15 pushes sparks down in proportion to their distance, so a burst sags: at
        // 100 pixels out, by 15 pixels.
        const vec2 d(std::cos(a), std::sin(a) + 0.15f);
        for (int k = 0; k < 6; ++k) {
            // t runs from 0 to 5/6: sparks go from white toward the burst's colour, shrink from
            // 3.2 to 1.7 pixels and fade from 0.9 to about 0.48, at 0.3 to 0.88 of the ray's
            // length.
            const float t = static_cast<float>(k) / 6.0f;
            FillCircle(img, c + d * len * (0.3f + 0.7f * t), 3.2f - 1.8f * t, glm::mix(vec3(1.0f), colour, t),
                       0.9f - 0.5f * t);
        }
    }
}

}  // namespace

// Built from far to near like the harbour, with its own seed. Towers and bridge come before the
// reflection because it copies them; streaks and boats come after because it would erase them.
Image PaintSkyline() {
    Image img(W, H);
    Rng rng(606);
    const int waterLine = 880;
    ShadeAll(img, [&](int x, int y, vec3) {
        const float t = static_cast<float>(y) / static_cast<float>(waterLine);
        const float drift = Fbm(Fx(x) / 400.0f, static_cast<float>(y) / 250.0f, 16u, 4);
        return Gradient(
            {{0.0f, Rgb(0x070B24)}, {0.45f, Rgb(0x1A1F5C)}, {0.8f, Rgb(0x5B2C7A)}, {1.0f, Rgb(0xC0577A)}},
            t + 0.15f * (drift - 0.5f));
    });
    // A faint band of the galaxy across the sky.
    ShadeAll(img, [](int x, int y, vec3 c) {
        const float fx = Fx(x), fy = static_cast<float>(y);
        // A soft stripe whose middle falls from row 140 at the left edge to row 540 at the right.
        // It drops to 0.37 at 110 rows from the middle, and the constant 0.15 added below keeps a
        // little dust over the rest of the sky.
        const float band = std::exp(-std::pow((fy - 140.0f - fx * 0.25f) / 110.0f, 2.0f));
        const float dust = Fbm(fx / 60.0f, fy / 40.0f, 123u, 4);
        return c + Rgb(0x6A5AA8) * (0.15f + band) * SmoothStep(0.35f, 0.75f, dust) * 0.45f;
    });
    for (int i = 0; i < 4000; ++i) {
        const vec2 c = rng.InBox(0.0f, 0.0f, Fx(W), 700.0f);
        const float r = rng.Chance(0.05f) ? rng.Range(1.5f, 2.4f) : rng.Range(0.5f, 1.3f);
        // Three ordered draws kept in one vector: hue, saturation and, in z, the opacity.
        // Brightness stays at 1, so faint stars are made by transparency.
        const vec3 hsa{rng.Range(0.55f, 0.7f), rng.Range(0.0f, 0.3f), rng.Range(0.4f, 1.0f)};
        FillCircle(img, c, r, Hsv(hsa.x, hsa.y, 1.0f), hsa.z);
    }
    AddClouds(img, {0.0f, 100.0f, Fx(W), 560.0f}, 29u, Rgb(0x8A6AAA), Rgb(0x20204A), 0.5f,
              vec2(240.0f, 60.0f), 0.6f);
    // The moon with its seas.
    {
        const vec2 c(1280.0f, 190.0f);
        Glow(img, c, 260.0f, Rgb(0x8F9BD8), 0.45f);
        PaintShape(
            img, Around(c, 80.0f), [=](vec2 p) { return sdf::Circle(p, c, 78.0f); },
            [=](vec2 p) {
                const float n = Fbm(p.x / 22.0f, p.y / 22.0f, 121u, 4);
                return glm::mix(Rgb(0xC9CCD8), Rgb(0xFFF8E6), SmoothStep(0.35f, 0.65f, n));
            });
        for (int i = 0; i < 14; ++i) {
            // Crater centres stay within 62 pixels of the middle and rings within 10.8 of their
            // centres, which is 72.8 in all and inside the moon's radius of 78. The square root
            // spreads them evenly over the disc.
            const float a = rng.Range(0.0f, 6.2832f), d = std::sqrt(rng.Unit()) * 62.0f;
            const vec2 k = c + vec2(std::cos(a), std::sin(a)) * d;
            PaintSolid(
                img, Around(k, 12.0f),
                [=, r = rng.Range(3.0f, 10.0f)](vec2 p) { return std::abs(sdf::Circle(p, k, r)) - 0.8f; },
                Rgb(0xA8AAB8), 0.6f);
        }
    }
    DrawFirework(img, vec2(260.0f, 210.0f), 110.0f, Rgb(0xFF4F79), rng);
    DrawFirework(img, vec2(560.0f, 120.0f), 80.0f, Rgb(0x4FD1FF), rng);
    DrawFirework(img, vec2(860.0f, 260.0f), 95.0f, Rgb(0xFFD24F), rng);
    DrawFirework(img, vec2(1010.0f, 110.0f), 60.0f, Rgb(0x7CFF6B), rng);
    // Three layers of towers: far ones dim and few-lit, near ones tall and bright.
    const std::array<int, 6> warm = {0xFFD37A, 0xFFE9B0, 0xFFB85C, 0xCFE8FF, 0xFFF4D6, 0x9FE0FF};
    // Layers go from far to near, so later towers cover earlier ones. The value near goes 0, 0.5,
    // 1 and drives size, colour, window light and gaps together, while the foot drops from row 872
    // to 880.
    for (int layer = 0; layer < 3; ++layer) {
        const float near = static_cast<float>(layer) / 2.0f;
        float x = -rng.Range(0.0f, 40.0f);
        while (x < Fx(W)) {
            const float w = rng.Range(45.0f, 120.0f) * (0.7f + 0.4f * near);
            const float tall = rng.Range(120.0f, 380.0f);
            // About one tower in eight is half as tall again. The base height was drawn in the
            // statement before, which keeps the two draws in order.
            const float h = tall * (0.6f + 0.55f * near) * (rng.Chance(0.12f) ? 1.5f : 1.0f);
            const float foot = Fx(waterLine) - 4.0f * (2.0f - static_cast<float>(layer));
            const vec3 body = glm::mix(Rgb(0x3A3470), Rgb(0x151528), near) * rng.Range(0.85f, 1.15f);
            const vec2 c(x + w * 0.5f, foot - h * 0.5f);
            // Style 0 keeps a flat roof. The other tops are painted before the facade; the stepped
            // blocks reach 2 pixels below the roof line and 4 into each other, so no sky shows
            // through the joints.
            const int style = rng.Below(4);
            if (style == 3) {
                // A stepped top.
                FillBox(img, c - vec2(0.0f, h * 0.5f + 20.0f), vec2(w * 0.32f, 22.0f), body);
                FillBox(img, c - vec2(0.0f, h * 0.5f + 50.0f), vec2(w * 0.15f, 12.0f), body);
            } else if (style == 2) {
                const std::array<vec2, 3> spire = {vec2(x + w * 0.2f, foot - h),
                                                   vec2(x + w * 0.5f, foot - h - w * 0.9f),
                                                   vec2(x + w * 0.8f, foot - h)};
                FillPolygon(img, spire, body * 1.1f);
                FillCircle(img, vec2(x + w * 0.5f, foot - h - w * 0.9f), 3.0f, Rgb(0xFF3B3B));
            } else if (style == 1) {
                Stroke(img, vec2(x + w * 0.7f, foot - h),
                       vec2(x + w * 0.7f, foot - h - 60.0f * (0.5f + near)), 1.5f, body);
                FillCircle(img, vec2(x + w * 0.7f, foot - h - 60.0f * (0.5f + near)), 2.5f, Rgb(0xFF3B3B));
            }
            // The facade: panels between the floors, lighter on the side that faces the moon.
            PaintShape(
                img, {x, foot - h, x + w, foot},
                [=](vec2 p) { return sdf::Box(p, c, vec2(w * 0.5f, h * 0.5f)); },
                [=](vec2 p) {
                    const float lit = p.x > x + w * 0.6f ? 1.3f : 1.0f;
                    // Panels are counted from the tower's left edge and foot, so the pattern
                    // belongs to the tower and does not slide if the tower moves.
                    const float panel = HashUnit(int((p.x - x) / 9.0f), int((p.y - foot) / 7.0f), 124u);
                    // Far towers brighten from 1 at the roof to 1.6 at the foot, like haze over
                    // the city; for the nearest layer the term vanishes.
                    const float haze = 1.0f + 0.6f * (1.0f - near) * (p.y - (foot - h)) / std::max(h, 1.0f);
                    return body * lit * (0.8f + 0.4f * panel) * haze;
                });
            // Windows: a grid in the tower's own light colour, some floors dark.
            const vec3 light = Rgb(warm[static_cast<size_t>(rng.Below(6))]);
            const float cell = rng.Range(9.0f, 14.0f) * (0.7f + 0.4f * near);
            const float litShare = rng.Range(0.25f, 0.8f) * (0.5f + 0.5f * near);
            // At least one column, since the window spacing divides by it. A width of 100 with
            // cells of 12 gives 7 columns, which are then spread over the 92 usable pixels at
            // about 13.1 apart.
            const int cols = std::max(1, static_cast<int>((w - 8.0f) / cell));
            const int floors = static_cast<int>((h - 10.0f) / cell);
            // One draw seeds a hash for the whole tower. Windows are then decided by their
            // position and not by the Rng, so changing the grid does not alter the towers that
            // follow. Seeds +1 and +2 keep "is it lit" apart from "how bright".
            const std::uint32_t building = static_cast<std::uint32_t>(rng.Next());
            for (int j = 0; j < floors; ++j) {
                // Hashing the floor alone darkens whole floors, about 15 in 100; the test below
                // then thins out single windows on the rest.
                const bool dark = HashUnit(j, 0, building) < 0.15f;
                for (int i = 0; i < cols; ++i) {
                    if (dark || HashUnit(i, j, building + 1u) > litShare) continue;
                    const vec2 wc(
                        x + 4.0f + (static_cast<float>(i) + 0.5f) * (w - 8.0f) / static_cast<float>(cols),
                        foot - h + 8.0f + (static_cast<float>(j) + 0.5f) * cell);
                    FillBox(img, wc, vec2(cell * 0.28f, cell * 0.3f),
                            light * (0.7f + 0.3f * HashUnit(i, j, building + 2u)));
                }
            }
            // Some towers carry a neon band.
            if (layer == 2 && rng.Chance(0.35f)) {
                const vec3 neon = Hsv(rng.Unit(), 0.8f, 1.0f);
                const float y = foot - h * rng.Range(0.2f, 0.8f);
                Glow(img, vec2(c.x, y), w * 0.7f, neon, 0.3f);
                FillBox(img, vec2(c.x, y), vec2(w * 0.42f, 5.0f), neon);
            }
            // Gaps are 2 to 18 pixels in the far layer and 1 to 9 in the near one. They are never
            // negative, so the loop always reaches the right edge.
            x += w + rng.Range(2.0f, 18.0f) * (1.0f - near * 0.5f);
        }
    }
    // A lit bridge across the river.
    {
        const float deck = Fx(waterLine) - 8.0f;
        FillBox(img, vec2(800.0f, deck), vec2(820.0f, 7.0f), Rgb(0x1E1E34));
        for (int t = 0; t < 2; ++t) {
            // Pylons stand at 420 and 1180. The longest cables reach 340 pixels to either side,
            // which leaves 80 pixels of open deck between the two fans.
            const float tx = 420.0f + 760.0f * static_cast<float>(t);
            FillBox(img, vec2(tx, deck - 110.0f), vec2(9.0f, 120.0f), Rgb(0x2A2A44));
            for (int k = -1; k <= 1; k += 2) {
                for (int c = 1; c <= 8; ++c) {
                    const float f = static_cast<float>(c) / 8.0f;
                    // Shorter cables are fixed higher: the anchor slides 60 pixels down the pylon
                    // as the reach grows from an eighth to the full 340.
                    Stroke(img, vec2(tx, deck - 220.0f + f * 60.0f),
                           vec2(tx + static_cast<float>(k) * f * 340.0f, deck - 6.0f), 0.8f, Rgb(0xB0B8D8),
                           0.7f);
                }
            }
        }
        for (int i = 0; i < 60; ++i) {
            const vec2 c(12.0f + 27.0f * static_cast<float>(i), deck - 10.0f);
            FillCircle(img, c, 2.5f, Rgb(0xFFE08A));
            Glow(img, c, 16.0f, Rgb(0xFFC060), 0.3f);
        }
        for (int i = 0; i < 24; ++i) {
            const vec2 car(rng.Range(0.0f, Fx(W)), deck - 3.0f);
            FillBox(img, car, vec2(6.0f, 2.0f), rng.Chance(0.5f) ? Rgb(0xFFF2C0) : Rgb(0xFF3030));
        }
    }
    // Rows 880 to 1199 mirror 879 to 560, so the lower parts of the skyline and the bridge appear
    // in the water, while the moon and the fireworks lie too high to be copied.
    ReflectBelow(img, waterLine, 0, W, 122u, Rgb(0x0A0E2A), 0.3f);
    // Long streaks of reflected light on the water.
    for (int i = 0; i < 1400; ++i) {
        const float y = rng.Range(Fx(waterLine) + 50.0f, Fx(H));
        const float x = rng.Range(0.0f, Fx(W));
        const float len = rng.Range(3.0f, 16.0f) * (0.5f + (y - Fx(waterLine)) / 300.0f);
        // Takes the colour already in the water and brightens it, so a streak matches what is
        // reflected there: a channel of 0.2 becomes 0.41 and one of 0.6 is capped at 1. It needs
        // the reflection in place first, and overlapping streaks brighten further.
        const vec3 c = img.Clamped(static_cast<int>(x), static_cast<int>(y));
        Stroke(img, vec2(x - len, y), vec2(x + len, y), 0.9f, glm::min(c * 1.8f + vec3(0.05f), vec3(1.0f)),
               0.5f);
    }
    // Boats with lanterns.
    for (int i = 0; i < 5; ++i) {
        const vec2 c = rng.InBox(100.0f, 1000.0f, 1500.0f, 1150.0f);
        const float len = rng.Range(90.0f, 150.0f);
        const std::array<vec2, 4> hull = {c + vec2(-len * 0.5f, 0.0f), c + vec2(len * 0.5f, 0.0f),
                                          c + vec2(len * 0.4f, len * 0.12f),
                                          c + vec2(-len * 0.4f, len * 0.12f)};
        FillPolygon(img, hull, Rgb(0x101020));
        FillBox(img, c + vec2(0.0f, -len * 0.06f), vec2(len * 0.2f, len * 0.06f), Rgb(0x22223A));
        for (int k = 0; k < 5; ++k) {
            const vec2 l = c + vec2(-len * 0.4f + len * 0.2f * static_cast<float>(k), -len * 0.18f);
            // A lantern adds its own draw to a fixed step of a fifth, so the hue can pass 1, as in
            // 0.8 + 0.5 = 1.3.
            const vec3 col = Hsv(static_cast<float>(k) / 5.0f + rng.Unit(), 0.6f, 1.0f);
            FillCircle(img, l, 3.0f, col);
            Glow(img, l, 20.0f, col, 0.35f);
        }
    }
    AddGrain(img, 66u, 0.025f, 0.07f);
    return img;
}

namespace {

// A fish facing left or right, with stripes or spots in a second colour.
void DrawFish(Image& img, vec2 c, float length, vec3 body, vec3 pattern, bool left, int style) {
    // All offsets along the fish are multiplied by dir, so one set of numbers serves both
    // directions. Tail and fin are painted before the body, which hides where they join.
    const float dir = left ? -1.0f : 1.0f;
    const vec2 r(length * 0.5f, length * 0.24f);
    const std::array<vec2, 3> tail = {c + vec2(-dir * r.x * 0.8f, 0.0f),
                                      c + vec2(-dir * r.x * 1.35f, -r.y * 1.1f),
                                      c + vec2(-dir * r.x * 1.35f, r.y * 1.1f)};
    FillPolygon(img, tail, pattern * 0.9f);
    const std::array<vec2, 3> fin = {c + vec2(-dir * r.x * 0.3f, -r.y * 0.8f),
                                     c + vec2(dir * r.x * 0.1f, -r.y * 1.5f),
                                     c + vec2(dir * r.x * 0.35f, -r.y * 0.7f)};
    FillPolygon(img, fin, pattern);
    PaintShape(
        img, {c.x - r.x, c.y - r.y, c.x + r.x, c.y + r.y}, [=](vec2 p) { return sdf::Ellipse(p, c, r); },
        [=](vec2 p) {
            // q runs from -1 to 1 over the body, so patterns scale with the fish. Style 0 gives
            // upright stripes, 1 a pale belly below q.y = 0.15, 2 slanting stripes, and other
            // values a plain body. The last factor shades it from 1.4 at the back to 0.7 at the
            // belly.
            const vec2 q = (p - c) / r;
            vec3 col = body;
            if (style == 0 && std::abs(std::sin(q.x * 7.0f)) > 0.75f) col = pattern;
            if (style == 1 && q.y > 0.15f) col = glm::mix(body, vec3(1.0f), 0.6f);
            if (style == 2 && std::fmod(std::abs(q.x * 5.0f + q.y * 2.0f), 2.0f) < 0.6f) col = pattern;
            return col * (1.05f - 0.35f * q.y);
        });
    FillCircle(img, c + vec2(dir * r.x * 0.55f, -r.y * 0.2f), std::max(1.2f, length * 0.06f), vec3(1.0f));
    FillCircle(img, c + vec2(dir * r.x * 0.57f, -r.y * 0.2f), std::max(0.7f, length * 0.035f), Rgb(0x111111));
}

// A branching coral: strokes that fork as they climb.
void DrawBranchCoral(Image& img, vec2 base, float length, float angle, float width, vec3 colour, Rng& rng,
                     int depth) {
    // Angle 0 points straight up and positive angles lean right, hence sine for x and minus cosine
    // for y.
    const vec2 tip = base + vec2(std::sin(angle), -std::cos(angle)) * length;
    Stroke(img, base, tip, width, colour * (0.8f + 0.06f * static_cast<float>(depth)));
    // Depth counts down to zero and ends the recursion, so it must not start below zero. Starting
    // at 3 gives between 8 and 27 tips and at most 40 strokes.
    if (depth == 0) {
        FillCircle(img, tip, width * 1.1f, glm::min(colour * 1.35f, vec3(1.0f)));
        return;
    }
    const int forks = 2 + rng.Below(2);
    for (int i = 0; i < forks; ++i) {
        // The two draws are named before the recursive call, which goes on drawing from the same
        // Rng: a branch is finished completely before the next one gets its numbers.
        const float shorter = rng.Range(0.6f, 0.85f);
        const float turn = rng.Range(-0.6f, 0.6f);
        DrawBranchCoral(img, tip, length * shorter, angle + turn, width * 0.75f, colour, rng, depth - 1);
    }
}

}  // namespace

// Layers run from the open water through far reef, sand, rocks, kelp and coral to the animals,
// with specks and bubbles over them all. Within one kind the shapes are not sorted by depth; the
// later one simply covers the earlier.
Image PaintReef() {
    Image img(W, H);
    Rng rng(707);
    // Water: bright near the surface, deep blue below, with shafts of light.
    ShadeAll(img, [&](int x, int y, vec3) {
        const float fx = Fx(x), fy = static_cast<float>(y);
        const float t = fy / Fx(H);
        vec3 c = Gradient(
            {{0.0f, Rgb(0x5FD3E8)}, {0.35f, Rgb(0x1E8FC0)}, {0.75f, Rgb(0x0E4C8A)}, {1.0f, Rgb(0x0A3466)}},
            t + 0.08f * (Fbm(fx / 300.0f, fy / 300.0f, 17u, 3) - 0.5f));
        // The noise depends on x + 0.35 y alone, so it is constant along slanting lines: (100, 0)
        // and (65, 100) get the same value. That turns noise into straight shafts, and the factor
        // 1 - t fades them out at the bottom.
        const float shaft = Fbm((fx + fy * 0.35f) / 60.0f, 0.3f, 131u, 3);
        c += vec3(0.5f, 0.6f, 0.5f) * SmoothStep(0.5f, 0.72f, shaft) * (1.0f - t) * 0.45f;
        // Caustic ripples under the surface.
        if (fy < 120.0f) {
            const float ripple = std::abs(Fbm(fx / 35.0f, fy / 12.0f, 132u, 3) - 0.5f);
            c += vec3(0.35f) * SmoothStep(0.05f, 0.0f, ripple) * (1.0f - fy / 120.0f);
        }
        return c;
    });
    // Far reef silhouettes in the blue.
    PaintShape(
        img, {0.0f, 650.0f, Fx(W), Fx(H)},
        [](vec2 p) { return 760.0f + 80.0f * (Fbm1(p.x / 120.0f, 133u, 4) - 0.5f) * 2.0f - p.y; },
        [](vec2 p) {
            return glm::mix(Rgb(0x1B5F86), Rgb(0x2C7A9A), Fbm(p.x / 20.0f, p.y / 20.0f, 134u, 4));
        });
    // Sand with ripples.
    PaintShape(
        img, {0.0f, 930.0f, Fx(W), Fx(H)},
        [](vec2 p) { return 1000.0f + 40.0f * (Fbm1(p.x / 200.0f, 135u, 3) - 0.5f) * 2.0f - p.y; },
        [](vec2 p) {
            // The noise inside the sine bends the ripples, which would otherwise be straight
            // upright bands about 57 pixels apart.
            const float ripple = std::sin(p.x / 9.0f + 6.0f * Fbm(p.x / 100.0f, p.y / 30.0f, 136u, 3));
            const float n = Fbm(p.x / 8.0f, p.y / 8.0f, 137u, 3);
            return glm::mix(Rgb(0xC9B27A), Rgb(0xF2DFA8), 0.5f + 0.25f * ripple + 0.25f * (n - 0.5f));
        });
    // Rocks to carry the coral.
    for (int i = 0; i < 12; ++i) {
        const vec2 c = rng.InBox(0.0f, 930.0f, Fx(W), 1060.0f);
        const vec2 r = rng.InBox(70.0f, 40.0f, 160.0f, 80.0f);
        PaintShape(
            img, {c.x - r.x, c.y - r.y, c.x + r.x, c.y + r.y},
            [=](vec2 p) {
                // Adding noise to the distance roughens the outline, pushing it in or out by up to
                // about 5 pixels. The shading below runs from 1.1 at the rock's top to 0.7 at its
                // foot.
                return sdf::Ellipse(p, c, r) + 10.0f * (Fbm(p.x / 30.0f, p.y / 30.0f, 138u, 3) - 0.5f);
            },
            [=](vec2 p) {
                return glm::mix(Rgb(0x4A4A5E), Rgb(0x8A7F86), Fbm(p.x / 10.0f, p.y / 10.0f, 139u, 4)) *
                       (1.1f - 0.4f * (p.y - c.y + r.y) / (2.0f * r.y));
            });
    }
    // Kelp swaying up from the back.
    for (int i = 0; i < 26; ++i) {
        vec2 p = rng.InBox(0.0f, 900.0f, Fx(W), 1100.0f);
        const float height = rng.Range(250.0f, 650.0f);
        const float phase = rng.Range(0.0f, 6.3f);
        const vec2 hv{rng.Range(0.22f, 0.36f), rng.Range(0.35f, 0.6f)};
        const vec3 colour = Hsv(hv.x, 0.7f, hv.y);
        // Forty short strokes climb a fortieth of the height each, so the stem ends exactly one
        // height above its start. The sideways steps add up from stroke to stroke, which makes a
        // long sway, while the width shrinks from 5 to about 2.
        for (int k = 0; k < 40; ++k) {
            const float t = static_cast<float>(k) / 40.0f;
            const vec2 next = p + vec2(6.0f * std::sin(phase + t * 9.0f), -height / 40.0f);
            Stroke(img, p, next, 5.0f * (1.0f - 0.6f * t), colour);
            // Leaves sit on strokes 2, 6, 10 and so on up to 38, ten in all; the test against 8
            // puts them on the right and left in turn.
            if (k % 4 == 2)
                FillEllipse(img, next + vec2((k % 8 == 2 ? 1.0f : -1.0f) * 10.0f, 0.0f), vec2(11.0f, 4.0f),
                            colour * 1.2f);
            p = next;
        }
    }
    // Corals of many kinds along the floor.
    const std::array<int, 8> corals = {0xFF6F91, 0xFF9671, 0xFFC75F, 0xD65DB1,
                                       0xF9F871, 0x845EC2, 0xFF5E5E, 0x00C9A7};
    for (int i = 0; i < 70; ++i) {
        const vec2 base = rng.InBox(-20.0f, 950.0f, Fx(W) + 20.0f, 1200.0f);
        const vec3 hue = Rgb(corals[static_cast<size_t>(rng.Below(8))]);
        const vec3 colour = hue * rng.Range(0.85f, 1.05f);
        // Corals lower in the picture count as nearer: the size goes from 0.5 at row 950 to 1.5 at
        // row 1200.
        const float size = 0.5f + (base.y - 950.0f) / 250.0f;
        // Just the branching coral and the sea fan draw further numbers, so the kind picked here
        // decides where the stream stands for the next coral.
        switch (rng.Below(4)) {
            case 0:
                DrawBranchCoral(img, base, 45.0f * size, rng.Range(-0.3f, 0.3f), 6.0f * size, colour, rng, 3);
                break;
            case 1: {  // a brain coral
                const vec2 r(50.0f * size, 32.0f * size);
                const vec2 c = base - vec2(0.0f, r.y * 0.6f);
                PaintShape(
                    img, {c.x - r.x, c.y - r.y, c.x + r.x, c.y + r.y},
                    [=](vec2 p) { return sdf::Ellipse(p, c, r); },
                    [=](vec2 p) {
                        // Multiplying the noise by 40 before the sine folds its smooth slopes into
                        // many narrow ridges that follow its contours, which gives the winding
                        // grooves.
                        const float maze = std::abs(std::sin(Fbm(p.x / 14.0f, p.y / 14.0f, 140u, 3) * 40.0f));
                        return colour * (0.65f + 0.4f * maze) *
                               (1.1f - 0.3f * (p.y - c.y + r.y) / (2.0f * r.y));
                    });
                break;
            }
            case 2: {  // a sea fan
                for (int k = 0; k < 22; ++k) {
                    // Dividing by 21 for 22 ribs puts the first at -1.2 and the last at exactly
                    // 1.2 radians, so the fan is symmetrical.
                    const float a = -1.2f + 2.4f * static_cast<float>(k) / 21.0f;
                    const float len = 70.0f * size * rng.Range(0.8f, 1.0f);
                    Stroke(img, base, base + vec2(std::sin(a), -std::cos(a)) * len, 1.2f * size, colour);
                }
                for (int k = 1; k < 5; ++k) {
                    const float rr = 70.0f * size * static_cast<float>(k) / 5.0f;
                    PaintSolid(
                        img, {base.x - rr, base.y - rr, base.x + rr, base.y},
                        [=](vec2 p) {
                            // The large value counts as far outside, so the part below the base is
                            // dropped and the ring becomes an arc.
                            return p.y > base.y ? 1e3f : std::abs(sdf::Circle(p, base, rr)) - 0.8f * size;
                        },
                        colour * 0.9f);
                }
                break;
            }
            default: {  // an anemone
                for (int k = 0; k < 16; ++k) {
                    const float a = -1.3f + 2.6f * static_cast<float>(k) / 15.0f;
                    const float len = 35.0f * size;
                    const vec2 tip = base + vec2(std::sin(a) * len, -std::cos(a) * len * 0.9f);
                    Stroke(img, base, tip, 3.0f * size, colour * 1.1f);
                    FillCircle(img, tip, 3.6f * size, glm::min(colour * 1.4f, vec3(1.0f)));
                }
                // Painted after the arms to cover the point where they meet.
                FillEllipse(img, base, vec2(22.0f * size, 9.0f * size), colour * 0.7f);
                break;
            }
        }
    }
    // Starfish and shells on the sand.
    for (int i = 0; i < 16; ++i) {
        const vec2 c = rng.InBox(0.0f, 1080.0f, Fx(W), 1190.0f);
        const float r = rng.Range(12.0f, 22.0f);
        const float a0 = rng.Range(0.0f, 6.3f);
        const vec3 colour = rng.Chance(0.5f) ? Rgb(0xFF7043) : Rgb(0xE94F8A);
        for (int k = 0; k < 5; ++k) {
            // 1.2566 is a fifth of a full turn. Squashing y by 0.6 lays the starfish flat on the
            // sand.
            const float a = a0 + 1.2566f * static_cast<float>(k);
            Stroke(img, c, c + vec2(std::cos(a), std::sin(a) * 0.6f) * r, r * 0.22f, colour);
        }
        FillCircle(img, c, r * 0.3f, colour * 1.1f);
    }
    // Fish: schools of small ones and single big ones.
    const std::array<int, 10> fishColours = {0xFF8C00, 0xFFD500, 0x00B4D8, 0xF15BB5, 0x9B5DE5,
                                             0x00F5D4, 0xFF595E, 0x8AC926, 0xFFFFFF, 0x1982C4};
    for (int s = 0; s < 12; ++s) {
        const vec2 centre = rng.InBox(100.0f, 120.0f, 1500.0f, 800.0f);
        const vec3 body = Rgb(fishColours[static_cast<size_t>(rng.Below(10))]);
        const vec3 pattern = Rgb(fishColours[static_cast<size_t>(rng.Below(10))]);
        const bool left = rng.Chance(0.5f);
        const float len = rng.Range(18.0f, 30.0f);
        // A school shares colours, direction and style; just position and length differ, by up to
        // 15 percent in length. Twelve schools taken modulo 3 give each of the three styles four
        // times.
        for (int k = 0; k < 22; ++k) {
            const vec2 c = centre + rng.InBox(-150.0f, -60.0f, 150.0f, 60.0f);
            DrawFish(img, c, len * rng.Range(0.85f, 1.15f), body, pattern, left, s % 3);
        }
    }
    for (int i = 0; i < 24; ++i) {
        const vec2 c = rng.InBox(60.0f, 150.0f, 1540.0f, 1050.0f);
        const float len = rng.Range(60.0f, 130.0f);
        const vec3 body = Rgb(fishColours[static_cast<size_t>(rng.Below(10))]);
        const vec3 pattern = Rgb(fishColours[static_cast<size_t>(rng.Below(10))]);
        const bool left = rng.Chance(0.5f);
        DrawFish(img, c, len, body, pattern, left, rng.Below(3));
    }
    // A turtle gliding by.
    {
        const vec2 c(1100.0f, 330.0f);
        for (int k = 0; k < 4; ++k) {
            // The index covers all four corners: 0 and 1 are the left flippers, 2 and 3 the right,
            // and odd ones are lower. Flippers and head come before the shell, which overlaps
            // their inner ends.
            const vec2 d(k < 2 ? -1.0f : 1.0f, k % 2 ? 1.0f : -1.0f);
            FillEllipse(img, c + vec2(d.x * 80.0f, d.y * 55.0f), vec2(45.0f, 16.0f), Rgb(0x6A9A5A));
        }
        FillEllipse(img, c + vec2(125.0f, -5.0f), vec2(34.0f, 24.0f), Rgb(0x7DAF6A));
        FillCircle(img, c + vec2(138.0f, -12.0f), 4.0f, Rgb(0x111111));
        PaintShape(
            img, {c.x - 110.0f, c.y - 75.0f, c.x + 110.0f, c.y + 75.0f},
            [=](vec2 p) { return sdf::Ellipse(p, c, vec2(105.0f, 72.0f)); },
            [=](vec2 p) {
                // Plates of the shell: a coarse hexagonal-looking cell pattern.
                const vec2 q = (p - c) / 26.0f;
                const float cell =
                    std::abs(std::sin(q.x * 2.1f + std::sin(q.y * 2.5f))) * std::abs(std::sin(q.y * 2.4f));
                return glm::mix(Rgb(0x4E3A1E), Rgb(0xA88A3A), SmoothStep(0.1f, 0.5f, cell));
            });
    }
    // Jellyfish drifting in the open water.
    for (int i = 0; i < 5; ++i) {
        const vec2 c = rng.InBox(80.0f, 120.0f, 1520.0f, 650.0f);
        const float r = rng.Range(25.0f, 45.0f);
        const vec3 colour = Hsv(rng.Range(0.75f, 0.95f), 0.45f, 1.0f);
        for (int k = 0; k < 7; ++k) {
            // Seven tentacles start evenly from -0.8 to 0.8 of the radius and hang 12 × 0.22 =
            // 2.64 radii down. The index shifts the phase, so they do not wave in step. The bell
            // follows and covers their upper ends.
            vec2 p = c + vec2(-r * 0.8f + r * 1.6f * static_cast<float>(k) / 6.0f, 0.0f);
            for (int j = 0; j < 12; ++j) {
                const vec2 next =
                    p +
                    vec2(3.0f * std::sin(static_cast<float>(j) * 0.8f + static_cast<float>(k)), r * 0.22f);
                Stroke(img, p, next, 1.4f, colour, 0.6f);
                p = next;
            }
        }
        PaintShape(
            img, {c.x - r, c.y - r, c.x + r, c.y + 2.0f},
            [=](vec2 p) { return std::max(sdf::Circle(p, c, r), p.y - c.y); },
            [=](vec2 p) { return glm::mix(colour, vec3(1.0f), 0.5f * (c.y - p.y) / r); }, 0.75f);
    }
    // Drifting specks in the water.
    for (int i = 0; i < 4000; ++i) {
        const vec2 c = rng.InBox(0.0f, 0.0f, Fx(W), 950.0f);
        const float r = rng.Range(0.8f, 2.2f);
        FillCircle(img, c, r, Rgb(0xCFF4FF), rng.Range(0.2f, 0.6f));
    }
    // Bubbles rising.
    for (int i = 0; i < 320; ++i) {
        const vec2 c = rng.InBox(0.0f, 0.0f, Fx(W), 1000.0f);
        const float r = rng.Range(2.0f, 9.0f);
        // An outline about 1.6 pixels thick with nothing filled inside, so the fish behind show
        // through the bubble.
        PaintSolid(
            img, Around(c, r + 2.0f), [=](vec2 p) { return std::abs(sdf::Circle(p, c, r)) - 0.8f; },
            Rgb(0xE0F8FF), 0.8f);
        FillCircle(img, c + vec2(-r * 0.35f, -r * 0.35f), r * 0.25f, vec3(1.0f), 0.8f);
    }
    AddGrain(img, 67u, 0.03f, 0.08f);
    return img;
}

namespace {

// A lit sphere: `surface(u, v)` gives the colour at a point of the disc in -1..1 coordinates;
// light comes from `light` (a direction in the picture plane plus toward the viewer).
template <class Surface>
void DrawPlanet(Image& img, vec2 c, float r, vec3 light, Surface&& surface) {
    // Normalised here, so callers may pass a direction of any length except zero.
    const vec3 l = glm::normalize(light);
    PaintShape(
        img, Around(c, r), [=](vec2 p) { return sdf::Circle(p, c, r); },
        [&](vec2 p) {
            const vec2 q = (p - c) / r;
            // The height of a unit sphere above the disc: at q = (0.6, 0) it is 0.8. The max
            // guards the square root for points at or just past the edge. The surface function
            // gets z as its third argument and can use it to squeeze detail toward the edge.
            const float z = std::sqrt(std::max(0.0f, 1.0f - glm::dot(q, q)));
            const float diffuse = std::max(0.0f, glm::dot(vec3(q.x, q.y, z), l));
            const vec3 col = surface(q.x, q.y, z);
            // Zero in the middle and one at the edge, rising steeply, so the bluish light added
            // below forms a thin rim that shows on the dark side too.
            const float rim = std::pow(1.0f - z, 3.0f);
            return col * (0.2f + 0.85f * diffuse) + vec3(0.15f, 0.2f, 0.35f) * rim * 0.6f;
        });
}

}  // namespace

// Starts with deep space and stars, then adds planets and small objects on top. Planet surfaces
// use fixed noise seeds, so the Rng matters just for stars, the galaxy and the asteroids.
Image PaintPlanets() {
    Image img(W, H);
    Rng rng(808);
    // A nebula of warped noise in violet, teal and rose over deep space.
    ShadeAll(img, [](int x, int y, vec3) {
        const float fx = Fx(x) / 420.0f, fy = static_cast<float>(y) / 420.0f;
        // Two noise fields move the point at which the next ones are sampled. This warping pulls
        // the soft blobs into wisps, and the three colours are then mixed in one over another.
        const float wx = Fbm(fx, fy, 151u, 4), wy = Fbm(fx + 5.2f, fy + 1.3f, 152u, 4);
        const float n = Fbm(fx + 1.8f * wx, fy + 1.8f * wy, 153u, 5);
        const float m = Fbm(fx * 2.0f + wy, fy * 2.0f + wx, 154u, 4);
        vec3 c = Rgb(0x050614);
        c = glm::mix(c, Rgb(0x3B1F6E), SmoothStep(0.35f, 0.7f, n));
        c = glm::mix(c, Rgb(0x1F7A8C), SmoothStep(0.5f, 0.8f, m) * 0.7f);
        c = glm::mix(c, Rgb(0xD9467A), SmoothStep(0.6f, 0.85f, n * 0.6f + m * 0.5f) * 0.7f);
        return c;
    });
    for (int i = 0; i < 10000; ++i) {
        const vec2 c = rng.InBox(0.0f, 0.0f, Fx(W), Fx(H));
        const float r = rng.Chance(0.03f) ? rng.Range(1.6f, 2.6f) : rng.Range(0.4f, 1.2f);
        const float hue = rng.Chance(0.5f) ? rng.Range(0.55f, 0.65f) : rng.Range(0.05f, 0.15f);
        const vec3 col = Hsv(hue, rng.Range(0.0f, 0.4f), 1.0f);
        FillCircle(img, c, r, col, rng.Range(0.5f, 1.0f));
        // The small stars end at 1.2, so spikes go to the 3 percent drawn from the larger range.
        // They reach four radii each way.
        if (r > 1.6f) {
            Stroke(img, c - vec2(r * 4.0f, 0.0f), c + vec2(r * 4.0f, 0.0f), 0.5f, col, 0.6f);
            Stroke(img, c - vec2(0.0f, r * 4.0f), c + vec2(0.0f, r * 4.0f), 0.5f, col, 0.6f);
        }
    }
    // A distant spiral galaxy.
    {
        const vec2 c(1330.0f, 170.0f);
        Glow(img, c, 90.0f, Rgb(0xFFE6C0), 0.5f);
        for (int i = 0; i < 900; ++i) {
            const float t = rng.Unit() * 3.0f;
            // Half a turn separates the two arms. Angle and distance both grow with t, from 10 to
            // 130 pixels out over 6.6 radians, which winds the spiral a little more than once; y
            // is squashed to tilt the disc.
            const float arm = static_cast<float>(rng.Below(2)) * 3.14159f;
            const float a = arm + t * 2.2f + rng.Range(-0.25f, 0.25f);
            const float d = 10.0f + t * 40.0f;
            const vec2 p = c + vec2(std::cos(a) * d, std::sin(a) * d * 0.45f);
            const float r = rng.Range(0.6f, 1.6f);
            FillCircle(img, p, r, Hsv(rng.Range(0.55f, 0.7f), 0.3f, 1.0f), 0.6f);
        }
    }
    // Shared by all the planets, so they are lit from the same upper left side.
    const vec3 sunward(-0.7f, -0.35f, 0.6f);
    // The ringed giant: banded clouds with a storm, its rings behind and in front.
    {
        const vec2 c(520.0f, 560.0f);
        const float r = 300.0f;
        // Gives the position across the ring from 0 to 1, or -1 where this pass paints nothing.
        // The point is turned by the ring's tilt and y is stretched, so the ellipse can be
        // measured as a circle: the ring covers 375 to 600, and 450 gives 0.33. The front flag
        // splits it into two halves that do not overlap.
        auto ring = [=](vec2 p, bool front) {
            const vec2 q = p - c;
            const float ang = -0.35f;
            const vec2 rq(std::cos(ang) * q.x + std::sin(ang) * q.y,
                          -std::sin(ang) * q.x + std::cos(ang) * q.y);
            const float e = glm::length(vec2(rq.x, rq.y / 0.22f));
            const bool inFront = rq.y > 0.0f;
            if (front != inFront) return -1.0f;
            if (e < r * 1.25f || e > r * 2.0f) return -1.0f;
            return (e - r * 1.25f) / (r * 0.75f);
        };
        auto ringColour = [](float t) {
            const float band = 0.5f + 0.5f * std::sin(t * 60.0f) * std::sin(t * 13.0f + 1.0f);
            // The dark gap between 0.55 and 0.6 keeps a fifth of the brightness.
            return glm::mix(Rgb(0x8A6A4A), Rgb(0xF2D9A8), band) * (t > 0.55f && t < 0.6f ? 0.2f : 1.0f);
        };
        // Far half of the ring first, then the planet, then the near half: this order makes the
        // ring pass behind and in front. Half a pixel is added to measure at pixel centres.
        ShadeAll(img, [&](int x, int y, vec3 col) {
            const float t = ring(vec2(Fx(x) + 0.5f, static_cast<float>(y) + 0.5f), false);
            return t < 0.0f ? col : glm::mix(col, ringColour(t), 0.8f);
        });
        DrawPlanet(img, c, r, sunward, [](float u, float v, float z) {
            const float lat =
                v + 0.08f * std::sin(u * 6.0f) + 0.12f * (Fbm(u * 3.0f, v * 10.0f, 155u, 4) - 0.5f);
            vec3 col = Gradient({{-1.0f, Rgb(0xC98A5A)},
                                 {-0.6f, Rgb(0xF2D3A0)},
                                 {-0.3f, Rgb(0xB86A3A)},
                                 {0.0f, Rgb(0xF6E3C0)},
                                 {0.25f, Rgb(0xD08A50)},
                                 {0.5f, Rgb(0xEBC48C)},
                                 {0.8f, Rgb(0xA85A36)},
                                 {1.0f, Rgb(0xE8C8A0)}},
                                lat);
            // Dividing by z packs the detail closer toward the edge, as on a real ball: the factor
            // on u is about 15 in the middle and 67 at the rim. The added 0.3 avoids a division by
            // zero.
            col *= 0.85f + 0.3f * Fbm(u * 20.0f / (z + 0.3f), v * 40.0f, 156u, 3);
            // An ellipse centred at (0.3, 0.32), measured so that 1 is its border. The blend
            // weakens outward and reaches zero there, so the spot has no hard edge.
            const float storm = glm::length(vec2((u - 0.3f) / 0.18f, (v - 0.32f) / 0.09f));
            if (storm < 1.0f) col = glm::mix(col, Rgb(0xC0402A), (1.0f - storm) * 1.2f);
            return glm::min(col, vec3(1.0f));
        });
        ShadeAll(img, [&](int x, int y, vec3 col) {
            const float t = ring(vec2(Fx(x) + 0.5f, static_cast<float>(y) + 0.5f), true);
            return t < 0.0f ? col : glm::mix(col, ringColour(t), 0.85f);
        });
    }
    // A blue world with continents and clouds.
    DrawPlanet(img, vec2(1230.0f, 720.0f), 170.0f, sunward, [](float u, float v, float z) {
        // Noise above 0.52 is land, green at the coast and turning sandy from 0.55 on; below it
        // the sea lightens toward the shore. The polar caps replace either one, and the clouds are
        // mixed in last so that they cover everything.
        const float land = Fbm(u * 2.5f / (z + 0.4f) + 3.0f, v * 2.5f + 1.0f, 157u, 5);
        vec3 col = land > 0.52f ? glm::mix(Rgb(0x3E8A3A), Rgb(0xC9B26A), SmoothStep(0.55f, 0.7f, land))
                                : glm::mix(Rgb(0x0B3D91), Rgb(0x2A7FD4), land * 1.6f);
        if (std::abs(v) > 0.85f) col = Rgb(0xF4F8FF);
        const float cloud = Fbm(u * 4.0f + 9.0f, v * 6.0f, 158u, 4);
        return glm::mix(col, vec3(1.0f), SmoothStep(0.55f, 0.7f, cloud) * 0.9f);
    });
    // A red desert world with craters, and two small moons.
    DrawPlanet(img, vec2(1080.0f, 1060.0f), 110.0f, sunward, [](float u, float v, float) {
        vec3 col = glm::mix(Rgb(0x8E3B22), Rgb(0xE07A4A), Fbm(u * 4.0f, v * 4.0f, 159u, 5));
        for (int k = 0; k < 9; ++k) {
            // The surface is evaluated afresh for each pixel, so craters come from a hash of their
            // index; draws from the Rng would give each pixel different craters. A crater darkens
            // to 0.75 in its middle, with a bright ring from 1 to 1.15 radii.
            const vec2 cc(HashUnit(k, 0, 160u) * 1.6f - 0.8f, HashUnit(k, 1, 160u) * 1.6f - 0.8f);
            const float rr = 0.06f + 0.12f * HashUnit(k, 2, 160u);
            const float d = glm::length(vec2(u, v) - cc) / rr;
            if (d < 1.0f)
                col *= 0.75f + 0.25f * d;
            else if (d < 1.15f)
                col *= 1.2f;
        }
        return col;
    });
    DrawPlanet(img, vec2(1450.0f, 480.0f), 55.0f, sunward, [](float u, float v, float) {
        return glm::mix(Rgb(0x9AA6B8), Rgb(0xE8F0FF), Fbm(u * 5.0f, v * 5.0f, 161u, 4));
    });
    DrawPlanet(img, vec2(130.0f, 140.0f), 70.0f, sunward, [](float u, float v, float) {
        // Sampling v more densely than u stretches the pattern into bands lying across the disc.
        const float ice = Fbm(u * 3.0f, v * 8.0f, 162u, 4);
        return glm::mix(Rgb(0x6FD6E8), Rgb(0xE8FFFF), ice);
    });
    // An asteroid belt sweeping across the lower left.
    for (int i = 0; i < 420; ++i) {
        const float t = rng.Unit();
        const vec2 jitter = rng.InBox(-40.0f, -60.0f, 40.0f, 60.0f);
        // The belt runs from (-50, 1000) to (850, 880). Its scatter doubles from 60 to 120 pixels
        // up and down along the way, while the size factor drops from 1.4 to 0.4, so the rocks
        // seem to recede.
        const vec2 c =
            vec2(-50.0f, 1000.0f) + vec2(900.0f, -120.0f) * t + vec2(jitter.x, jitter.y * (1.0f + t));
        const float r = rng.Range(2.0f, 9.0f) * (1.4f - t);
        const float a = rng.Range(0.0f, 6.3f);
        const float squash = rng.Range(0.55f, 0.9f);
        FillEllipse(img, c, vec2(r, r * squash), Hsv(0.08f, 0.25f, rng.Range(0.35f, 0.65f)));
        FillCircle(img, c + vec2(std::cos(a), std::sin(a)) * r * 0.2f - vec2(r * 0.25f), r * 0.45f,
                   Hsv(0.08f, 0.2f, 0.85f), 0.5f);
    }
    // A comet with its tail.
    {
        const vec2 head(880.0f, 200.0f);
        // Points from the head back along the tail. Sixty faint discs overlap, so the tail is
        // densest at the head, where they are smallest and closest to full strength, and fades as
        // they widen.
        const vec2 dir = glm::normalize(vec2(-1.0f, -0.45f));
        for (int k = 0; k < 60; ++k) {
            const float t = static_cast<float>(k) / 60.0f;
            FillCircle(img, head + dir * (t * 330.0f), 5.0f + 22.0f * t, Rgb(0xA8E8FF), 0.08f * (1.0f - t),
                       6.0f);
        }
        Glow(img, head, 40.0f, Rgb(0xDFF8FF), 0.8f);
        FillCircle(img, head, 5.0f, vec3(1.0f));
    }
    // A small rocket on its way.
    {
        const vec2 c(300.0f, 1000.0f);
        const vec2 d = glm::normalize(vec2(1.0f, -0.6f));
        // All parts are given as steps along d, the flight direction, and n, across it, so
        // changing d turns the whole rocket. The flame is painted first and the hull covers its
        // start.
        const vec2 n(-d.y, d.x);
        for (int k = 0; k < 8; ++k) {
            FillCircle(img, c - d * (40.0f + 10.0f * static_cast<float>(k)), 9.0f - static_cast<float>(k),
                       glm::mix(Rgb(0xFFF0A0), Rgb(0xFF5A1F), static_cast<float>(k) / 8.0f), 0.8f);
        }
        const std::array<vec2, 4> body = {c - d * 40.0f + n * 12.0f, c + d * 25.0f + n * 12.0f,
                                          c + d * 25.0f - n * 12.0f, c - d * 40.0f - n * 12.0f};
        FillPolygon(img, body, Rgb(0xE8E8F0));
        const std::array<vec2, 3> nose = {c + d * 25.0f + n * 12.0f, c + d * 55.0f,
                                          c + d * 25.0f - n * 12.0f};
        FillPolygon(img, nose, Rgb(0xD62828));
        for (float side : {-1.0f, 1.0f}) {
            const std::array<vec2, 3> fin = {c - d * 40.0f + n * 12.0f * side,
                                             c - d * 48.0f + n * 26.0f * side,
                                             c - d * 15.0f + n * 12.0f * side};
            FillPolygon(img, fin, Rgb(0xD62828));
        }
        FillCircle(img, c + d * 5.0f, 7.0f, Rgb(0x2A6FD6));
        FillCircle(img, c + d * 5.0f, 4.0f, Rgb(0x9AD0FF));
    }
    // Comes last so that the grain lies over planets and sky alike.
    AddGrain(img, 68u, 0.03f, 0.07f);
    return img;
}

}  // namespace tessaro::assetgen
