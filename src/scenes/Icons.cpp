/*
 * Turns shapes described as signed distances into white sprites whose alpha is the coverage of
 * each pixel. Small primitives are joined or cut in IconDistance, which works in 0..1 units, while
 * the rounded panel and the disc measure straight in pixels. RenderCoverage samples such a
 * function over the pixels and stores the result in the shared atlas or in a texture of its own.
 * The three public functions keep static caches, so a shape is drawn on its first request and the
 * same sprite is handed out afterwards. The caches have no lock, so calls must stay on one thread.
 */
#include "scenes/Icons.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

#include "platform/TextureAtlas.hpp"

namespace tessaro::scenes {

namespace {

constexpr int kIconSize = 128;

// Signed distances in icon units (0..1 across the icon, y up); negative inside.
float Circle(Vec2 p, Vec2 c, float r) {
    return glm::length(p - c) - r;
}
float Box(Vec2 p, Vec2 c, Vec2 half) {
    // Outside, the positive parts of d give the distance to the nearest side or corner; inside,
    // the larger negative part gives the depth. With half 0.08, a point 0.1 right of and 0.02
    // above the centre has d = (0.02, -0.06) and distance 0.02.
    Vec2 d = glm::abs(p - c) - half;
    return glm::length(glm::max(d, Vec2(0.f))) + std::min(std::max(d.x, d.y), 0.f);
}
float Segment(Vec2 p, Vec2 a, Vec2 b, float r) {
    Vec2 pa = p - a, ba = b - a;
    // Clamping h to the two ends makes the caps round, and r is half the stroke's thickness. The
    // ends must differ, since the division is by the squared length.
    float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.f, 1.f);
    return glm::length(pa - ba * h) - r;
}
float Triangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    // Distance to the edges, negative inside.
    auto edge = [&](Vec2 e0, Vec2 e1) { return Segment(p, e0, e1, 0.f); };
    float d = std::min({edge(a, b), edge(b, c), edge(c, a)});
    auto cross = [](Vec2 u, Vec2 v) { return u.x * v.y - u.y * v.x; };
    // The three cross products share a sign inside the triangle, so either winding of the corners
    // works: Play lists them clockwise, Home's roof counter-clockwise.
    float s1 = cross(b - a, p - a), s2 = cross(c - b, p - b), s3 = cross(a - c, p - c);
    bool inside = (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
    return inside ? -d : d;
}
// A ring arc from angle a0 to a1 (radians, counter-clockwise).
float Arc(Vec2 p, Vec2 c, float r, float width, float a0, float a1) {
    Vec2 d = p - c;
    float ang = std::atan2(d.y, d.x);
    auto wrap = [](float a) {
        while (a < 0) a += 6.2831853f;
        while (a >= 6.2831853f) a -= 6.2831853f;
        return a;
    };
    // Angles are measured counter-clockwise from a0, so an arc may cross angle zero: -0.9 to 0.9
    // has a span of 1.8, and a point at angle 0 has rel 0.9, within it. A full turn wraps to a
    // span of 0, so an arc must stay short of one. Beyond the span the nearer end counts, which
    // rounds the ends; width is half the band.
    float span = wrap(a1 - a0), rel = wrap(ang - a0);
    if (rel <= span) return std::fabs(glm::length(d) - r) - width;
    Vec2 e0 = c + r * Vec2(std::cos(a0), std::sin(a0)), e1 = c + r * Vec2(std::cos(a1), std::sin(a1));
    return std::min(glm::length(p - e0), glm::length(p - e1)) - width;
}
float Union(float a, float b) {
    return std::min(a, b);
}
float Subtract(float a, float b) {
    // Negating b swaps its inside and outside, so what stays negative is the part of a that lies
    // outside b.
    return std::max(a, -b);
}

float IconDistance(Icon icon, Vec2 p) {
    switch (icon) {
        case Icon::Tidy: {
            // Pieces in neat rows: a grid of three by three squares.
            float d = Box(p, {0.25f, 0.25f}, {0.08f, 0.08f});
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 3; ++col)
                    d = Union(d, Box(p,
                                     {0.25f + 0.25f * static_cast<float>(col),
                                      0.25f + 0.25f * static_cast<float>(row)},
                                     {0.08f, 0.08f}));
            return d;
        }
        case Icon::Pause:
            return Union(Box(p, {0.36f, 0.5f}, {0.08f, 0.28f}), Box(p, {0.64f, 0.5f}, {0.08f, 0.28f}));
        case Icon::Play:
            return Triangle(p, {0.32f, 0.2f}, {0.32f, 0.8f}, {0.8f, 0.5f});
        case Icon::Music: {
            float d = Circle(p, {0.33f, 0.27f}, 0.11f);
            d = Union(d, Circle(p, {0.7f, 0.35f}, 0.11f));
            d = Union(d, Box(p, {0.42f, 0.52f}, {0.035f, 0.25f}));
            d = Union(d, Box(p, {0.79f, 0.6f}, {0.035f, 0.25f}));
            d = Union(d, Segment(p, {0.42f, 0.76f}, {0.79f, 0.84f}, 0.05f));
            return d;
        }
        case Icon::Sound: {
            float d = Box(p, {0.26f, 0.5f}, {0.08f, 0.12f});
            d = Union(d, Triangle(p, {0.26f, 0.5f}, {0.52f, 0.8f}, {0.52f, 0.2f}));
            d = Union(d, Arc(p, {0.5f, 0.5f}, 0.17f, 0.035f, -0.9f, 0.9f));
            d = Union(d, Arc(p, {0.5f, 0.5f}, 0.3f, 0.035f, -0.9f, 0.9f));
            return d;
        }
        case Icon::Hint: {
            float d = Circle(p, {0.5f, 0.6f}, 0.22f);
            d = Union(d, Box(p, {0.5f, 0.34f}, {0.1f, 0.08f}));
            d = Union(d, Box(p, {0.5f, 0.2f}, {0.08f, 0.035f}));
            return d;
        }
        case Icon::Restart: {
            // The arc covers 5 of about 6.28 radians, leaving the gap on the right; the arrowhead
            // sits near its 0.6 end.
            float d = Arc(p, {0.5f, 0.5f}, 0.26f, 0.055f, 0.6f, 5.6f);
            d = Union(d, Triangle(p, {0.62f, 0.82f}, {0.82f, 0.6f}, {0.86f, 0.88f}));
            return d;
        }
        case Icon::Home: {
            float d = Triangle(p, {0.16f, 0.52f}, {0.84f, 0.52f}, {0.5f, 0.86f});
            d = Union(d, Box(p, {0.5f, 0.34f}, {0.24f, 0.2f}));
            // The door is cut after roof and walls are joined, or the union would fill it again.
            // Its foot is at 0.26 - 0.12 = 0.14, level with the walls' foot.
            d = Subtract(d, Box(p, {0.5f, 0.26f}, {0.07f, 0.12f}));
            return d;
        }
        case Icon::Undo: {
            // A hooked arrow pointing back: an arc over the top, its head at the left.
            Vec2 q{p.x, 1.f - p.y};
            float d = Arc(q, {0.55f, 0.5f}, 0.25f, 0.06f, -1.6f, 1.6f);
            d = Union(d, Segment(q, {0.55f, 0.25f}, {0.3f, 0.25f}, 0.06f));
            d = Union(d, Triangle(q, {0.12f, 0.25f}, {0.32f, 0.08f}, {0.32f, 0.42f}));
            return d;
        }
        case Icon::RotateLeft:
        case Icon::RotateRight: {
            // One drawing serves both directions: the right-hand icon reads it mirrored, so x =
            // 0.1 takes the value at 0.9.
            Vec2 q = icon == Icon::RotateRight ? Vec2(1.f - p.x, p.y) : p;
            float d = Arc(q, {0.5f, 0.45f}, 0.27f, 0.055f, 0.2f, 3.2f);
            d = Union(d, Triangle(q, {0.1f, 0.5f}, {0.36f, 0.5f}, {0.23f, 0.28f}));
            return d;
        }
        case Icon::Close:
            return Union(Segment(p, {0.25f, 0.25f}, {0.75f, 0.75f}, 0.07f),
                         Segment(p, {0.25f, 0.75f}, {0.75f, 0.25f}, 0.07f));
        case Icon::Settings: {
            Vec2 d = p - Vec2(0.5f);
            float ang = std::atan2(d.y, d.x);
            // The cosine is positive in eight sectors of the turn, giving eight teeth of radius
            // 0.36 between gaps of radius 0.3.
            float r = 0.3f + 0.06f * (std::cos(ang * 8.f) > 0.f ? 1.f : 0.f);
            float gear = glm::length(d) - r;
            return Subtract(gear, Circle(p, {0.5f, 0.5f}, 0.12f));
        }
        case Icon::Trophy: {
            float d = Subtract(Circle(p, {0.5f, 0.62f}, 0.24f), Box(p, {0.5f, 0.9f}, {0.3f, 0.04f}));
            d = Union(d, Box(p, {0.5f, 0.82f}, {0.24f, 0.05f}));
            d = Union(d, Box(p, {0.5f, 0.3f}, {0.05f, 0.1f}));
            d = Union(d, Box(p, {0.5f, 0.17f}, {0.18f, 0.05f}));
            d = Union(d, Arc(p, {0.27f, 0.65f}, 0.1f, 0.03f, 1.6f, 4.7f));
            d = Union(d, Arc(p, {0.73f, 0.65f}, 0.1f, 0.03f, -1.6f, 1.6f));
            return d;
        }
        case Icon::Star: {
            // Starts far outside, so the first union simply takes the first triangle.
            float d = 1e9f;
            for (int i = 0; i < 5; ++i) {
                float a = 1.5707963f + static_cast<float>(i) * 1.2566371f;
                // Tips lie 72 degrees apart from the top; b is two tips on (144 degrees), so the
                // outer edges of the five triangles are the long crossing lines of a five-pointed
                // star.
                float b = a + 2.5132741f;
                Vec2 c{0.5f, 0.48f};
                Vec2 pa = c + 0.38f * Vec2(std::cos(a), std::sin(a));
                Vec2 pb = c + 0.38f * Vec2(std::cos(b), std::sin(b));
                d = Union(d, Triangle(p, c, pa, pb));
            }
            return d;
        }
        case Icon::Check:
            return Union(Segment(p, {0.2f, 0.5f}, {0.42f, 0.28f}, 0.07f),
                         Segment(p, {0.42f, 0.28f}, {0.82f, 0.74f}, 0.07f));
        case Icon::Picture: {
            // The inner box is 0.06 smaller on each side, which is the frame's thickness.
            float frame = Subtract(Box(p, {0.5f, 0.5f}, {0.36f, 0.28f}), Box(p, {0.5f, 0.5f}, {0.3f, 0.22f}));
            float hills = Triangle(p, {0.22f, 0.3f}, {0.45f, 0.6f}, {0.66f, 0.3f});
            hills = Union(hills, Triangle(p, {0.5f, 0.3f}, {0.66f, 0.5f}, {0.78f, 0.3f}));
            return Union(Union(frame, hills), Circle(p, {0.66f, 0.62f}, 0.06f));
        }
        case Icon::Back:
            return Union(Segment(p, {0.3f, 0.5f}, {0.75f, 0.5f}, 0.06f),
                         Union(Segment(p, {0.3f, 0.5f}, {0.5f, 0.72f}, 0.06f),
                               Segment(p, {0.3f, 0.5f}, {0.5f, 0.28f}, 0.06f)));
    }
    // Reached for a value outside the enum: a whole icon's width from the shape, hence fully
    // transparent.
    return 1.f;
}

