#include "Logo.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "Color.hpp"
#include "Paint.hpp"

namespace tessaro::assetgen {

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTau = 6.28318531f;

// Paints colour with coverage `alpha` over what is there (straight alpha both sides).
void Over(ImageRGBA& img, int x, int y, vec3 colour, float alpha) {
    if (alpha <= 0.0f) return;
    vec4& dst = img.at(x, y);
    const float outA = alpha + dst.a * (1.0f - alpha);
    const vec3 outC = (colour * alpha + vec3(dst) * dst.a * (1.0f - alpha)) / outA;
    dst = vec4(outC, outA);
}

// Runs shade(p, x, y) for every pixel of the logo.
template <class Shade>
void ForEachPixel(ImageRGBA& img, Shade&& shade) {
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x)
            shade(vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f), x, y);
    }
}

float Coverage(float d, float feather = 1.0f) {
    return std::clamp(0.5f - d / feather, 0.0f, 1.0f);
}

// --- The puzzle mark -------------------------------------------------------------------------

float SmoothMin(float a, float b, float k) {
    const float h = std::clamp(0.5f + 0.5f * (b - a) / k, 0.0f, 1.0f);
    return glm::mix(b, a, h) - k * h * (1.0f - h);
}

// One of the four pieces of a 2 × 2 puzzle: cell (col, row) of side `s` with its top-left corner at
// `origin`. Inner edges carry a knob on one side and the matching socket on the other.
float PieceDistance(vec2 p, vec2 origin, float s, int col, int row) {
    const vec2 centre =
        origin + vec2((static_cast<float>(col) + 0.5f) * s, (static_cast<float>(row) + 0.5f) * s);
    float d = sdf::Box(p, centre, vec2(s * 0.5f));
    const float knobR = s * 0.16f;
    const float reach = s * 0.5f + knobR * 0.62f;
    // The vertical inner edge: left pieces push a knob right in row 0, right pieces push left in row 1.
    const vec2 sideways(col == 0 ? 1.0f : -1.0f, 0.0f);
    const bool knobSide = (row == 0) == (col == 0);
    const vec2 sideKnob = centre + sideways * reach;
    // The horizontal inner edge: top pieces push down in column 1, bottom pieces push up in column 0.
    const vec2 vertical(0.0f, row == 0 ? 1.0f : -1.0f);
    const bool knobVertical = (col == 1) == (row == 0);
    const vec2 vertKnob = centre + vertical * reach;
    if (knobSide)
        d = SmoothMin(d, sdf::Circle(p, sideKnob, knobR), s * 0.09f);
    else
        d = std::max(d, -(sdf::Circle(p, centre + sideways * (s - reach), knobR)));
    if (knobVertical)
        d = SmoothMin(d, sdf::Circle(p, vertKnob, knobR), s * 0.09f);
    else
        d = std::max(d, -(sdf::Circle(p, centre + vertical * (s - reach), knobR)));
    return d;
}

void PaintMark(ImageRGBA& img) {
    const float s = 118.0f;
    const vec2 origin(512.0f - s, 28.0f);
    const std::array<vec3, 4> colours = {Rgb(0xFF6B5A), Rgb(0xFFC53D), Rgb(0x2EC4B6), Rgb(0x7B5CE0)};
    // The bottom-right piece lifts out of place a little, as if being set down.
    const std::array<vec2, 4> lift = {vec2(0.0f), vec2(0.0f), vec2(0.0f), vec2(16.0f, 14.0f)};
    const float gap = 3.5f;
    for (int piece = 0; piece < 4; ++piece) {
        const int col = piece % 2, row = piece / 2;
        const vec2 shift = lift[static_cast<size_t>(piece)];
        const vec3 base = colours[static_cast<size_t>(piece)];
        auto dist = [&](vec2 p) { return PieceDistance(p - shift, origin, s, col, row) + gap; };
        const float shadowLift = piece == 3 ? 16.0f : 7.0f;
        ForEachPixel(img, [&](vec2 p, int x, int y) {
            // Only pixels near this piece need work.
            if (std::abs(p.x - (origin.x + shift.x + (static_cast<float>(col) + 0.5f) * s)) > s ||
                std::abs(p.y - (origin.y + shift.y + (static_cast<float>(row) + 0.5f) * s)) > s + 30.0f) {
                return;
            }
            const float shadow =
                Coverage(dist(p - vec2(shadowLift * 0.4f, shadowLift)) + 2.0f, 14.0f) * 0.35f;
            Over(img, x, y, Rgb(0x1B1030), shadow);
            const float d = dist(p);
            const float cover = Coverage(d);
            if (cover <= 0.0f) return;
            // A bevel: light from the upper left along the rim, the face a soft gradient.
            const vec2 grad(dist(p + vec2(1.0f, 0.0f)) - dist(p - vec2(1.0f, 0.0f)),
                            dist(p + vec2(0.0f, 1.0f)) - dist(p - vec2(0.0f, 1.0f)));
            const float rim = SmoothStep(-9.0f, 0.0f, d);
            const float facing =
                glm::dot(glm::normalize(grad + vec2(1e-5f)), glm::normalize(vec2(1.0f, 1.0f)));
            const float across = (p.x + p.y - origin.x - origin.y) / (4.0f * s);
            vec3 c = base * (1.12f - 0.3f * across);
            c = glm::mix(c, facing < 0.0f ? glm::min(base * 1.5f + vec3(0.15f), vec3(1.0f)) : base * 0.6f,
                         rim * std::abs(facing) * 0.8f);
            // The dark outline shared with the word.
            c = glm::mix(c, Rgb(0x2B1D3A), SmoothStep(-3.5f, -1.5f, d));
            Over(img, x, y, c, cover);
        });
    }
}

