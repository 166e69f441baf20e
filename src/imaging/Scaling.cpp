// Scale and the quarter turns.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "imaging/PixelAccess.hpp"
#include "imaging/TextureUtility.hpp"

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

inline float Mix(float a, float b, float t) {
    return a + (b - a) * t;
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
    const auto& level = LevelToFloat();
    const Color32* src = source->data().data();
    const auto sw = static_cast<std::size_t>(source->width());

    auto result = NewTexture(targetWidth, targetHeight);
    Color32* out = result->mutableData().data();
    for (const Tap& row : rows) {
        const Color32* lower = src + row.first * sw;
        const Color32* upper = src + row.second * sw;
        const float ty = row.weight;
        for (const Tap& col : columns) {
            const Color32 c00 = lower[col.first], c10 = lower[col.second];
            const Color32 c01 = upper[col.first], c11 = upper[col.second];
            const float tx = col.weight;
            auto channel = [&](std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
                return ToLevel(Mix(Mix(level[a], level[b], tx), Mix(level[c], level[d], tx), ty));
            };
            *out++ = {channel(c00.r, c10.r, c01.r, c11.r), channel(c00.g, c10.g, c01.g, c11.g),
                      channel(c00.b, c10.b, c01.b, c11.b), channel(c00.a, c10.a, c01.a, c11.a)};
        }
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
    Pixels result(source.size());
    QuarterTurn(source.data(), result.data(), width, height, clockwise);
    return result;
}

}  // namespace tessaro
