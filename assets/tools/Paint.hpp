#pragma once
// Anti-aliased painting by signed distance: a shape is a function giving, for a pixel centre, its
// distance to the outline in pixels (negative inside). Coverage comes from that distance, so
// every edge is smooth and a soft glow is the same shape with a wider feather.

#include <algorithm>
#include <cmath>
#include <span>

#include "Image.hpp"

namespace tessaro::assetgen {

struct Bounds {
    float x0, y0, x1, y1;
};

inline Bounds Around(vec2 c, float r) {
    return {c.x - r, c.y - r, c.x + r, c.y + r};
}

namespace sdf {

inline float Circle(vec2 p, vec2 c, float r) {
    return glm::length(p - c) - r;
}

// A close approximation that stays exact on the axes and good enough for painting.
inline float Ellipse(vec2 p, vec2 c, vec2 r) {
    const vec2 q = p - c;
    const float k0 = glm::length(q / r);
    const float k1 = glm::length(q / (r * r));
    if (k1 < 1e-6f) return -std::min(r.x, r.y);
    return k0 * (k0 - 1.0f) / k1;
}

// A box of half sizes `half` turned by `angle` radians about its centre.
inline float Box(vec2 p, vec2 c, vec2 half, float angle = 0.0f) {
    vec2 q = p - c;
    if (angle != 0.0f) {
        const float cs = std::cos(angle), sn = std::sin(angle);
        q = vec2(cs * q.x + sn * q.y, -sn * q.x + cs * q.y);
    }
    const vec2 d = glm::abs(q) - half;
    return glm::length(glm::max(d, vec2(0.0f))) + std::min(std::max(d.x, d.y), 0.0f);
}

// A stroke of radius r from a to b with round ends.
inline float Segment(vec2 p, vec2 a, vec2 b, float r) {
    const vec2 pa = p - a, ba = b - a;
    const float dd = glm::dot(ba, ba);
    const float h = dd > 0.0f ? std::clamp(glm::dot(pa, ba) / dd, 0.0f, 1.0f) : 0.0f;
    return glm::length(pa - ba * h) - r;
}

// Any simple polygon, either winding.
inline float Polygon(vec2 p, std::span<const vec2> v) {
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1.0f;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const vec2 e = v[j] - v[i];
        const vec2 w = p - v[i];
        const float h = std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        const vec2 b = w - e * h;
        d = std::min(d, glm::dot(b, b));
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

}  // namespace sdf

// Bounds of a polygon's points.
inline Bounds BoundsOf(std::span<const vec2> v) {
    Bounds b{v[0].x, v[0].y, v[0].x, v[0].y};
    for (const vec2& p : v) {
        b.x0 = std::min(b.x0, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x);
        b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

// Paints colour(p) over the pixels that `shape` covers, `opacity` at most. `feather` is the
// width of the edge in pixels (1 for a crisp anti-aliased edge, more for a soft one).
template <class Shape, class Colour>
void PaintShape(Image& img, Bounds b, Shape&& shape, Colour&& colour, float opacity = 1.0f,
                float feather = 1.0f) {
    const int pad = static_cast<int>(std::ceil(feather)) + 1;
    const int x0 = std::max(0, static_cast<int>(std::floor(b.x0)) - pad);
    const int y0 = std::max(0, static_cast<int>(std::floor(b.y0)) - pad);
    const int x1 = std::min(img.width - 1, static_cast<int>(std::ceil(b.x1)) + pad);
    const int y1 = std::min(img.height - 1, static_cast<int>(std::ceil(b.y1)) + pad);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            const float d = shape(p);
            const float cover = std::clamp(0.5f - d / feather, 0.0f, 1.0f) * opacity;
            if (cover <= 0.0f) continue;
            vec3& px = img.at(x, y);
            px = glm::mix(px, vec3(colour(p)), cover);
        }
    }
}

// The same with one colour.
template <class Shape>
void PaintSolid(Image& img, Bounds b, Shape&& shape, vec3 colour, float opacity = 1.0f,
                float feather = 1.0f) {
    PaintShape(
        img, b, shape, [colour](vec2) { return colour; }, opacity, feather);
}

inline void FillCircle(Image& img, vec2 c, float r, vec3 colour, float opacity = 1.0f, float feather = 1.0f) {
    PaintSolid(
        img, Around(c, r), [=](vec2 p) { return sdf::Circle(p, c, r); }, colour, opacity, feather);
}

inline void FillEllipse(Image& img, vec2 c, vec2 r, vec3 colour, float opacity = 1.0f) {
    PaintSolid(
        img, {c.x - r.x, c.y - r.y, c.x + r.x, c.y + r.y}, [=](vec2 p) { return sdf::Ellipse(p, c, r); },
        colour, opacity);
}

inline void FillBox(Image& img, vec2 c, vec2 half, vec3 colour, float angle = 0.0f, float opacity = 1.0f) {
    const float r = glm::length(half);
    PaintSolid(
        img, Around(c, r), [=](vec2 p) { return sdf::Box(p, c, half, angle); }, colour, opacity);
}

inline void Stroke(Image& img, vec2 a, vec2 b, float r, vec3 colour, float opacity = 1.0f) {
    const Bounds bb{std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r,
                    std::max(a.y, b.y) + r};
    PaintSolid(
        img, bb, [=](vec2 p) { return sdf::Segment(p, a, b, r); }, colour, opacity);
}

inline void FillPolygon(Image& img, std::span<const vec2> v, vec3 colour, float opacity = 1.0f) {
    PaintSolid(
        img, BoundsOf(v), [v](vec2 p) { return sdf::Polygon(p, v); }, colour, opacity);
}

// A soft round glow: full strength at the centre fading to nothing at radius r.
inline void Glow(Image& img, vec2 c, float r, vec3 colour, float strength) {
    const int x0 = std::max(0, static_cast<int>(c.x - r)),
              x1 = std::min(img.width - 1, static_cast<int>(c.x + r));
    const int y0 = std::max(0, static_cast<int>(c.y - r)),
              y1 = std::min(img.height - 1, static_cast<int>(c.y + r));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const float d =
                glm::length(vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) - c) / r;
            if (d >= 1.0f) continue;
            const float k = (1.0f - d) * (1.0f - d) * strength;
            img.at(x, y) += colour * k;
        }
    }
}

// Fills every pixel with shade(x, y, current colour).
template <class Shade>
void ShadeAll(Image& img, Shade&& shade) {
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) img.at(x, y) = shade(x, y, img.at(x, y));
    }
}

}  // namespace tessaro::assetgen
