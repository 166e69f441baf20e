// Scale and the quarter turns.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "imaging/PixelAccess.hpp"
#include "imaging/Simd.hpp"
#include "imaging/TextureUtility.hpp"
#include "platform/LargeBuffer.hpp"

namespace tessaro {

using namespace imaging;

namespace {

// One axis of a bilinear sample: the two neighbouring texels (already wrapped) and the weight of
// the second. Computed exactly as Texture::GetPixelBilinear does, so the fast loop below gives
// the same floats.
struct Tap {
    std::size_t first = 0;
    std::size_t second = 0;
    float weight = 0.f;
};

std::size_t WrapIndex(int i, int size, WrapMode mode) {
    int r = 0;
    if (mode == WrapMode::Clamp) {
        r = std::clamp(i, 0, size - 1);
    } else {
        r = i % size;
        if (r < 0) r += size;
    }
    return static_cast<std::size_t>(r);
}

// Taps of target positions 0 .. targetSize-1 sampled at their lower-left corners.
std::vector<Tap> Taps(int targetSize, int sourceSize, WrapMode mode) {
    std::vector<Tap> taps(static_cast<std::size_t>(targetSize));
    for (int j = 0; j < targetSize; ++j) {
        float u = Clamp01(static_cast<float>(j) / static_cast<float>(targetSize));
        float f = u * static_cast<float>(sourceSize) - 0.5f;
        float f0 = std::floor(f);
        int i0 = static_cast<int>(f0);
        taps[static_cast<std::size_t>(j)] = {WrapIndex(i0, sourceSize, mode),
                                             WrapIndex(i0 + 1, sourceSize, mode), f - f0};
    }
    return taps;
}

#if !TESSARO_IMAGING_SIMD
inline float Mix(float a, float b, float t) {
    return a + (b - a) * t;
}
#endif

// The horizontal mixes mix(c0, c1, tx) of one source row at every target column, as the bilinear
// sample forms them.
struct HorizontalMixes {
    explicit HorizontalMixes(const std::vector<Tap>& columns) : taps(&columns), mixes(columns.size()) {}
    void Fill(const Color32* sourceRow, std::size_t sourceRowIndex) {
        if (row == sourceRowIndex) return;
        row = sourceRowIndex;
        for (std::size_t j = 0; j < taps->size(); ++j) {
            const Tap& t = (*taps)[j];
#if TESSARO_IMAGING_SIMD
            const simd::F4 c0 = simd::LoadPixel(sourceRow[t.first]),
                           c1 = simd::LoadPixel(sourceRow[t.second]);
            _mm_storeu_ps(&mixes[j].r, _mm_add_ps(c0, _mm_mul_ps(_mm_sub_ps(c1, c0), simd::Splat(t.weight))));
#else
            const ColorRGBA c0(sourceRow[t.first]), c1(sourceRow[t.second]);
            mixes[j] = {Mix(c0.r, c1.r, t.weight), Mix(c0.g, c1.g, t.weight), Mix(c0.b, c1.b, t.weight),
                        Mix(c0.a, c1.a, t.weight)};
#endif
        }
    }
    const std::vector<Tap>* taps;
    std::size_t row = static_cast<std::size_t>(-1);
    std::vector<ColorRGBA> mixes;
};

inline Color32 MixRows(const HorizontalMixes& lower, const HorizontalMixes& upper, std::size_t j, float ty) {
#if TESSARO_IMAGING_SIMD
    const simd::F4 m0 = _mm_loadu_ps(&lower.mixes[j].r), m1 = _mm_loadu_ps(&upper.mixes[j].r);
    return simd::StorePixel(simd::ToLevels(_mm_add_ps(m0, _mm_mul_ps(_mm_sub_ps(m1, m0), simd::Splat(ty)))));
#else
    const ColorRGBA& m0 = lower.mixes[j];
    const ColorRGBA& m1 = upper.mixes[j];
    return ToColor32({Mix(m0.r, m1.r, ty), Mix(m0.g, m1.g, ty), Mix(m0.b, m1.b, ty), Mix(m0.a, m1.a, ty)});
#endif
}

// Row-major quarter turn of a w x h image into an h x w one, in square tiles so that both the
// reads and the writes stay within a few cache lines.
template <class T>
void QuarterTurn(const T* src, T* dst, int w, int h, bool clockwise) {
    constexpr int kTile = 64;
    const auto W = static_cast<std::size_t>(w);
    const auto H = static_cast<std::size_t>(h);
    // Destination pixel (x, y), x < h and y < w, comes from source (w-1-y, x) clockwise and from
    // (y, h-1-x) counterclockwise.
    for (int y0 = 0; y0 < w; y0 += kTile) {
        int y1 = std::min(w, y0 + kTile);
        for (int x0 = 0; x0 < h; x0 += kTile) {
            int x1 = std::min(h, x0 + kTile);
            for (int y = y0; y < y1; ++y) {
                T* out = dst + static_cast<std::size_t>(y) * H;
                if (clockwise) {
                    const T* in = src + (W - 1 - static_cast<std::size_t>(y));
                    for (int x = x0; x < x1; ++x) out[x] = in[static_cast<std::size_t>(x) * W];
                } else {
                    const T* in = src + static_cast<std::size_t>(y);
                    for (int x = x0; x < x1; ++x) out[x] = in[(H - 1 - static_cast<std::size_t>(x)) * W];
                }
            }
        }
    }
}

}  // namespace

std::shared_ptr<Texture> TextureUtility::Scale(const Source& source, int targetWidth, int targetHeight) {
    if (!UsableSize(targetWidth, targetHeight, "Scale",
                    "Scale is impossible! Target size should be at least 1x1"))
        return nullptr;
    if (!UsableSource(source, "Scale")) return nullptr;

    const std::vector<Tap> columns = Taps(targetWidth, source->width(), source->wrapMode);
    const std::vector<Tap> rows = Taps(targetHeight, source->height(), source->wrapMode);
    const Color32* src = source->data().data();
    const auto sw = static_cast<std::size_t>(source->width());
    auto result = NewTexture(targetWidth, targetHeight);
    Color32* out = result->mutableData().data();

    // The sample is mix(mix(c00, c10, tx), mix(c01, c11, tx), ty): the inner mixes depend on one
    // source row and the column alone, so each source row's are computed once and kept while the
    // target rows that use it follow one another (all of them when enlarging).
    HorizontalMixes lower(columns), upper(columns);
    for (const Tap& row : rows) {
        // Reuse whichever buffer already holds a needed row.
        if (upper.row == row.first || lower.row == row.second) std::swap(lower, upper);
        lower.Fill(src + row.first * sw, row.first);
        upper.Fill(src + row.second * sw, row.second);
        const float ty = row.weight;
        std::size_t j = 0;
#if TESSARO_IMAGING_SIMD
        const simd::F4 t = simd::Splat(ty);
        auto sample = [&](std::size_t c) {
            const simd::F4 m0 = _mm_loadu_ps(&lower.mixes[c].r), m1 = _mm_loadu_ps(&upper.mixes[c].r);
            return simd::ToLevels(_mm_add_ps(m0, _mm_mul_ps(_mm_sub_ps(m1, m0), t)));
        };
        for (; j + 4 <= columns.size(); j += 4, out += 4)
            simd::StorePixels(out, sample(j), sample(j + 1), sample(j + 2), sample(j + 3));
#endif
        for (; j < columns.size(); ++j) *out++ = MixRows(lower, upper, j, ty);
    }
    return Uploaded(std::move(result));
}

std::shared_ptr<Texture> TextureUtility::Rotate90(const Source& source, bool clockwise) {
    if (!UsableSource(source, "Rotate90")) return nullptr;
    auto result = NewTexture(source->height(), source->width());
    QuarterTurn(source->data().data(), result->mutableData().data(), source->width(), source->height(),
                clockwise);
    return Uploaded(std::move(result));
}

TextureUtility::Pixels TextureUtility::Rotate90(std::span<const ColorRGBA> source, int width, int height,
                                                bool clockwise) {
    if (width < 0 || height < 0 || source.size() != Area(width, height)) {
        Warn("Rotate90 is impossible! _source should hold _width x _height pixels");
        return {};
    }
    Pixels result = MakeLargeBuffer<ColorRGBA>(source.size());
    QuarterTurn(source.data(), result.data(), width, height, clockwise);
    return result;
}

}  // namespace tessaro
