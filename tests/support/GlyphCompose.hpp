#pragma once
// A line of glyph quads drawn as the renderer blends them (alpha over alpha) into an image of
// width x height, top-left origin: what the tests compare with a line rendered whole.
#include <cmath>
#include <cstddef>
#include <functional>
#include <vector>

#include "platform/Texture.hpp"
#include "platform/ui/GlyphAtlas.hpp"

namespace tessaro::test {

// `outside` hears of each glyph texel that falls beyond the image (it is left out).
inline std::vector<float> ComposeGlyphQuads(const std::vector<GlyphQuad>& quads, int width, int height,
                                            const std::function<void(int x, int y)>& outside = {}) {
    std::vector<float> alpha(static_cast<size_t>(width) * static_cast<size_t>(height), 0.f);
    for (const GlyphQuad& q : quads) {
        const Texture& page = *q.page;
        const int px = static_cast<int>(std::lround(q.uv.x * static_cast<float>(page.width())));
        const int py = static_cast<int>(std::lround(q.uv.y * static_cast<float>(page.height())));
        for (int y = 0; y < q.height; ++y)
            for (int x = 0; x < q.width; ++x) {
                const int tx = q.x + x, ty = q.y + y;
                if (tx < 0 || ty < 0 || tx >= width || ty >= height) {
                    if (outside) outside(tx, ty);
                    continue;
                }
                // Page rows are bottom-up: the quad's top row is its highest page row.
                const float a = page.GetPixel32(px + x, py + q.height - 1 - y).a / 255.f;
                float& d =
                    alpha[static_cast<size_t>(ty) * static_cast<size_t>(width) + static_cast<size_t>(tx)];
                d = a + d * (1.f - a);
            }
    }
    return alpha;
}

}  // namespace tessaro::test
