/*
 * Projects a world box to the screen and draws three nested bands around it: rim, line, rim.
 * Padding and band widths are added after the projection, in pixels, which is why zooming changes
 * the ring's position and size but not its thickness. Each band is a closed strip of triangles
 * between two rounded outlines that have the same number of points.
 */
#include "platform/OutlineDrawable.hpp"

#include <algorithm>
#include <cmath>

#include "platform/Camera.hpp"
#include "platform/DrawList.hpp"

namespace tessaro {

namespace {

constexpr int kCornerSegments = 6;
constexpr float kQuarterTurn = 1.57079637f;  // radians

// The outline of a rounded rectangle, counter-clockwise from the bottom-right corner's lower end.
std::vector<Vec2> RoundedRect(RectF r, float radius) {
    // A corner arc can't exceed half the shorter side, or neighbouring arcs would overlap: a 12 by
    // 40 rectangle asked for radius 16 gets 6.
    radius = std::clamp(radius, 0.f, std::min(r.width, r.height) * 0.5f);
    const Vec2 centres[4] = {{r.xMax() - radius, r.yMin() + radius},
                             {r.xMax() - radius, r.yMax() - radius},
                             {r.xMin() + radius, r.yMax() - radius},
                             {r.xMin() + radius, r.yMin() + radius}};
    std::vector<Vec2> path;
    path.reserve(4 * (kCornerSegments + 1));
    for (int c = 0; c < 4; ++c) {
        const float start = -kQuarterTurn + kQuarterTurn * static_cast<float>(c);
        // Both ends of the arc are included, giving 7 points a corner and 28 in all, even at
        // radius zero, where they coincide. AddBand relies on this fixed count.
        for (int s = 0; s <= kCornerSegments; ++s) {
            const float a = start + kQuarterTurn * static_cast<float>(s) / kCornerSegments;
            path.push_back(centres[c] + radius * Vec2(std::cos(a), std::sin(a)));
        }
    }
    return path;
}

// A band between the rounded rectangles `inset` and `inset + width` pixels outside `r`.
void AddBand(DrawList& out, RectF r, float radius, float inset, float width, ColorRGBA color) {
    const RectF inner{r.x - inset, r.y - inset, r.width + 2.f * inset, r.height + 2.f * inset};
    const RectF outer{inner.x - width, inner.y - width, inner.width + 2.f * width,
                      inner.height + 2.f * width};
    const std::vector<Vec2> a = RoundedRect(inner, radius + inset);
    // Radius grows with the offset, so both arcs of a corner share a centre and the band keeps its
    // width around the bend, unless the clamp in RoundedRect takes effect.
    const std::vector<Vec2> b = RoundedRect(outer, radius + inset + width);
    std::vector<DrawVertex> v;
    v.reserve(a.size() * 6);
    for (size_t i = 0; i < a.size(); ++i) {
        // The last point joins back to the first, closing the ring.
        const size_t j = (i + 1) % a.size();
        const DrawVertex q[4] = {{a[i], {0.f, 0.f}, color},
                                 {b[i], {0.f, 0.f}, color},
                                 {b[j], {0.f, 0.f}, color},
                                 {a[j], {0.f, 0.f}, color}};
        v.insert(v.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
    }
    out.AddTriangles(nullptr, std::move(v));
}

}  // namespace

void OutlineDrawable::Draw(DrawList& out, const Camera& camera) const {
    const Vec3 lo = camera.WorldToScreenPoint(box.min());
    const Vec3 hi = camera.WorldToScreenPoint(box.max());
    // Taking the minimum and absolute difference keeps the size non-negative even if the
    // projection flips an axis.
    const RectF r{std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::abs(hi.x - lo.x), std::abs(hi.y - lo.y)};
    const ColorRGBA tint = this->tint();
    const auto tinted = [&](ColorRGBA c) {
        return ColorRGBA{c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
    };
    const float radius = cornerRadiusPixels;
    AddBand(out, r, radius, paddingPixels, rimWidthPixels, tinted(rimColor));
    // Each band starts where the previous one ends: with the default widths they cover 6 to 8, 8
    // to 12 and 12 to 14 pixels outside the box.
    AddBand(out, r, radius, paddingPixels + rimWidthPixels, lineWidthPixels, tinted(lineColor));
    AddBand(out, r, radius, paddingPixels + rimWidthPixels + lineWidthPixels, rimWidthPixels,
            tinted(rimColor));
}

}  // namespace tessaro