// --- The word --------------------------------------------------------------------------------

// A stroke font of our own for the letters of the name, in units of the x-height: the
// baseline is y = 0, the x-height y = 1, capitals reach 1.42.
struct Line {
    vec2 a, b;
};
struct Arc {
    vec2 centre;
    float radius, start, sweep;  // radians, counter-clockwise from +x with y up
};
struct Glyph {
    float advance;
    std::vector<Line> lines;
    std::vector<Arc> arcs;
};

float ArcDistance(vec2 p, const Arc& arc) {
    const vec2 q = p - arc.centre;
    float rel = std::atan2(q.y, q.x) - arc.start;
    rel -= kTau * std::floor(rel / kTau);
    if (rel <= arc.sweep) return std::abs(glm::length(q) - arc.radius);
    const vec2 e0 = arc.centre + arc.radius * vec2(std::cos(arc.start), std::sin(arc.start));
    const vec2 e1 =
        arc.centre + arc.radius * vec2(std::cos(arc.start + arc.sweep), std::sin(arc.start + arc.sweep));
    return std::min(glm::length(p - e0), glm::length(p - e1));
}

// Distance from p to the centre lines of a glyph's strokes.
float GlyphDistance(vec2 p, const Glyph& g) {
    float d = 1e9f;
    for (const Line& l : g.lines) d = std::min(d, sdf::Segment(p, l.a, l.b, 0.0f));
    for (const Arc& a : g.arcs) d = std::min(d, ArcDistance(p, a));
    return d;
}

float Deg(float degrees) {
    return degrees * kPi / 180.0f;
}

std::vector<Glyph> WordGlyphs() {
    const Glyph T{0.95f, {{{0.0f, 1.42f}, {0.95f, 1.42f}}, {{0.475f, 1.42f}, {0.475f, 0.0f}}}, {}};
    const Glyph e{1.0f, {{{0.0f, 0.5f}, {1.0f, 0.5f}}}, {{{0.5f, 0.5f}, 0.5f, 0.0f, Deg(320.0f)}}};
    // Two bowls: the upper one opens to the lower right, the lower one to the upper left.
    const Glyph s{0.56f,
                  {},
                  {{{0.28f, 0.75f}, 0.25f, Deg(30.0f), Deg(240.0f)},
                   {{0.28f, 0.25f}, 0.25f, Deg(210.0f), Deg(240.0f)}}};
    const Glyph a{1.0f, {{{1.0f, 1.0f}, {1.0f, 0.0f}}}, {{{0.5f, 0.5f}, 0.5f, 0.0f, kTau}}};
    const Glyph r{0.8f, {{{0.0f, 1.0f}, {0.0f, 0.0f}}}, {{{0.5f, 0.5f}, 0.5f, Deg(45.0f), Deg(135.0f)}}};
    const Glyph o{1.0f, {}, {{{0.5f, 0.5f}, 0.5f, 0.0f, kTau}}};
    return {T, e, s, s, a, r, o};
}

void PaintWord(ImageRGBA& img) {
    const std::vector<Glyph> glyphs = WordGlyphs();
    const float unit = 92.0f;     // pixels per x-height
    const float spacing = 0.56f;  // between glyph boxes, in x-heights
    const float weight = 0.27f;   // stroke width, in x-heights
    float width = 0.0f;
    for (const Glyph& g : glyphs) width += g.advance;
    width += spacing * static_cast<float>(glyphs.size() - 1);
    const float left = 512.0f - width * unit * 0.5f;
    const float baseline = 440.0f;
    // Where each glyph starts, in x-heights from the left edge of the word.
    std::vector<float> starts;
    float x = 0.0f;
    for (const Glyph& g : glyphs) {
        starts.push_back(x);
        x += g.advance + spacing;
    }
    auto wordDistance = [&](vec2 p) {
        const vec2 u((p.x - left) / unit, (baseline - p.y) / unit);
        float d = 1e9f;
        for (size_t i = 0; i < glyphs.size(); ++i) {
            const float lx = u.x - starts[i];
            if (lx < -1.0f || lx > glyphs[i].advance + 1.0f) continue;
            d = std::min(d, GlyphDistance(vec2(lx, u.y), glyphs[i]));
        }
        return (d - weight * 0.5f) * unit;
    };
    ForEachPixel(img, [&](vec2 p, int px, int py) {
        if (p.y < static_cast<float>(kLogoWordTop) - 20.0f ||
            p.y > static_cast<float>(kLogoWordBottom) + 30.0f)
            return;
        const float shadow = Coverage(wordDistance(p - vec2(4.0f, 8.0f)) - 4.0f, 12.0f) * 0.35f;
        Over(img, px, py, Rgb(0x1B1030), shadow);
        const float d = wordDistance(p);
        const float outline = 5.0f;
        const float cover = Coverage(d - outline);
        if (cover <= 0.0f) return;
        // A warm gradient from the top of the capitals to the baseline.
        const float t = std::clamp((p.y - (baseline - 1.42f * unit)) / (1.42f * unit), 0.0f, 1.0f);
        const vec3 fill = Gradient({{0.0f, Rgb(0xFFD66B)}, {0.5f, Rgb(0xFF8A3D)}, {1.0f, Rgb(0xE8467C)}}, t);
        const vec3 c = glm::mix(fill, Rgb(0x2B1D3A), SmoothStep(-0.8f, 0.8f, d));
        Over(img, px, py, c, cover);
    });
}

}  // namespace

ImageRGBA PaintLogo() {
    ImageRGBA img(kLogoWidth, kLogoHeight);
    PaintMark(img);
    PaintWord(img);
    return img;
}

}  // namespace tessaro::assetgen
