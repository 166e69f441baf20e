// Per-pixel colour functions, the HSB conversion they use, the average colour and the blend modes.
//
// Each function has one per-pixel formula used by both forms. The texture forms read 8-bit pixels,
// so a formula that works on each channel alone is evaluated once per level (256 values) into a
// table; the table entries are the very floats the formula gives, rounded as the texture stores
// them, so the result equals running the formula on every pixel.
#include <array>
#include <cmath>
#include <cstdint>

#include "imaging/PixelAccess.hpp"
#include "imaging/TextureUtility.hpp"

namespace tessaro {

using namespace imaging;

namespace {

using LevelTable = std::array<std::uint8_t, 256>;

template <class F>
LevelTable MakeTable(F channelFormula) {
    const auto& level = LevelToFloat();
    LevelTable t{};
    for (std::size_t v = 0; v < 256; ++v) t[v] = ToLevel(channelFormula(level[v]));
    return t;
}

// A new texture of the source's size whose pixels are pixel(source pixel).
template <class F>
std::shared_ptr<Texture> MapPixels(const Texture& source, F pixel) {
    auto result = NewTexture(source.width(), source.height());
    const Color32* in = source.data().data();
    Color32* out = result->mutableData().data();
    const std::size_t n = source.data().size();
    for (std::size_t i = 0; i < n; ++i) out[i] = pixel(in[i]);
    return Uploaded(std::move(result));
}

// Colour channels through one table each, alpha through a fourth.
std::shared_ptr<Texture> MapLevels(const Texture& source, const LevelTable& r, const LevelTable& g,
                                   const LevelTable& b, const LevelTable& a) {
    return MapPixels(source, [&](Color32 c) { return Color32{r[c.r], g[c.g], b[c.b], a[c.a]}; });
}

LevelTable Identity() {
    LevelTable t{};
    for (std::size_t v = 0; v < 256; ++v) t[v] = static_cast<std::uint8_t>(v);
    return t;
}

template <class F>
TextureUtility::Pixels MapArray(std::span<const ColorRGBA> source, F pixel) {
    TextureUtility::Pixels out(source.size());
    for (std::size_t i = 0; i < source.size(); ++i) out[i] = pixel(source[i]);
    return out;
}

// (r + g + b) / 3, equal weights.
inline float Mean3(const ColorRGBA& c) {
    return (c.r + c.g + c.b) / 3.f;
}

// The grey level of every sum of three 8-bit channels. (r + g + b) / 3 of levels with a given sum
// differ by a few ulps at most, and the sum over three is never within a sixth of a level of a
// rounding boundary, so the sum decides the stored level.
const std::array<std::uint8_t, 766>& GreyBySum() {
    static const std::array<std::uint8_t, 766> table = [] {
        const auto& level = LevelToFloat();
        std::array<std::uint8_t, 766> t{};
        for (std::size_t s = 0; s < t.size(); ++s) {
            std::size_t r = std::min<std::size_t>(s, 255), g = std::min<std::size_t>(s - r, 255),
                        b = s - r - g;
            t[s] = ToLevel(Mean3({level[r], level[g], level[b], 1.f}));
        }
        return t;
    }();
    return table;
}

inline std::uint8_t Grey(Color32 c) {
    return GreyBySum()[static_cast<std::size_t>(c.r) + c.g + c.b];
}

ColorRGBA Average(const Texture& texture) {
    // Per-channel histograms: the sums of the levels' floats are then exact to double precision.
    std::array<std::array<std::uint64_t, 256>, 4> count{};
    for (Color32 c : texture.data()) {
        ++count[0][c.r];
        ++count[1][c.g];
        ++count[2][c.b];
        ++count[3][c.a];
    }
    const auto& level = LevelToFloat();
    double sum[4] = {};
    for (std::size_t ch = 0; ch < 4; ++ch)
        for (std::size_t v = 0; v < 256; ++v)
            sum[ch] += static_cast<double>(count[ch][v]) * static_cast<double>(level[v]);
    const auto n = static_cast<double>(texture.data().size());
    return {static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n), static_cast<float>(sum[2] / n),
            static_cast<float>(sum[3] / n)};
}

inline float Hue(const ColorRGBA& c) {
    return TextureUtility::ColorToHSBA(c).x;
}

inline ColorRGBA ShiftHSB(const ColorRGBA& c, float hue, float saturation, float brightness) {
    Vec4 hsba = TextureUtility::ColorToHSBA(c);
    return TextureUtility::HSBAtoColor({hsba.x + hue, hsba.y + saturation, hsba.z + brightness, hsba.w});
}

inline bool Matches(const ColorRGBA& c, const ColorRGBA& color) {
    return c == color;
}

}  // namespace

// --- Conversions -----------------------------------------------------------------------------------