// The shape drawn white with a one-pixel antialiased edge, packed into the UI's atlas (so it
// batches with the rest of the UI); a large shape gets a texture of its own.
std::shared_ptr<Sprite> RenderCoverage(int w, int h, const std::function<float(Vec2)>& distancePx) {
    std::vector<Color32> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float d = distancePx({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
            // The distance must be in pixels, taken at the pixel's centre. Half a pixel inside
            // gives alpha 255, the edge itself 128, half a pixel outside 0. Colour stays white
            // even at alpha 0, so filtering between neighbours doesn't darken the edge.
            float a = std::clamp(0.5f - d, 0.f, 1.f);
            pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = {
                255, 255, 255, static_cast<std::uint8_t>(std::lround(a * 255.f))};
        }
    // Dialog-sized panels (each size is another picture) would crowd the page the rest of the
    // interface shares; they cost a call of their own where they show.
    TextureAtlas& atlas = TextureAtlas::Ui();
    const int largest = atlas.pageSize() / 4;
    // Both sides must be within the limit. When the atlas returns no region, control falls through
    // to the separate texture, so a full atlas still yields a sprite.
    if (w <= largest && h <= largest)
        if (auto region = atlas.Add(w, h, pixels))
            return Sprite::Create(region->page, region->rect(), {0.5f, 0.5f}, 100.f);
    auto tex = Texture::Create(w, h);
    tex->wrapMode = WrapMode::Clamp;
    tex->SetPixels32(pixels);
    tex->Apply();
    return Sprite::Create(tex, {0.f, 0.f, static_cast<float>(w), static_cast<float>(h)}, {0.5f, 0.5f}, 100.f);
}

}  // namespace

