// Patterns: a mandala, a stained-glass window, a wall of painted tiles. Each is a pixel shader
// sampled four times per pixel for smooth edges, with colours that drift across the picture so
// that the symmetric parts of a pattern still look different from one another.

#include <array>
#include <cmath>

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
constexpr float kPi = 3.14159265f;
constexpr float kTau = 6.28318531f;

// Fills the picture with the average of colour(p) at 2 × 2 points inside each pixel.
template <class Colour>
void ShadeSmooth(Image& img, Colour&& colour) {
    static constexpr std::array<vec2, 4> offsets = {vec2(0.25f, 0.25f), vec2(0.75f, 0.25f),
                                                    vec2(0.25f, 0.75f), vec2(0.75f, 0.75f)};
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            vec3 sum(0.0f);
            for (const vec2& o : offsets)
                sum += colour(vec2(static_cast<float>(x), static_cast<float>(y)) + o);
            img.at(x, y) = sum * 0.25f;
        }
    }
}

float Fract(float v) {
    return v - std::floor(v);
}
float Fx(int v) {
    return static_cast<float>(v);
}

// The mandala at polar position (r, a): rings of petals, dots, zigzags, scallops and beads.
vec3 MandalaAt(vec2 p) {
    const vec2 c(800.0f, 600.0f);
    const vec2 q = p - c;
    const float r = glm::length(q);
    const float a = std::atan2(q.y, q.x) + kPi;  // 0..2π
    const float turn = a / kTau;
    // Hue drifts once around the circle and outward, so no two sectors share a colour.
    const float hue = turn + r / 1400.0f;
    constexpr std::array<float, 13> edges = {0.0f,   40.0f,  85.0f,  125.0f, 175.0f, 215.0f, 265.0f,
                                             305.0f, 360.0f, 400.0f, 460.0f, 505.0f, 570.0f};
    if (r >= edges.back()) {
        // Outside: a lattice of small rosettes whose colours drift across the frame.
        const float cell = 50.0f;
        const vec2 g = p / cell;
        const vec2 f = glm::fract(g) - vec2(0.5f);
        const vec2 id = glm::floor(g);
        const float h = p.x / 2400.0f + p.y / 3000.0f + 0.08f * HashUnit(int(id.x), int(id.y), 172u);
        const float fr = glm::length(f), fa = std::atan2(f.y, f.x);
        const float petal = 0.3f + 0.12f * std::cos(fa * 4.0f + (std::fmod(id.x + id.y, 2.0f)) * kPi / 4.0f);
        vec3 col = Hsv(h + 0.5f, 0.55f, 0.25f);
        if (fr < petal) col = Hsv(h, 0.65f, 0.8f);
        if (fr < 0.12f) col = Hsv(h + 0.15f, 0.6f, 1.0f);
        if (std::abs(fr - petal) < 0.025f) col = Rgb(0x20142A);
        const float diamond = std::abs(f.x) + std::abs(f.y);
        if (diamond > 0.68f) col = Hsv(h + 0.3f, 0.65f, 0.8f);
        return col * (1.0f - 0.3f * SmoothStep(570.0f, 900.0f, r));
    }
    size_t ring = 0;
    while (ring + 1 < edges.size() && r >= edges[ring + 1]) ++ring;
    const float r0 = edges[ring], r1 = edges[ring + 1];
    const float u = (r - r0) / (r1 - r0);  // 0 inner edge, 1 outer edge
    const float count = static_cast<float>(8 + 4 * ring);
    const float phase = Fract(turn * count);
    const float ringHue = hue + 0.13f * static_cast<float>(ring);
    vec3 col = Hsv(ringHue + 0.5f, 0.5f, 0.3f + 0.05f * static_cast<float>(ring % 3));
    const vec3 fill = Hsv(ringHue, 0.68f, 0.95f);
    const vec3 accent = Hsv(ringHue + 0.2f, 0.6f, 1.0f);
    const float ink = 0.05f;
    switch (ring % 5) {
        case 0: {  // petals
            const float profile = std::pow(std::sin(phase * kPi), 0.6f);
            if (u < profile) col = glm::mix(fill, accent, u);
            if (std::abs(u - profile) < ink * 2.0f) col = Rgb(0x1A1026);
            if (u < profile * 0.4f && std::abs(phase - 0.5f) < 0.06f) col = accent * 0.8f;
            break;
        }
        case 1: {  // beads
            const float d = glm::length(vec2((phase - 0.5f) * (r * kTau / count) / (r1 - r0), u - 0.5f));
            if (d < 0.4f) col = fill;
            if (d < 0.18f) col = accent;
            if (std::abs(d - 0.4f) < 0.05f) col = Rgb(0x1A1026);
            break;
        }
        case 2: {  // zigzag
            const float zig = std::abs(phase * 2.0f - 1.0f);
            if (std::abs(u - zig) < 0.22f) col = fill;
            if (std::abs(u - zig) < 0.07f) col = accent;
            break;
        }
        case 3: {  // scallops
            const float arch = 1.0f - std::sqrt(std::max(0.0f, 1.0f - std::pow(phase * 2.0f - 1.0f, 2.0f)));
            if (u > arch) col = glm::mix(fill, accent, Fract(u * 3.0f) > 0.5f ? 1.0f : 0.0f);
            if (std::abs(u - arch) < ink * 1.5f) col = Rgb(0x1A1026);
            break;
        }
        default: {  // checker of leaves
            const float leaf = std::abs(phase - 0.5f) * 2.0f + std::abs(u - 0.5f) * 2.0f;
            if (leaf < 0.9f) col = (static_cast<int>(turn * count) % 2) ? fill : accent;
            if (std::abs(leaf - 0.9f) < 0.08f) col = Rgb(0x1A1026);
            break;
        }
    }
    // Thin gold rings between the bands.
    if (r - r0 < 2.5f || r1 - r < 2.5f) col = Rgb(0xE8C25A);
    if (r < 18.0f) col = glm::mix(Rgb(0xFFF2B0), Rgb(0xE8A23A), r / 18.0f);
    return col;
}

}  // namespace

