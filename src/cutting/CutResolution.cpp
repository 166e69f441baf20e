/*
 * Chooses how far a picture can shrink for a given screen, and does the shrinking. CutScale and
 * BackgroundScale are pure arithmetic on sizes, the second starting from a cut scale handed to it.
 * Downscale takes a size in whole pixels, not a scale, and resamples by area: Spans works out the
 * source pixels and weights once per axis, and each output pixel then combines its column's span
 * with its row's. No state is kept between calls.
 */
#include "cutting/CutResolution.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tessaro::cutting {

// A 4000 x 3000 picture on a 1920 x 1080 screen fits at min(0.48, 0.36) = 0.36, and the landscape
// factor makes that 0.7308. With 35 x 35 pieces the cell minimum asks for only max(0.21, 0.28), so
// 0.7308 stands.
float CutScale(int pictureWidth, int pictureHeight, int cols, int rows, int screenWidth, int screenHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0 || screenWidth <= 0 || screenHeight <= 0) return 1.f;
    const float w = static_cast<float>(pictureWidth), h = static_cast<float>(pictureHeight);
    const float fit = std::min(static_cast<float>(screenWidth) / w, static_cast<float>(screenHeight) / h);
    const float zoom =
        screenWidth >= screenHeight ? kHighestZoomOverFitLandscape : kHighestZoomOverFitPortrait;
    // The smallest scale that leaves each cell kMinCellPixels each way.
    const float cell = static_cast<float>(kMinCellPixels);
    // The axis with the smaller cells decides. Counts below 1 are taken as 1.
    const float floor = std::max(cell * static_cast<float>(std::max(cols, 1)) / w,
                                 cell * static_cast<float>(std::max(rows, 1)) / h);
    // The minimum can ask for more than the picture has: 35 columns over 700 pixels give 1.2,
    // which is cut to 1 and leaves cells 20 pixels wide.
    return std::clamp(std::max(fit * zoom, floor), 0.f, 1.f);
}

float BackgroundScale(int pictureWidth, int pictureHeight, int screenWidth, int screenHeight,
                      float cutScale) {
    if (pictureWidth <= 0 || pictureHeight <= 0 || screenWidth <= 0 || screenHeight <= 0) return cutScale;
    const float fit = std::min(static_cast<float>(screenWidth) / static_cast<float>(pictureWidth),
                               static_cast<float>(screenHeight) / static_cast<float>(pictureHeight));
    // With a cut scale of 0.73 and a fit of 0.36, half the cut wins: 0.365. A fit above the cut
    // scale gives the cut scale itself.
    return std::min(cutScale, std::max(fit, cutScale * 0.5f));
}

namespace {

// One output pixel's share of the source pixels along one axis: the first source pixel and the
// weight of each one it covers (they sum to 1).
struct Span {
    int first = 0;
    int count = 0;
    // An index and not a pointer, since the shared weight vector may move as it grows.
    size_t weights = 0;  // index of the first weight
};

// Appends to `weights` and needs 1 <= to <= from. Reducing 5 pixels to 2 gives a step of 2.5: the
// first span is pixels 0 to 2 weighted 0.4, 0.4, 0.2, the second pixels 2 to 4 weighted 0.2, 0.4,
// 0.4.
std::vector<Span> Spans(int from, int to, std::vector<float>& weights) {
    std::vector<Span> spans(static_cast<size_t>(to));
    const double step = static_cast<double>(from) / static_cast<double>(to);
    for (int i = 0; i < to; ++i) {
        const double a = i * step, b = std::min(static_cast<double>(from), (i + 1) * step);
        Span& s = spans[static_cast<size_t>(i)];
        s.first = static_cast<int>(std::floor(a));
        // When b falls on a whole number, the pixel starting there is left out, as none of it is
        // covered.
        const int last = std::min(from - 1, static_cast<int>(std::ceil(b)) - 1);
        s.count = last - s.first + 1;
        s.weights = weights.size();
        for (int k = s.first; k <= last; ++k) {
            const double cover = std::min(b, k + 1.0) - std::max(a, static_cast<double>(k));
            weights.push_back(static_cast<float>(cover / step));
        }
    }
    return spans;
}

}  // namespace

std::shared_ptr<Texture> Downscale(const Texture& picture, int width, int height) {
    const int W = picture.width(), H = picture.height();
    // Checked before Spans divides by the new size. A size equal to the picture's passes, each
    // span then being one pixel of weight 1.
    if (width < 1 || height < 1 || width > W || height > H || picture.pixelsReleased()) return nullptr;
    std::vector<float> xWeights, yWeights;
    const std::vector<Span> xs = Spans(W, width, xWeights), ys = Spans(H, height, yWeights);

    auto out = Texture::Create(width, height);
    out->name = picture.name;
    out->wrapMode = picture.wrapMode;
    out->filterMode = picture.filterMode;
    const Color32* src = picture.data().data();
    Color32* dst = out->mutableData().data();
    // One output row at a time: its source rows, each filtered across and added by its weight.
    // Colours are summed premultiplied by alpha, so a transparent pixel's colour tints nothing.
    std::vector<float> row(static_cast<size_t>(width) * 4);
    for (int i = 0; i < height; ++i) {
        std::fill(row.begin(), row.end(), 0.f);
        const Span& sy = ys[static_cast<size_t>(i)];
        for (int k = 0; k < sy.count; ++k) {
            const float wy = yWeights[sy.weights + static_cast<size_t>(k)];
            const Color32* line = src + static_cast<size_t>(sy.first + k) * static_cast<size_t>(W);
            float* acc = row.data();
            for (int j = 0; j < width; ++j, acc += 4) {
                const Span& sx = xs[static_cast<size_t>(j)];
                const float* wx = xWeights.data() + sx.weights;
                const Color32* p = line + sx.first;
                float r = 0.f, g = 0.f, b = 0.f, a = 0.f;
                for (int n = 0; n < sx.count; ++n) {
                    const float pa = static_cast<float>(p[n].a) * wx[n];
                    r += static_cast<float>(p[n].r) * pa;
                    g += static_cast<float>(p[n].g) * pa;
                    b += static_cast<float>(p[n].b) * pa;
                    a += pa;
                }
                acc[0] += r * wy;
                acc[1] += g * wy;
                acc[2] += b * wy;
                acc[3] += a * wy;
            }
        }
        Color32* to = dst + static_cast<size_t>(i) * static_cast<size_t>(width);
        const float* acc = row.data();
        for (int j = 0; j < width; ++j, acc += 4) {
            const float a = acc[3];
            Color32& c = to[j];
            // Dividing by the summed alpha undoes the premultiplying: opaque red and a clear
            // pixel, half each, give red 255 at alpha 128. With no alpha there is nothing to
            // divide by, and the colour stays as Create left it.
            if (a > 0.f) {
                const float inv = 1.f / a;
                c.r = static_cast<std::uint8_t>(std::min(255.f, acc[0] * inv + 0.5f));
                c.g = static_cast<std::uint8_t>(std::min(255.f, acc[1] * inv + 0.5f));
                c.b = static_cast<std::uint8_t>(std::min(255.f, acc[2] * inv + 0.5f));
            }
            c.a = static_cast<std::uint8_t>(std::min(255.f, a + 0.5f));
        }
    }
    out->Apply();
    return out;
}

}  // namespace tessaro::cutting