std::shared_ptr<Sprite> IconSprite(Icon icon) {
    static std::map<Icon, std::shared_ptr<Sprite>> cache;
    auto& s = cache[icon];
    if (!s) {
        const float n = static_cast<float>(kIconSize);
        // Pixels are divided by the size to reach icon units and the distance is multiplied back,
        // so the soft edge stays one pixel wide: 0.01 units are 1.28 pixels.
        s = RenderCoverage(kIconSize, kIconSize, [&](Vec2 px) { return IconDistance(icon, px / n) * n; });
        s->name = "icon";
    }
    return s;
}

std::shared_ptr<Sprite> RoundedSprite(int width, int height, int radius) {
    static std::map<std::tuple<int, int, int>, std::shared_ptr<Sprite>> cache;
    width = std::clamp(width, 2, 2048);
    height = std::clamp(height, 2, 2048);
    // Clamped after the sides, as the limit depends on them, and before the lookup, so requests
    // that come out alike share a sprite. A radius of 500 on 100 by 60 becomes 30, giving fully
    // round ends.
    radius = std::clamp(radius, 0, std::min(width, height) / 2);
    auto& s = cache[{width, height, radius}];
    if (!s) {
        const float r = static_cast<float>(radius);
        const Vec2 half{static_cast<float>(width) * 0.5f, static_cast<float>(height) * 0.5f};
        s = RenderCoverage(width, height, [&](Vec2 px) {
            // A box shrunk by the radius, then grown by it, which rounds the corners. For 100 by
            // 60 with radius 10, the outer corner has d = (10, 10), so its distance is 14.14 - 10
            // = 4.14 and it stays clear; the middle of the right side comes to 0.
            Vec2 d = glm::abs(px - half) - (half - Vec2(r));
            return glm::length(glm::max(d, Vec2(0.f))) + std::min(std::max(d.x, d.y), 0.f) - r;
        });
    }
    return s;
}

std::shared_ptr<Sprite> DiscSprite(int diameter) {
    static std::map<int, std::shared_ptr<Sprite>> cache;
    diameter = std::clamp(diameter, 2, 1024);
    auto& s = cache[diameter];
    if (!s) {
        // Halved as a float so that odd sizes stay centred: diameter 5 puts the centre at 2.5,
        // exactly where the middle pixel is sampled.
        const float r = static_cast<float>(diameter) * 0.5f;
        s = RenderCoverage(diameter, diameter, [&](Vec2 px) { return glm::length(px - Vec2(r)) - r; });
    }
    return s;
}

}  // namespace tessaro::scenes