Vec4 TextureUtility::ColorToHSBA(ColorRGBA color) {
    const float r = color.r, g = color.g, b = color.b;
    const float max = std::max(r, std::max(g, b));
    const float min = std::min(r, std::min(g, b));
    const float d = max - min;
    float hue = 0.f;
    if (max == r) {
        if (g >= b)
            hue = d == 0.f ? 0.f : (g - b) * 60.f / d;
        else
            hue = (g - b) * 60.f / d + 360.f;
    } else if (max == g) {
        hue = (b - r) * 60.f / d + 120.f;
    } else {
        hue = (r - g) * 60.f / d + 240.f;
    }
    return {hue / 360.f, max == 0.f ? 0.f : 1.f - min / max, max, color.a};
}

ColorRGBA TextureUtility::HSBAtoColor(Vec4 hsba) {
    const float h = hsba.x, s = hsba.y, v = hsba.z, a = hsba.w;
    if (s <= 0.f) return {v, v, v, a};
    const float h6 = h * 360.f / 60.f;
    const float whole = std::floor(h6);
    // Sectors 0 to 5; anything else (6, negatives, larger, NaN) takes the sector of 0.
    const int sector = whole >= 0.f && whole <= 6.f ? static_cast<int>(whole) : -1;
    const float f = h6 - whole;
    const float p = v * (1.f - s), q = v * (1.f - s * f), t = v * (1.f - s * (1.f - f));
    switch (sector) {
        case 1:
            return {q, v, p, a};
        case 2:
            return {p, v, t, a};
        case 3:
            return {p, q, v, a};
        case 4:
            return {t, p, v, a};
        case 5:
            return {v, p, q, a};
        default:
            return {v, t, p, a};
    }
}

ColorRGBA TextureUtility::GetAverageColor(std::span<const ColorRGBA> pixels) {
    if (pixels.empty()) return ColorRGBA::Clear();
    // Summed in double: a float sum of millions of pixels drifts far from the mean.
    double r = 0.0, g = 0.0, b = 0.0, a = 0.0;
    for (const ColorRGBA& c : pixels) {
        r += static_cast<double>(c.r);
        g += static_cast<double>(c.g);
        b += static_cast<double>(c.b);
        a += static_cast<double>(c.a);
    }
    const auto n = static_cast<double>(pixels.size());
    return {static_cast<float>(r / n), static_cast<float>(g / n), static_cast<float>(b / n),
            static_cast<float>(a / n)};
}

ColorRGBA TextureUtility::BlendColors(ColorRGBA color1, ColorRGBA color2, BlendMode blendMode) {
    switch (blendMode) {
        case BlendMode::Normal:
            return color2;
        case BlendMode::Additive:
            return color1 + color2;
        case BlendMode::Subtraction:
            return color1 - color2;
        case BlendMode::Multiply:
            return color1 * color2;
        case BlendMode::Subdivide:
            return {color1.r / color2.r, color1.g / color2.g, color1.b / color2.b, color1.a / color2.a};
        case BlendMode::MaskAlpha:
            return {color1.r, color1.g, color1.b, color2.a};
    }
    return color1;
}

// --- Per-pixel functions ---------------------------------------------------------------------------

std::shared_ptr<Texture> TextureUtility::InvertTransparency(const Source& source) {
    if (!UsableSource(source, "InvertTransparency")) return nullptr;
    const LevelTable same = Identity();
    return MapLevels(*source, same, same, same, MakeTable([](float a) { return std::fabs(a - 1.f); }));
}

TextureUtility::Pixels TextureUtility::InvertTransparency(std::span<const ColorRGBA> source) {
    return MapArray(source, [](const ColorRGBA& c) {
        return ColorRGBA{0.f, 0.f, 0.f, std::fabs(c.a - 1.f)};
    });
}

std::shared_ptr<Texture> TextureUtility::MakeColorTransparent(const Source& source, ColorRGBA color) {
    if (!UsableSource(source, "MakeColorTransparent")) return nullptr;
    const auto& level = LevelToFloat();
    return MapPixels(*source, [&](Color32 c) {
        if (Matches(ToFloat(c, level), color)) c.a = 0;
        return c;
    });
}

TextureUtility::Pixels TextureUtility::MakeColorTransparent(std::span<const ColorRGBA> source,
                                                            ColorRGBA color) {
    return MapArray(source, [&](ColorRGBA c) {
        if (Matches(c, color)) c.a = 0.f;
        return c;
    });
}

std::shared_ptr<Texture> TextureUtility::ChangeHSB(const Source& source, float hue, float saturation,
                                                   float brightness) {
    if (!UsableSource(source, "ChangeHSB")) return nullptr;
    const auto& level = LevelToFloat();
    // The result depends on r, g and b alone; photographs repeat colours often, so a small cache
    // of recent ones skips most of the conversions.
    constexpr std::size_t kCacheBits = 14;
    struct Entry {
        std::uint32_t key = 0xFFFFFFFFu;  // no 24-bit colour has this key
        Color32 value;
    };
    std::vector<Entry> cache(std::size_t{1} << kCacheBits);
    return MapPixels(*source, [&](Color32 c) {
        const std::uint32_t key = static_cast<std::uint32_t>(c.r) | static_cast<std::uint32_t>(c.g) << 8 |
                                  static_cast<std::uint32_t>(c.b) << 16;
        Entry& e = cache[(key * 2654435761u) >> (32 - kCacheBits)];
        if (e.key != key) {
            ColorRGBA shifted =
                ShiftHSB({level[c.r], level[c.g], level[c.b], 1.f}, hue, saturation, brightness);
            e.key = key;
            e.value = {ToLevel(shifted.r), ToLevel(shifted.g), ToLevel(shifted.b), 0};
        }
        return Color32{e.value.r, e.value.g, e.value.b, c.a};
    });
}

