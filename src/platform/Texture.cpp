/*
 * Keeps an image in memory as rows of 8-bit RGBA texels, with half-size copies for shrunken
 * drawing and a record of the area that changed. The pixel writers alter memory alone; Apply then
 * raises the version and widens the pending rectangle, so callers write first and apply
 * afterwards. Uploaded may drop the pixels, after which reads give defaults or nothing and the
 * setters do nothing until Reinitialize makes a new buffer. BuildLevels needs the pixels still
 * held, and LevelFor chooses among the levels it made.
 */
#include "platform/Texture.hpp"

#include <algorithm>
#include <cmath>

#include "platform/LargeBuffer.hpp"

namespace tessaro {

namespace {
// Atomic, so textures made on different threads still get distinct ids; counting starts at 1.
std::atomic<std::uint64_t> gNextTextureId{1};

// Negative sides count as 0, and each side is widened before the product: 50000 x 50000 would
// overflow an int.
size_t CheckedArea(int w, int h) {
    return static_cast<size_t>(std::max(0, w)) * static_cast<size_t>(std::max(0, h));
}

}  // namespace

Texture::Texture(int width, int height)
    : width_(std::max(0, width)), height_(std::max(0, height)), id_(gNextTextureId++) {
    pixels_ = MakeLargeBuffer<Color32>(CheckedArea(width_, height_));
}

void Texture::ReleasePixels() {
    // A buffer below the allocator's threshold for a mapping of its own lies inside its heap,
    // whose freed memory stays with the process: its pages go back to the system first.
    GiveBackPages(pixels_.data(), pixels_.size() * sizeof(Color32));
    // Swapping with an empty vector frees the storage, where clear() would keep the capacity.
    // Width and height stay as they were.
    std::vector<Color32>().swap(pixels_);
    released_ = true;
}

void Texture::Uploaded() const {
    // Textures are made through Create (never const objects), so this write is sound.
    if (releasePixelsAfterUpload && !released_) const_cast<Texture*>(this)->ReleasePixels();
}

// Each level averages 2 x 2 blocks of the one before, so a 12 x 8 texture asked for 4 levels gets
// 6 x 4 and 3 x 2, then stops because 3 is odd. Halving an odd side would leave a row or column
// without a partner.
void Texture::BuildLevels(int count) {
    levels.clear();
    const Texture* from = this;
    for (int k = 0; k < count; ++k) {
        if (from->pixelsReleased() || from->width() % 2 != 0 || from->height() % 2 != 0 ||
            from->width() < 2 || from->height() < 2)
            break;
        const int w = from->width() / 2, h = from->height() / 2, fw = from->width();
        auto level = Texture::Create(w, h);
        level->name = name + "@" + std::to_string(k + 1);
        level->wrapMode = wrapMode;
        level->filterMode = filterMode;
        level->releasePixelsAfterUpload = releasePixelsAfterUpload;
        const Color32* src = from->data().data();
        Color32* out = level->mutableData().data();
        for (int y = 0; y < h; ++y) {
            const Color32* r0 = src + static_cast<size_t>(2 * y) * static_cast<size_t>(fw);
            const Color32* r1 = r0 + fw;
            for (int x = 0; x < w; ++x) {
                const Color32 q[4] = {r0[2 * x], r0[2 * x + 1], r1[2 * x], r1[2 * x + 1]};
                unsigned a = 0, r = 0, g = 0, b = 0, pr = 0, pg = 0, pb = 0;
                for (const Color32& c : q) {
                    a += c.a;
                    r += c.r;
                    g += c.g;
                    b += c.b;
                    pr += c.r * c.a;
                    pg += c.g * c.a;
                    pb += c.b * c.a;
                }
                // Colours weighted by their alpha, so that a transparent texel's colour does not
                // tint an opaque one; where all four are transparent, their plain mean (what a
                // filtered read at the outline blends in).
                Color32& o = out[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
                // Adding a / 2 rounds to nearest. One opaque texel with red 200 beside three
                // transparent ones gives (51000 + 127) / 255 = 200, where a plain mean with black
                // would give 50; the alpha becomes (255 + 2) / 4 = 64.
                if (a > 0) {
                    o.r = static_cast<std::uint8_t>((pr + a / 2) / a);
                    o.g = static_cast<std::uint8_t>((pg + a / 2) / a);
                    o.b = static_cast<std::uint8_t>((pb + a / 2) / a);
                } else {
                    o.r = static_cast<std::uint8_t>((r + 2) / 4);
                    o.g = static_cast<std::uint8_t>((g + 2) / 4);
                    o.b = static_cast<std::uint8_t>((b + 2) / 4);
                }
                o.a = static_cast<std::uint8_t>((a + 2) / 4);
            }
        }
        level->Apply();
        levels.push_back(std::move(level));
        from = levels.back().get();
    }
}

// Returns the number of halvings: 0 is this texture, k is levels[k - 1]. At 5 texels a pixel the
// density goes 5, 2.5, 1.25, giving 2 if that many levels exist, otherwise the smallest one there
// is.
int Texture::LevelFor(float texelsPerPixel) const {
    int k = 0;
    // Two texels a pixel or more: half of them are skipped by a filtered read.
    while (k < static_cast<int>(levels.size()) && texelsPerPixel >= 2.f) {
        texelsPerPixel *= 0.5f;
        ++k;
    }
    return k;
}

void Texture::Reinitialize(int width, int height) {
    // The levels were averaged from the old pixels and would no longer match.
    levels.clear();
    released_ = false;
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    pixels_ = MakeLargeBuffer<Color32>(CheckedArea(width_, height_));
    Apply();
}

void Texture::Apply(int x, int y, int blockWidth, int blockHeight) {
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(width_, x + blockWidth), y1 = std::min(height_, y + blockHeight);
    // The version rises even when the clipped block turns out empty.
    ++version_;
    if (x1 <= x0 || y1 <= y0) return;
    // A width of 0 means that nothing is pending, so the block is taken as it is.
    if (regionWidth_ == 0) {
        regionX_ = x0;
        regionY_ = y0;
        regionWidth_ = x1 - x0;
        regionHeight_ = y1 - y0;
        return;
    }
    // One rectangle covers all pending changes: 4 x 4 at (0, 0) joined with 2 x 2 at (10, 10)
    // becomes 12 x 12 at (0, 0), untouched texels included.
    const int ux0 = std::min(regionX_, x0), uy0 = std::min(regionY_, y0);
    const int ux1 = std::max(regionX_ + regionWidth_, x1), uy1 = std::max(regionY_ + regionHeight_, y1);
    regionX_ = ux0;
    regionY_ = uy0;
    regionWidth_ = ux1 - ux0;
    regionHeight_ = uy1 - uy0;
}

int Texture::Wrap(int i, int size) const {
    if (size <= 0) return 0;
    if (wrapMode == WrapMode::Clamp) return std::clamp(i, 0, size - 1);
    int r = i % size;
    // The remainder of a negative index is negative in C++: -1 % 4 is -1, which becomes 3, the
    // last texel.
    return r < 0 ? r + size : r;
}

Color32 Texture::GetPixel32(int x, int y) const {
    if (pixels_.empty()) return {};
    x = Wrap(x, width_);
    y = Wrap(y, height_);
    return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

ColorRGBA Texture::GetPixel(int x, int y) const {
    return ColorRGBA(GetPixel32(x, y));
}

void Texture::SetPixel32(int x, int y, Color32 c) {
    // Writes outside the texture are dropped, whereas reads wrap or clamp.
    if (released_ || x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] = c;
}

void Texture::SetPixel(int x, int y, ColorRGBA c) {
    SetPixel32(x, y, c.ToColor32());
}

std::vector<ColorRGBA> Texture::GetPixels() const {
    std::vector<ColorRGBA> out = MakeLargeBuffer<ColorRGBA>(pixels_.size());
    for (size_t i = 0; i < pixels_.size(); ++i) out[i] = ColorRGBA(pixels_[i]);
    return out;
}

std::vector<ColorRGBA> Texture::GetPixels(int x, int y, int bw, int bh) const {
    // A block that does not fit entirely gives an empty result; it is not clipped.
    if (released_ || x < 0 || y < 0 || bw <= 0 || bh <= 0 || x + bw > width_ || y + bh > height_) return {};
    std::vector<ColorRGBA> out;
    out.reserve(CheckedArea(bw, bh));
    for (int row = y; row < y + bh; ++row)
        for (int col = x; col < x + bw; ++col)
            out.emplace_back(
                pixels_[static_cast<size_t>(row) * static_cast<size_t>(width_) + static_cast<size_t>(col)]);
    return out;
}

void Texture::SetPixels(std::span<const ColorRGBA> pixels) {
    SetPixels(0, 0, width_, height_, pixels);
}

void Texture::SetPixels(int x, int y, int bw, int bh, std::span<const ColorRGBA> pixels) {
    if (released_ || x < 0 || y < 0 || bw <= 0 || bh <= 0 || x + bw > width_ || y + bh > height_) return;
    // A short span changes nothing, so no block is left half written; surplus colours are ignored.
    if (pixels.size() < CheckedArea(bw, bh)) return;
    size_t i = 0;
    for (int row = y; row < y + bh; ++row)
        for (int col = x; col < x + bw; ++col)
            pixels_[static_cast<size_t>(row) * static_cast<size_t>(width_) + static_cast<size_t>(col)] =
                pixels[i++].ToColor32();
}

void Texture::SetPixels32(std::span<const Color32> pixels) {
    if (pixels.size() < pixels_.size()) return;
    std::copy_n(pixels.begin(), pixels_.size(), pixels_.begin());
}

ColorRGBA Texture::GetPixelBilinear(float u, float v) const {
    if (pixels_.empty()) return {};
    // Texel centres lie at (i + 0.5) / size.
    float fx = u * static_cast<float>(width_) - 0.5f;
    float fy = v * static_cast<float>(height_) - 0.5f;
    // Floor, not a cast, since the position can be negative: at u = 0 it is -0.5, giving texels -1
    // and 0 with weight 0.5. Wrap makes -1 the first texel when clamping and the last one
    // otherwise.
    float x0f = std::floor(fx), y0f = std::floor(fy);
    float tx = fx - x0f, ty = fy - y0f;
    int x0 = static_cast<int>(x0f), y0 = static_cast<int>(y0f);
    ColorRGBA c00 = GetPixel(x0, y0), c10 = GetPixel(x0 + 1, y0);
    ColorRGBA c01 = GetPixel(x0, y0 + 1), c11 = GetPixel(x0 + 1, y0 + 1);
    auto mix = [](const ColorRGBA& a, const ColorRGBA& b, float t) {
        return ColorRGBA{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                         a.a + (b.a - a.a) * t};
    };
    return mix(mix(c00, c10, tx), mix(c01, c11, tx), ty);
}

}  // namespace tessaro