Image PaintMandala() {
    Image img(W, H);
    ShadeSmooth(img, MandalaAt);
    // Brush texture, once per pixel.
    ShadeAll(img, [](int x, int y, vec3 c) {
        return c * (0.9f + 0.2f * Fbm(static_cast<float>(x) / 7.0f, static_cast<float>(y) / 7.0f, 171u, 3));
    });
    AddGrain(img, 69u, 0.025f, 0.04f);
    return img;
}

namespace {

// What the stained-glass window shows, sampled at each piece of glass's centre: a sun over
// hills and a lake, a tree, all inside a border of coloured squares.
vec3 WindowDesign(vec2 p, float jitter) {
    const vec2 sun(1080.0f, 330.0f);
    const float ds = glm::length(p - sun);
    const float border = std::min(std::min(p.x, Fx(W) - p.x), std::min(p.y, Fx(H) - p.y));
    if (border < 90.0f) return Hsv(Fract(p.x / 700.0f + p.y / 900.0f) + jitter * 0.1f, 0.75f, 0.9f);
    const float hill = 760.0f + 120.0f * std::sin(p.x / 260.0f) + 60.0f * std::sin(p.x / 97.0f + 1.0f);
    const vec2 tree(420.0f, 560.0f);
    if (glm::length((p - tree) / vec2(1.0f, 0.85f)) < 240.0f) {
        return HashUnit(int(p.x / 7.0f), int(p.y / 7.0f), 173u) > 0.8f
                   ? Rgb(0xD7263D)
                   : Hsv(0.28f + jitter * 0.1f, 0.75f, 0.7f);
    }
    if (std::abs(p.x - tree.x) < 34.0f && p.y > tree.y && p.y < 960.0f) return Rgb(0x7A4A2A);
    if (p.y > 980.0f) return Hsv(0.58f + jitter * 0.06f, 0.7f, 0.8f);  // the lake
    if (p.y > hill) return Hsv(0.3f + 0.08f * std::sin(p.x / 150.0f) + jitter * 0.05f, 0.7f, 0.65f);
    if (ds < 130.0f) return Hsv(0.13f + jitter * 0.04f, 0.8f, 1.0f);
    const float ray = std::fmod(std::atan2(p.y - sun.y, p.x - sun.x) + kPi, kTau / 18.0f);
    if (ds < 480.0f && ray < kTau / 36.0f) return Hsv(0.1f + jitter * 0.04f, 0.6f + 0.3f * jitter, 1.0f);
    // Sky: pale near the sun, deep blue toward the top.
    const float glow = SmoothStep(700.0f, 150.0f, ds);
    return glm::mix(Hsv(0.64f + jitter * 0.04f, 0.75f, 0.6f + 0.2f * jitter),
                    Hsv(0.55f + jitter * 0.03f, 0.35f, 1.0f), glow);
}

}  // namespace