TextureUtility::Pixels TextureUtility::ChangeHSB(std::span<const ColorRGBA> source, float hue,
                                                 float saturation, float brightness) {
    return MapArray(source, [&](const ColorRGBA& c) { return ShiftHSB(c, hue, saturation, brightness); });
}

std::shared_ptr<Texture> TextureUtility::Contrast(const Source& source, float contrast) {
    if (!UsableSource(source, "Contrast")) return nullptr;
    const ColorRGBA m = Average(*source);
    const float k = contrast < 0.f ? 0.f : contrast;
    return MapLevels(*source, MakeTable([&](float c) { return m.r + k * (c - m.r); }),
                     MakeTable([&](float c) { return m.g + k * (c - m.g); }),
                     MakeTable([&](float c) { return m.b + k * (c - m.b); }), Identity());
}

TextureUtility::Pixels TextureUtility::Contrast(std::span<const ColorRGBA> source, float contrast) {
    const ColorRGBA m = GetAverageColor(source);
    const float k = contrast < 0.f ? 0.f : contrast;
    return MapArray(source, [&](const ColorRGBA& c) {
        return ColorRGBA{m.r + k * (c.r - m.r), m.g + k * (c.g - m.g), m.b + k * (c.b - m.b), c.a};
    });
}

std::shared_ptr<Texture> TextureUtility::ColorDiapason(const Source& source, ColorRGBA colorStart,
                                                       ColorRGBA colorEnd) {
    if (!UsableSource(source, "ColorDiapason")) return nullptr;
    const float hs = Hue(colorStart), he = Hue(colorEnd);
    const auto& level = LevelToFloat();
    return MapPixels(*source, [&](Color32 c) {
        const float h = Hue(ToFloat(c, level));
        if (hs <= h && h <= he) return c;
        const std::uint8_t y = Grey(c);
        return Color32{y, y, y, c.a};
    });
}

TextureUtility::Pixels TextureUtility::ColorDiapason(std::span<const ColorRGBA> source, ColorRGBA colorStart,
                                                     ColorRGBA colorEnd) {
    const float hs = Hue(colorStart), he = Hue(colorEnd);
    return MapArray(source, [&](const ColorRGBA& c) {
        const float h = Hue(c);
        if (hs <= h && h <= he) return c;
        const float y = Mean3(c);
        return ColorRGBA{y, y, y, c.a};
    });
}

std::shared_ptr<Texture> TextureUtility::Colorize(const Source& source, ColorRGBA color, float intensity) {
    if (!UsableSource(source, "Colorize")) return nullptr;
    const float k = intensity < 0.f ? 0.f : intensity;
    return MapLevels(*source, MakeTable([&](float c) { return k * (color.r * c); }),
                     MakeTable([&](float c) { return k * (color.g * c); }),
                     MakeTable([&](float c) { return k * (color.b * c); }), Identity());
}

TextureUtility::Pixels TextureUtility::Colorize(std::span<const ColorRGBA> source, ColorRGBA color,
                                                float intensity) {
    const float k = intensity < 0.f ? 0.f : intensity;
    return MapArray(source, [&](const ColorRGBA& c) {
        return ColorRGBA{k * (color.r * c.r), k * (color.g * c.g), k * (color.b * c.b), c.a};
    });
}

std::shared_ptr<Texture> TextureUtility::Grayscale(const Source& source) {
    if (!UsableSource(source, "Grayscale")) return nullptr;
    return MapPixels(*source, [](Color32 c) {
        const std::uint8_t y = Grey(c);
        return Color32{y, y, y, c.a};
    });
}

TextureUtility::Pixels TextureUtility::Grayscale(std::span<const ColorRGBA> source) {
    return MapArray(source, [](const ColorRGBA& c) {
        const float y = Mean3(c);
        return ColorRGBA{y, y, y, c.a};
    });
}

std::shared_ptr<Texture> TextureUtility::Negative(const Source& source) {
    if (!UsableSource(source, "Negative")) return nullptr;
    const ColorRGBA m = Average(*source);
    return MapLevels(*source, MakeTable([&](float c) { return c - (c - m.r) * 3.f; }),
                     MakeTable([&](float c) { return c - (c - m.g) * 3.f; }),
                     MakeTable([&](float c) { return c - (c - m.b) * 3.f; }), Identity());
}

TextureUtility::Pixels TextureUtility::Negative(std::span<const ColorRGBA> source) {
    const ColorRGBA m = GetAverageColor(source);
    return MapArray(source, [&](const ColorRGBA& c) {
        return ColorRGBA{c.r - (c.r - m.r) * 3.f, c.g - (c.g - m.g) * 3.f, c.b - (c.b - m.b) * 3.f, c.a};
    });
}

}  // namespace tessaro
