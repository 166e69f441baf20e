// Turns by any angle, flips, crops, the larger canvas, and creating and clearing images.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "imaging/PixelAccess.hpp"
#include "imaging/Simd.hpp"
#include "imaging/TextureUtility.hpp"

namespace tessaro {

using namespace imaging;

namespace {

constexpr std::string_view kCropRefused = "Crop is impossible! Crop _rect should be within _source rect";
constexpr std::string_view kExpandRefused =
    "Expand is impossible! New size should be bigger than _source rect";

// Copies a block of `src` (row stride srcWidth) into `dst` (row stride dstWidth).
void CopyBlock(const Color32* src, int srcWidth, int srcX, int srcY, Color32* dst, int dstWidth, int dstX,
               int dstY, int blockWidth, int blockHeight) {
    const auto bytes = static_cast<std::size_t>(blockWidth) * sizeof(Color32);
    for (int row = 0; row < blockHeight; ++row) {
        const Color32* in = src + Area(srcWidth, srcY + row) + static_cast<std::size_t>(srcX);
        Color32* out = dst + Area(dstWidth, dstY + row) + static_cast<std::size_t>(dstX);
        std::memcpy(out, in, bytes);
    }
}

// The content box of an image: columns and rows from the first to the last that hold a pixel for
// which isContent holds. The whole image when none does.
template <class IsContent>
RectF ContentBox(const Texture& texture, IsContent isContent) {
    const int w = texture.width(), h = texture.height();
    int minX = w, maxX = -1, minY = h, maxY = -1;
    const Color32* px = texture.data().data();
    for (int y = 0; y < h; ++y) {
        const Color32* row = px + Area(w, y);
        int first = -1, last = -1;
        for (int x = 0; x < w; ++x) {
            if (isContent(row[x])) {
                if (first < 0) first = x;
                last = x;
            }
        }
        if (first < 0) continue;
        minX = std::min(minX, first);
        maxX = std::max(maxX, last);
        minY = std::min(minY, y);
        maxY = y;
    }
    if (maxX < 0) return {0.f, 0.f, static_cast<float>(w), static_cast<float>(h)};
    return {static_cast<float>(minX), static_cast<float>(minY), static_cast<float>(maxX - minX + 1),
            static_cast<float>(maxY - minY + 1)};
}

// Rounds up a sample position and tells whether it falls inside 0 .. size-1. Done by hand rather
// than with std::ceil: this runs twice per pixel.
inline bool CeilInside(float v, int size, int& out) {
    if (!(v > -1.f && v <= static_cast<float>(size - 1))) return false;  // also false for NaN
    int t = static_cast<int>(v);
    out = static_cast<float>(t) < v ? t + 1 : t;
    return true;
}

}  // namespace

std::shared_ptr<Texture> TextureUtility::Rotate(const Source& source, float angle) {
    if (!UsableSource(source, "Rotate")) return nullptr;
    const int w = source->width(), h = source->height();
    const int cx = w / 2, cy = h / 2;
    const float r = angle * kDeg2Rad;
    const float cosR = std::cos(r), sinR = std::sin(r);

    // cos r * (j - cx) and sin r * (j - cx) per column; the per-pixel sums below are then the very
    // expressions cos r (j - cx) + sin r (i - cy) + cx and cos r (i - cy) - sin r (j - cx) + cy.
    std::vector<float> colCos(static_cast<std::size_t>(w)), colSin(static_cast<std::size_t>(w));
    for (int j = 0; j < w; ++j) {
        colCos[static_cast<std::size_t>(j)] = cosR * static_cast<float>(j - cx);
        colSin[static_cast<std::size_t>(j)] = sinR * static_cast<float>(j - cx);
    }
    const float fcx = static_cast<float>(cx), fcy = static_cast<float>(cy);
    const Color32* src = source->data().data();

    auto result = NewTexture(w, h);
    Color32* out = result->mutableData().data();
    // In square tiles: the samples of a tile come from one compact, turned region of the source,
    // which stays in cache, where whole rows would stride across it.
    constexpr int kTile = 64;
    for (int i0 = 0; i0 < h; i0 += kTile) {
        const int i1 = std::min(h, i0 + kTile);
        for (int j0 = 0; j0 < w; j0 += kTile) {
            const int j1 = std::min(w, j0 + kTile);
            for (int i = i0; i < i1; ++i) {
                const float rowSin = sinR * static_cast<float>(i - cy);
                const float rowCos = cosR * static_cast<float>(i - cy);
                Color32* row = out + Area(w, i);
                int j = j0;
#if TESSARO_IMAGING_SIMD
                // Four samples at a time: the same sums and the same rounding up, lane by lane.
                using namespace simd;
                const F4 xBase = Splat(rowSin), yBase = Splat(rowCos), cxv = Splat(fcx), cyv = Splat(fcy);
                const F4 below = Splat(-1.f), lastX = Splat(static_cast<float>(w - 1)),
                         lastY = Splat(static_cast<float>(h - 1));
                for (; j + 4 <= j1; j += 4) {
                    const auto cj = static_cast<std::size_t>(j);
                    const F4 x = _mm_add_ps(_mm_add_ps(_mm_loadu_ps(&colCos[cj]), xBase), cxv);
                    const F4 y = _mm_add_ps(_mm_sub_ps(yBase, _mm_loadu_ps(&colSin[cj])), cyv);
                    const int inside = _mm_movemask_ps(
                        _mm_and_ps(_mm_and_ps(_mm_cmpgt_ps(x, below), _mm_cmple_ps(x, lastX)),
                                   _mm_and_ps(_mm_cmpgt_ps(y, below), _mm_cmple_ps(y, lastY))));
                    if (inside == 0) continue;
                    auto ceilLanes = [](F4 v) {
                        const I4 t = _mm_cvttps_epi32(v);
                        return _mm_sub_epi32(t, _mm_castps_si128(_mm_cmplt_ps(_mm_cvtepi32_ps(t), v)));
                    };
                    alignas(16) std::int32_t sx[4], sy[4];
                    _mm_store_si128(reinterpret_cast<I4*>(sx), ceilLanes(x));
                    _mm_store_si128(reinterpret_cast<I4*>(sy), ceilLanes(y));
                    for (int lane = 0; lane < 4; ++lane)
                        if (inside & (1 << lane))
                            row[j + lane] = src[Area(w, sy[lane]) + static_cast<std::size_t>(sx[lane])];
                }
#endif
                for (; j < j1; ++j) {
                    int sx = 0, sy = 0;
                    const auto cj = static_cast<std::size_t>(j);
                    if (CeilInside(colCos[cj] + rowSin + fcx, w, sx) &&
                        CeilInside(rowCos - colSin[cj] + fcy, h, sy))
                        row[j] = src[Area(w, sy) + static_cast<std::size_t>(sx)];
                    // else: stays (0, 0, 0, 0) as the new texture starts
                }
            }
        }
    }
    return Uploaded(std::move(result));
}

std::shared_ptr<Texture> TextureUtility::FlipHorizontally(const Source& source) {
    if (!UsableSource(source, "FlipHorizontally")) return nullptr;
    const int w = source->width(), h = source->height();
    auto result = NewTexture(w, h);
    const Color32* src = source->data().data();
    Color32* dst = result->mutableData().data();
    for (int y = 0; y < h; ++y) {
        const Color32* in = src + Area(w, y);
        Color32* out = dst + Area(w, y);
        std::reverse_copy(in, in + w, out);
    }
    return Uploaded(std::move(result));
}

std::shared_ptr<Texture> TextureUtility::FlipVertically(const Source& source) {
    if (!UsableSource(source, "FlipVertically")) return nullptr;
    const int w = source->width(), h = source->height();
    auto result = NewTexture(w, h);
    const Color32* src = source->data().data();
    Color32* dst = result->mutableData().data();
    for (int y = 0; y < h; ++y) CopyBlock(src, w, 0, h - 1 - y, dst, w, 0, y, w, 1);
    return Uploaded(std::move(result));
}

std::shared_ptr<Texture> TextureUtility::Crop(const Source& source, RectF rect) {
    if (!UsableSource(source, "Crop")) return nullptr;
    const int w = source->width(), h = source->height();
    // Written so that NaN fails every test.
    bool inside = rect.x >= 0.f && rect.y >= 0.f && rect.width >= 0.f && rect.height >= 0.f &&
                  rect.x + rect.width <= static_cast<float>(w) &&
                  rect.y + rect.height <= static_cast<float>(h);
    if (!inside) {
        Warn(kCropRefused);
        return nullptr;
    }
    // Rounding up can push a fractional rectangle past the source's edge (x 0.5, width 2.2 on a
    // 3-pixel image reads columns 1 to 3), or leave it with no pixel at all.
    const int x = static_cast<int>(std::ceil(rect.x)), y = static_cast<int>(std::ceil(rect.y));
    const int bw = static_cast<int>(std::ceil(rect.width)), bh = static_cast<int>(std::ceil(rect.height));
    if (bw < 1 || bh < 1 || x + bw > w || y + bh > h) {
        Warn(kCropRefused);
        return nullptr;
    }
    auto result = NewTexture(bw, bh);
    CopyBlock(source->data().data(), w, x, y, result->mutableData().data(), bw, 0, 0, bw, bh);
    return Uploaded(std::move(result));
}

std::shared_ptr<Texture> TextureUtility::Expand(const Source& source, int newWidth, int newHeight,
                                                Alignment alignment) {
    if (!UsableSource(source, "Expand")) return nullptr;
    const int w = source->width(), h = source->height();
    if (newWidth < w || newHeight < h) {
        Warn(kExpandRefused);
        return nullptr;
    }
    if (!UsableSize(newWidth, newHeight, "Expand", kExpandRefused)) return nullptr;

    auto canvas = NewTexture(newWidth, newHeight);
    std::fill(canvas->mutableData().begin(), canvas->mutableData().end(), Color32{255, 0, 0, 0});
    const int right = newWidth - w, top = newHeight - h, centre = (newWidth - w) / 2;
    int x = 0, y = 0;
    switch (alignment) {
        case Alignment::TopLeft:
            x = 0, y = top;
            break;
        case Alignment::TopRight:
            x = right, y = top;
            break;
        case Alignment::TopCenter:
            x = centre, y = top;
            break;
        case Alignment::BottomLeft:
            x = 0, y = 0;
            break;
        case Alignment::BottomRight:
            x = right, y = 0;
            break;
        case Alignment::BottomCenter:
            x = centre, y = 0;
            break;
        default:
            return Uploaded(std::move(canvas));
    }
    CopyBlock(source->data().data(), w, 0, 0, canvas->mutableData().data(), newWidth, x, y, w, h);
    return Uploaded(std::move(canvas));
}

std::shared_ptr<Texture> TextureUtility::AutoCropTransparency(const Source& source) {
    if (!UsableSource(source, "AutoCropTransparency")) return nullptr;
    return Crop(source, ContentBox(*source, [](Color32 c) { return c.a != 0; }));
}

std::shared_ptr<Texture> TextureUtility::AutoCropColor(const Source& source, ColorRGBA color) {
    if (!UsableSource(source, "AutoCropColor")) return nullptr;
    // Squared distance of every level to each channel of `color`; summed in the order the colour
    // equality sums them, so the test below is exactly ColorRGBA's ==.
    const auto& level = LevelToFloat();
    std::array<std::array<float, 256>, 4> sq{};
    const float ref[4] = {color.r, color.g, color.b, color.a};
    for (std::size_t ch = 0; ch < 4; ++ch)
        for (std::size_t v = 0; v < 256; ++v) {
            float d = level[v] - ref[ch];
            sq[ch][v] = d * d;
        }
    return Crop(source, ContentBox(*source, [&](Color32 c) {
                    return !(sq[0][c.r] + sq[1][c.g] + sq[2][c.b] + sq[3][c.a] < kEqualitySqrThreshold);
                }));
}

std::shared_ptr<Texture> TextureUtility::CreateTexture(int width, int height, ColorRGBA color) {
    if (!UsableSize(width, height, "CreateTexture",
                    "CreateTexture is impossible! Size should be at least 1x1"))
        return nullptr;
    auto result = NewTexture(width, height);
    std::fill(result->mutableData().begin(), result->mutableData().end(), ToColor32(color));
    return Uploaded(std::move(result));
}

TextureUtility::Pixels TextureUtility::CreatePixelArray(int width, int height, ColorRGBA color) {
    if (!UsableSize(width, height, "CreatePixelArray",
                    "CreatePixelArray is impossible! Size should be at least 1x1"))
        return {};
    return Pixels(Area(width, height), color);
}

std::shared_ptr<Texture> TextureUtility::Clear(const Source& source, ColorRGBA color) {
    if (!UsableSource(source, "Clear")) return nullptr;
    return CreateTexture(source->width(), source->height(), color);
}

std::vector<ColorRGBA>& TextureUtility::Clear(std::vector<ColorRGBA>& pixels, ColorRGBA color) {
    std::fill(pixels.begin(), pixels.end(), color);
    return pixels;
}

}  // namespace tessaro