Image PaintGlass() {
    Image img(W, H);
    constexpr float kCell = 36.0f;
    ShadeAll(img, [&](int x, int y, vec3) {
        const vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
        const vec2 g = p / kCell;
        const int gx = static_cast<int>(std::floor(g.x)), gy = static_cast<int>(std::floor(g.y));
        float d1 = 1e9f, d2 = 1e9f;
        vec2 nearest(0.0f);
        int nx = 0, ny = 0;
        for (int j = -1; j <= 1; ++j) {
            for (int i = -1; i <= 1; ++i) {
                const int cx = gx + i, cy = gy + j;
                const vec2 site =
                    (vec2(static_cast<float>(cx), static_cast<float>(cy)) +
                     vec2(0.15f + 0.7f * HashUnit(cx, cy, 174u), 0.15f + 0.7f * HashUnit(cx, cy, 175u))) *
                    kCell;
                const float d = glm::length(p - site);
                if (d < d1) {
                    d2 = d1;
                    d1 = d;
                    nearest = site;
                    nx = cx;
                    ny = cy;
                } else if (d < d2) {
                    d2 = d;
                }
            }
        }
        const float jitter = HashUnit(nx, ny, 176u);
        vec3 glass = WindowDesign(nearest, jitter);
        // Light through uneven glass: mottled, brighter toward each pane's middle.
        const float mottle = Fbm(p.x / 9.0f, p.y / 9.0f, 177u + static_cast<std::uint32_t>(nx * 7 + ny), 3);
        const float edge = d2 - d1;  // distance to the lead between panes, roughly twice over
        glass *= (0.75f + 0.45f * mottle) * (0.85f + 0.25f * SmoothStep(2.0f, 20.0f, edge));
        glass += vec3(0.25f) * SmoothStep(0.72f, 0.9f, Fbm(p.x / 30.0f + p.y / 60.0f, p.y / 4.0f, 178u, 2)) *
                 jitter;
        // The lead came, with a highlight along its middle.
        const float lead = SmoothStep(5.5f, 3.5f, edge);
        const vec3 came = glm::mix(Rgb(0x1C1C22), Rgb(0x6A6A78), SmoothStep(3.0f, 0.0f, edge) * 0.6f);
        return glm::mix(glass, came, lead);
    });
    // The heavy frame bars of the window.
    for (int i = 1; i < 4; ++i) {
        FillBox(img, vec2(static_cast<float>(i) * 400.0f, 600.0f), vec2(5.0f, 600.0f), Rgb(0x15151A));
        FillBox(img, vec2(static_cast<float>(i) * 400.0f - 1.5f, 600.0f), vec2(1.0f, 600.0f), Rgb(0x5A5A66));
    }
    for (int j = 1; j < 3; ++j) {
        FillBox(img, vec2(800.0f, static_cast<float>(j) * 400.0f), vec2(800.0f, 5.0f), Rgb(0x15151A));
    }
    AddGrain(img, 70u, 0.03f, 0.03f);
    return img;
}

