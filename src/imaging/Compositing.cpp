// Masking, boolean combination of two images and the outline stroke.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/PixelAccess.hpp"
#include "imaging/TextureUtility.hpp"

namespace tessaro {

using namespace imaging;

namespace {

// Nearest-neighbour index into a side of `maskSize` for each of `size` positions:
// floor(maskSize * i / size).
std::vector<std::size_t> MaskIndices(int size, int maskSize) {
    std::vector<std::size_t> out(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i)
        out[static_cast<std::size_t>(i)] =
            static_cast<std::size_t>(static_cast<std::int64_t>(maskSize) * i / size);
    return out;
}

// Calls alpha(index, maskAlpha) for every pixel of a width x height image with the 8-bit alpha of
// the mask pixel that falls on it.
template <class F>
void ForEachMaskAlpha(const Texture& mask, int width, int height, F alpha) {
    const std::vector<std::size_t> columns = MaskIndices(width, mask.width());
    const std::vector<std::size_t> rows = MaskIndices(height, mask.height());
    const Color32* m = mask.data().data();
    const auto mw = static_cast<std::size_t>(mask.width());
    std::size_t i = 0;
    for (std::size_t row : rows) {
        const Color32* maskRow = m + row * mw;
        for (std::size_t col : columns) alpha(i++, maskRow[col].a);
    }
}

constexpr float kStrokeAlpha = 0.01f;

}  // namespace

std::shared_ptr<Texture> TextureUtility::ApplyMask(const Source& source, const Source& mask) {
    if (!UsableSource(source, "ApplyMask") || !UsableSource(mask, "ApplyMask", "_mask")) return nullptr;
    auto result = NewTexture(source->width(), source->height());
    std::vector<Color32>& out = result->mutableData();
    out = source->data();
    ForEachMaskAlpha(*mask, source->width(), source->height(),
                     [&](std::size_t i, std::uint8_t a) { out[i].a = a; });
    return Uploaded(std::move(result));
}

void TextureUtility::ApplyMask(std::span<ColorRGBA> sourcePixels, const Source& mask,
                               const std::shared_ptr<Texture>& result) {
    if (!UsableSource(mask, "ApplyMask", "_mask") || !UsableSource(result, "ApplyMask", "_result")) return;
    if (sourcePixels.size() != result->data().size()) {
        Warn("ApplyMask is impossible! _sourcePixels should hold as many pixels as _result");
        return;
    }
    const auto& level = LevelToFloat();
    ForEachMaskAlpha(*mask, result->width(), result->height(),
                     [&](std::size_t i, std::uint8_t a) { sourcePixels[i].a = level[a]; });
    Color32* out = result->mutableData().data();
    for (std::size_t i = 0; i < sourcePixels.size(); ++i) out[i] = ToColor32(sourcePixels[i]);
    result->Apply();
}

std::shared_ptr<Texture> TextureUtility::ApplyBooleanOperation(BooleanOperation operationType,
                                                               const Source& base, const Source& addition,
                                                               Vec2 additionOffset) {
    if (!UsableSource(base, "ApplyBooleanOperation", "_base") ||
        !UsableSource(addition, "ApplyBooleanOperation", "_addition"))
        return nullptr;
    const int bw = base->width(), bh = base->height(), aw = addition->width(), ah = addition->height();
    // An offset so far out that the canvas could not be made is refused before it is rounded to
    // an integer (which would overflow).
    const float limit = static_cast<float>(Texture::kMaxSide);
    if (!(std::fabs(additionOffset.x) <= limit && std::fabs(additionOffset.y) <= limit)) {
        Warn("ApplyBooleanOperation is impossible! Size should be at most " +
             std::to_string(Texture::kMaxSide) + "x" + std::to_string(Texture::kMaxSide));
        return nullptr;
    }
    const int ox = static_cast<int>(std::ceil(additionOffset.x)),
              oy = static_cast<int>(std::ceil(additionOffset.y));
    const int gx = std::max(0, std::abs(ox) + aw - bw), gy = std::max(0, std::abs(oy) + ah - bh);
    const int sw = bw + gx, sh = bh + gy;
    if (!UsableSize(sw, sh, "ApplyBooleanOperation",
                    "ApplyBooleanOperation is impossible! Size should be at least 1x1"))
        return nullptr;
    const int baseX = ox > 0 ? 0 : gx, baseY = oy > 0 ? 0 : gy;
    const int addX = ox > 0 ? ox : 0, addY = oy > 0 ? oy : 0;

    auto result = NewTexture(sw, sh);
    Color32* canvas = result->mutableData().data();
    const Color32* b = base->data().data();
    for (int y = 0; y < bh; ++y)
        std::copy_n(b + Area(bw, y), bw, canvas + Area(sw, baseY + y) + static_cast<std::size_t>(baseX));

    const Color32* a = addition->data().data();
    if (operationType == BooleanOperation::Intersection) {
        // Visible only where both are: outside the addition's block nothing is, inside it the
        // addition's pixel where the base is visible too.
        for (int y = 0; y < sh; ++y) {
            Color32* out = canvas + Area(sw, y);
            const bool inRows = y >= addY && y < addY + ah;
            const Color32* in = inRows ? a + Area(aw, y - addY) : nullptr;
            for (int x = 0; x < sw; ++x) {
                const bool inside = inRows && x >= addX && x < addX + aw;
                const Color32 over = inside ? in[x - addX] : Color32{};
                out[x] = out[x].a != 0 && over.a != 0 ? over : Color32{};
            }
        }
        return Uploaded(std::move(result));
    }
    const bool cutOverlap = operationType != BooleanOperation::Union;
    for (int y = 0; y < ah; ++y) {
        const Color32* in = a + Area(aw, y);
        Color32* out = canvas + Area(sw, addY + y) + static_cast<std::size_t>(addX);
        for (int x = 0; x < aw; ++x) {
            if (in[x].a == 0) continue;
            if (cutOverlap && out[x].a != 0)
                out[x] = {in[x].r, in[x].g, in[x].b, 0};
            else
                out[x] = in[x];
        }
    }
    return Uploaded(std::move(result));
}

std::shared_ptr<Texture> TextureUtility::Stroke(const Source& source, int thickness, ColorRGBA color,
                                                BlendMode blendMode) {
    if (!UsableSource(source, "Stroke")) return nullptr;
    const int w = source->width(), h = source->height();
    auto result = NewTexture(w, h);
    result->mutableData() = source->data();
    // No test can hold for k at or beyond the longer side.
    const int depth = std::min(thickness, std::max(w, h));
    if (depth <= 0) return Uploaded(std::move(result));

    // A pixel's test reads the pixels k to its left and k below it after they were stroked, and
    // those k to its right and k above it before. Visiting rows bottom-up, each left to right,
    // keeps exactly that. Other pixels read only a pixel's alpha, so the last `depth` rows keep
    // their alphas as floats (a stroked alpha must not be rounded before it is read), and a
    // pixel's colour is worked in floats only while its own tests run.
    const auto& level = LevelToFloat();
    const int ringRows = std::min(depth, h);
    std::vector<float> ring(Area(w, ringRows));
    auto ringRow = [&](int y) { return ring.data() + Area(w, y % ringRows); };
    const Color32* src = source->data().data();
    Color32* out = result->mutableData().data();
    auto sourceAlpha = [&](int x, int y) { return level[src[Area(w, y) + static_cast<std::size_t>(x)].a]; };

    for (int y = 0; y < h; ++y) {
        float* alpha = ringRow(y);
        const Color32* in = src + Area(w, y);
        for (int x = 0; x < w; ++x) alpha[x] = level[in[x].a];
        for (int x = 0; x < w; ++x) {
            // Only a blend changes a pixel, and a pixel is blended only while it is visible: once
            // it is not, no further k can touch it.
            if (!(alpha[x] > kStrokeAlpha)) continue;
            ColorRGBA pixel;
            bool blended = false;
            for (int k = 0; k < depth; ++k) {
                if (blended && !(pixel.a > kStrokeAlpha)) break;
                bool onStroke = x == k || y == k || x + k == w - 1 || y + k == h - 1;
                // At k = 0 the neighbours are the pixel itself, which is visible.
                if (!onStroke && k > 0) {
                    onStroke = (x + k < w && alpha[x + k] < kStrokeAlpha) ||
                               (x - k >= 0 && alpha[x - k] < kStrokeAlpha) ||
                               (y - k >= 0 && ringRow(y - k)[x] < kStrokeAlpha) ||
                               (y + k < h && sourceAlpha(x, y + k) < kStrokeAlpha);
                }
                if (!onStroke) continue;
                if (!blended) pixel = ToFloat(in[x], level);
                blended = true;
                pixel = BlendColors(pixel, color, blendMode);
            }
            if (!blended) continue;
            out[Area(w, y) + static_cast<std::size_t>(x)] = ToColor32(pixel);
            alpha[x] = pixel.a;
        }
    }
    return Uploaded(std::move(result));
}

}  // namespace tessaro