namespace {

// One painted tile at local position f in -1..1, with motif `kind` and its three colours.
vec3 TileAt(vec2 f, int kind, vec3 ground, vec3 main, vec3 accent) {
    const float r = glm::length(f);
    const float a = std::atan2(f.y, f.x);
    const vec3 ink = Rgb(0x1B2A4A);
    vec3 col = ground;
    switch (kind) {
        case 0: {  // eight-pointed star
            const float star = r * (0.8f + 0.2f * std::cos(a * 8.0f));
            if (star < 0.75f) col = main;
            if (star < 0.35f) col = accent;
            if (std::abs(star - 0.75f) < 0.035f) col = ink;
            break;
        }
        case 1: {  // quatrefoil
            const float lobe =
                std::min(std::min(glm::length(f - vec2(0.38f, 0.0f)), glm::length(f + vec2(0.38f, 0.0f))),
                         std::min(glm::length(f - vec2(0.0f, 0.38f)), glm::length(f + vec2(0.0f, 0.38f))));
            if (lobe < 0.36f) col = main;
            if (r < 0.2f) col = accent;
            if (std::abs(lobe - 0.36f) < 0.03f) col = ink;
            break;
        }
        case 2: {  // nested diamonds
            const float d = std::abs(f.x) + std::abs(f.y);
            const int band = static_cast<int>(d * 5.0f);
            col = band % 2 ? main : ground;
            if (band == 0) col = accent;
            break;
        }
        case 3: {  // rosette of petals
            const float petal = 0.55f + 0.3f * std::cos(a * 6.0f);
            if (r < petal) col = main;
            if (r < 0.18f) col = accent;
            if (std::abs(r - petal) < 0.03f) col = ink;
            break;
        }
        case 4: {  // quarter circles meeting at the corners
            const vec2 corner = glm::sign(f);
            const float d = glm::length(f - corner);
            if (d < 1.0f) col = main;
            if (d < 0.6f) col = accent;
            if (std::abs(d - 1.0f) < 0.035f || std::abs(d - 0.6f) < 0.035f) col = ink;
            break;
        }
        default: {  // a leafy cross
            const vec2 g = glm::abs(f);
            const float leaf = std::min(glm::length(vec2(g.x - 0.5f, g.y * 2.2f)),
                                        glm::length(vec2(g.x * 2.2f, g.y - 0.5f)));
            if (leaf < 0.4f) col = main;
            if (r < 0.16f) col = accent;
            if (std::abs(leaf - 0.4f) < 0.04f) col = ink;
            break;
        }
    }
    // A painted border just inside the tile's edge.
    const float box = std::max(std::abs(f.x), std::abs(f.y));
    if (box > 0.86f && box < 0.92f) col = ink;
    return col;
}

}  // namespace

Image PaintTiles() {
    Image img(W, H);
    constexpr float kTile = 100.0f;
    constexpr float kGrout = 4.0f;
    ShadeSmooth(img, [](vec2 p) {
        const int tx = static_cast<int>(p.x / kTile), ty = static_cast<int>(p.y / kTile);
        const vec2 local = (p - vec2(static_cast<float>(tx), static_cast<float>(ty)) * kTile);
        if (local.x < kGrout * 0.5f || local.y < kGrout * 0.5f || local.x > kTile - kGrout * 0.5f ||
            local.y > kTile - kGrout * 0.5f) {
            return Rgb(0xCFC6B4) * (0.85f + 0.2f * HashUnit(int(p.x), int(p.y), 181u));
        }
        const vec2 f = (local - vec2(kTile * 0.5f)) / (kTile * 0.5f - kGrout * 0.5f);
        // Colours sweep across the wall; each tile shifts a little on its own.
        const float hue = static_cast<float>(tx) / 16.0f * 0.8f + static_cast<float>(ty) / 12.0f * 0.3f +
                          0.1f * HashUnit(tx, ty, 182u);
        const int kind = static_cast<int>(Hash2(tx / 2, ty / 2, 183u) % 6u);
        const vec3 ground = glm::mix(Rgb(0xF6F0E0), Hsv(hue + 0.5f, 0.25f, 0.98f), 0.4f);
        const vec3 main = Hsv(hue, 0.75f, 0.85f);
        const vec3 accent = Hsv(hue + 0.12f + 0.2f * HashUnit(tx, ty, 184u), 0.8f, 0.95f);
        // Mirror alternate tiles so that groups of four make a larger figure.
        const vec2 g((tx % 2) ? -f.x : f.x, (ty % 2) ? -f.y : f.y);
        vec3 col = TileAt(g, kind, ground, main, accent);
        // A sheen across each tile's glaze.
        return col * (0.92f + 0.06f * (f.x - f.y));
    });
    // Crazing and wear, once per pixel.
    ShadeAll(img, [](int x, int y, vec3 c) {
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        const float craze = SmoothStep(0.03f, 0.0f, std::abs(Fbm(fx / 25.0f, fy / 25.0f, 185u, 3) - 0.5f));
        c *= 0.93f + 0.1f * Fbm(fx / 6.0f, fy / 6.0f, 186u, 2);
        return glm::mix(c, c * 0.7f, craze * 0.5f);
    });
    AddGrain(img, 71u, 0.025f, 0.03f);
    return img;
}

}  // namespace tessaro::assetgen
