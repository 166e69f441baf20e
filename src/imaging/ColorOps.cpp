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
#include "imaging/Simd.hpp"
#include "imaging/TextureUtility.hpp"
#include "platform/LargeBuffer.hpp"

namespace tessaro {

using namespace imaging;

namespace {

using LevelTable = std::array<std::uint8_t, 256>;

// Runs the formula 256 times whatever the picture's size. It is valid only for a formula that
// needs nothing but the channel's own value; one that mixes channels, such as a hue shift, has to
// go through MapPixels or a loop of its own.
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

// The table for a channel that must come through unchanged, byte for byte, with no trip through
// float.
LevelTable Identity() {
    LevelTable t{};
    for (std::size_t v = 0; v < 256; ++v) t[v] = static_cast<std::uint8_t>(v);
    return t;
}

// The array counterpart of MapPixels: same length and order as the input, an empty span giving an
// empty buffer. Results stay floats and are not rounded or limited here, so they may leave 0..1.
template <class F>
TextureUtility::Pixels MapArray(std::span<const ColorRGBA> source, F pixel) {
    TextureUtility::Pixels out = MakeLargeBuffer<ColorRGBA>(source.size());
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
    // Built once, at the first call, and shared from then on; C++ makes the initialisation of a
    // local static safe across threads.
    static const std::array<std::uint8_t, 766> table = [] {
        const auto& level = LevelToFloat();
        std::array<std::uint8_t, 766> t{};
        for (std::size_t s = 0; s < t.size(); ++s) {
            // Any split of the sum will do, so red is filled first, then green, then blue. A sum
            // of 600 becomes 255, 255 and 90; the largest sum, 765, fills all three, so no index
            // passes 255.
            std::size_t r = std::min<std::size_t>(s, 255), g = std::min<std::size_t>(s - r, 255),
                        b = s - r - g;
            t[s] = ToLevel(Mean3({level[r], level[g], level[b], 1.f}));
        }
        return t;
    }();
    return table;
}

// The largest index is 3 * 255 = 765, the table's last entry, so no bounds check is needed.
inline std::uint8_t Grey(Color32 c) {
    return GreyBySum()[static_cast<std::size_t>(c.r) + c.g + c.b];
}

// The average colour of a texture from exact integer sums of its levels. It differs from the
// double sum of the float pixels (GetAverageColor) by the rounding of level / 255 to float, some
// 1e-8 of the value, far below what moves a result by one level.
ColorRGBA Average(const Texture& texture) {
    const Color32* px = texture.data().data();
    const std::size_t n = texture.data().size();
    std::uint64_t sum[4] = {};
    std::size_t i = 0;
#if TESSARO_IMAGING_SIMD
    // Sums of absolute differences against zero add up the selected bytes in two 64-bit lanes.
    const __m128i zero = _mm_setzero_si128();
    // One mask per channel, in the order r, g, b, a of the pixel's bytes in memory on a
    // little-endian machine. The order must match sum[0] to sum[3], which the scalar loop fills by
    // name.
    const __m128i masks[4] = {_mm_set1_epi32(0xFF), _mm_set1_epi32(0xFF00), _mm_set1_epi32(0xFF0000),
                              _mm_set1_epi32(static_cast<int>(0xFF000000u))};
    // The lanes are 64 bits wide, so they need no flushing into sum during the loop, however large
    // the picture.
    __m128i acc[4] = {zero, zero, zero, zero};
    for (; i + 4 <= n; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px + i));
        for (int c = 0; c < 4; ++c)
            acc[c] = _mm_add_epi64(acc[c], _mm_sad_epu8(_mm_and_si128(v, masks[c]), zero));
    }
    for (int c = 0; c < 4; ++c) {
        alignas(16) std::uint64_t lanes[2];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), acc[c]);
        sum[c] += lanes[0] + lanes[1];
    }
#endif
    // Takes the up to three pixels left after the groups of four, or the whole picture when the
    // SIMD part is not built in; i carries on from where that part stopped.
    for (; i < n; ++i) {
        sum[0] += px[i].r;
        sum[1] += px[i].g;
        sum[2] += px[i].b;
        sum[3] += px[i].a;
    }
    const auto count = static_cast<double>(n);
    // The sum stays an exact integer until this one division. Two pixels with red levels 0 and 255
    // give 255 / 255 / 2 = 0.5. The count must not be zero.
    auto mean = [&](int c) { return static_cast<float>(static_cast<double>(sum[c]) / 255.0 / count); };
    return {mean(0), mean(1), mean(2), mean(3)};
}

// On a scale of 0 to 1, not degrees. Greys, black and white included, have hue 0, the same as pure
// red.
inline float Hue(const ColorRGBA& c) {
    return TextureUtility::ColorToHSBA(c).x;
}

// The offsets are added as they are, with no limit or wrap-around, and alpha passes through. A
// saturation pushed to 0 or below gives a grey of the new brightness, and the result can exceed 1
// when the brightness does. ShiftHSB4 must follow any change made here.
inline ColorRGBA ShiftHSB(const ColorRGBA& c, float hue, float saturation, float brightness) {
    Vec4 hsba = TextureUtility::ColorToHSBA(c);
    return TextureUtility::HSBAtoColor({hsba.x + hue, hsba.y + saturation, hsba.z + brightness, hsba.w});
}

inline bool Matches(const ColorRGBA& c, const ColorRGBA& color) {
    return c == color;
}

#if TESSARO_IMAGING_SIMD
// ShiftHSB on four pixels at once: ColorToHSBA, the offsets, HSBAtoColor, with every branch of the
// scalar code evaluated and the taken one selected lane by lane.
void ShiftHSB4(simd::F4& r, simd::F4& g, simd::F4& b, simd::F4 hue, simd::F4 saturation,
               simd::F4 brightness) {
    using namespace simd;
    const F4 zero = _mm_setzero_ps(), one = Splat(1.f), sixty = Splat(60.f);
    const F4 max = Max(r, Max(g, b));
    const F4 min = Min(r, Min(g, b));
    const F4 d = _mm_sub_ps(max, min);
    // Each lane divides only the difference its own branch divides.
    const F4 isRed = _mm_cmpeq_ps(max, r), isGreen = _mm_cmpeq_ps(max, g);
    const F4 difference =
        Select(isRed, _mm_sub_ps(g, b), Select(isGreen, _mm_sub_ps(b, r), _mm_sub_ps(r, g)));
    // In a grey lane this is 0 / 0 and gives NaN. Such a lane has max equal to r and g equal to b,
    // so the selection ends at redUp, where the NaN has been replaced by zero.
    const F4 part = _mm_div_ps(_mm_mul_ps(difference, sixty), d);
    const F4 redUp = Select(_mm_cmpeq_ps(d, zero), zero, part);
    const F4 degrees =
        Select(isRed, Select(_mm_cmpge_ps(g, b), redUp, _mm_add_ps(part, Splat(360.f))),
               Select(isGreen, _mm_add_ps(part, Splat(120.f)), _mm_add_ps(part, Splat(240.f))));
    const F4 h = _mm_add_ps(_mm_div_ps(degrees, Splat(360.f)), hue);
    // A black lane divides by zero here too; its quotient is dropped for a saturation of 0 before
    // the offset is added.
    const F4 s =
        _mm_add_ps(Select(_mm_cmpeq_ps(max, zero), zero, _mm_sub_ps(one, _mm_div_ps(min, max))), saturation);
    const F4 v = _mm_add_ps(max, brightness);

    // Kept as a multiplication by 360 and a division by 60, like the scalar code; a plain factor
    // of 6 could round differently and put a borderline hue in another sector.
    const F4 h6 = _mm_div_ps(_mm_mul_ps(h, Splat(360.f)), sixty);
    const F4 whole = Floor(h6);
    // Comparisons with NaN are false, so NaN lanes fail this test along with negative and large
    // ones. They get sector -1, which none of the picks below matches. A whole of 6 passes, but
    // matches none either.
    const I4 inRange =
        _mm_castps_si128(_mm_and_ps(_mm_cmpge_ps(whole, zero), _mm_cmple_ps(whole, Splat(6.f))));
    const I4 sector = Select(inRange, _mm_cvttps_epi32(whole), _mm_set1_epi32(-1));
    const F4 f = _mm_sub_ps(h6, whole);
    const F4 p = _mm_mul_ps(v, _mm_sub_ps(one, s));
    const F4 q = _mm_mul_ps(v, _mm_sub_ps(one, _mm_mul_ps(s, f)));
    const F4 t = _mm_mul_ps(v, _mm_sub_ps(one, _mm_mul_ps(s, _mm_sub_ps(one, f))));
    // Starts from the colours of sector 0, so lanes that no pick touches end up as in the scalar
    // switch's default case.
    F4 outR = v, outG = t, outB = p;
    auto pick = [&](int which, F4 pr, F4 pg, F4 pb) {
        const F4 m = _mm_castsi128_ps(_mm_cmpeq_epi32(sector, _mm_set1_epi32(which)));
        outR = Select(m, pr, outR);
        outG = Select(m, pg, outG);
        outB = Select(m, pb, outB);
    };
    pick(1, q, v, p);
    pick(2, p, v, t);
    pick(3, p, q, v);
    pick(4, t, p, v);
    pick(5, v, p, q);
    // Applied last so that it overrides whatever sector was picked, as the early return does in
    // HSBAtoColor.
    const F4 grey = _mm_cmple_ps(s, zero);
    r = Select(grey, v, outR);
    g = Select(grey, v, outG);
    b = Select(grey, v, outB);
}

// Grey levels by the sum of three channels are (sum + 1) / 3, which four lanes compute at once
// as ((sum + 1) * 21846) >> 16; used only when the table from the platform's conversions agrees.
bool GreyIsThirdOfSum() {
    // Tests all 766 sums once and remembers the answer. For a sum of 101 the mean 33.67 rounds to
    // 34, and so do (101 + 1) / 3 = 34 and (102 * 21846) >> 16 = 34. One disagreement sends
    // Grayscale to the table for every pixel.
    static const bool agrees = [] {
        const auto& table = GreyBySum();
        for (std::size_t s = 0; s < table.size(); ++s)
            if (table[s] != (s + 1) / 3 || table[s] != ((s + 1) * 21846) >> 16) return false;
        return true;
    }();
    return agrees;
}
#endif

}  // namespace

// --- Conversions -----------------------------------------------------------------------------------

Vec4 TextureUtility::ColorToHSBA(ColorRGBA color) {
    const float r = color.r, g = color.g, b = color.b;
    const float max = std::max(r, std::max(g, b));
    const float min = std::min(r, std::min(g, b));
    const float d = max - min;
    float hue = 0.f;
    // Red wins ties, then green. With r = 1, g = 0.5, b = 0 the hue is 0.5 * 60 / 1 = 30 degrees;
    // with g and b exchanged it is -30 + 360 = 330, so the hue does not go negative. Only the
    // first branch has to guard against d being 0, because three equal channels always land there.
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
    // Hue is returned as a fraction of a turn, so 30 degrees becomes about 0.083. Black has no
    // defined saturation; 0 is used instead of dividing by a zero max.
    return {hue / 360.f, max == 0.f ? 0.f : 1.f - min / max, max, color.a};
}

ColorRGBA TextureUtility::HSBAtoColor(Vec4 hsba) {
    const float h = hsba.x, s = hsba.y, v = hsba.z, a = hsba.w;
    // Without saturation the hue has no effect, so it is not even looked at; a NaN hue is harmless
    // here.
    if (s <= 0.f) return {v, v, v, a};
    const float h6 = h * 360.f / 60.f;
    const float whole = std::floor(h6);
    // Sectors 0 to 5; anything else (6, negatives, larger, NaN) takes the sector of 0.
    const int sector = whole >= 0.f && whole <= 6.f ? static_cast<int>(whole) : -1;
    const float f = h6 - whole;
    // p is the lowest channel, q one that falls through the sector and t one that rises. Hue 0.25
    // with s = v = 1 gives h6 = 1.5, sector 1 and f = 0.5, hence q = 0.5 and the colour (0.5, 1,
    // 0).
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
    // No pixels would mean 0 / 0 below, so the mean of nothing is defined as the clear colour.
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

// color1 is the base and color2 is laid over it, which matters for the modes that are not
// symmetric. Subdivide treats alpha like the colour channels, while MaskAlpha takes nothing but
// alpha from color2.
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
    // Reached only with a value that is none of the listed modes, for instance one cast from an
    // integer; the base colour then stays as it is.
    return color1;
}

// --- Per-pixel functions ---------------------------------------------------------------------------

std::shared_ptr<Texture> TextureUtility::InvertTransparency(const Source& source) {
    // A source that UsableSource turns down yields nullptr from the texture forms, so callers must
    // check the result before using it.
    if (!UsableSource(source, "InvertTransparency")) return nullptr;
    const LevelTable same = Identity();
    // For alpha within 0..1, |a - 1| is 1 - a: level 51 is 0.2, becomes 0.8 and is stored as 204.
    // The colour bytes pass through the identity table.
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
        // The pixel is widened to float so that both forms share one test. Only alpha is cleared;
        // a matched pixel keeps its colour bytes beneath the zero alpha.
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

// Hue, saturation and brightness depend on all three channels together, so no per-level table can
// serve and each pixel is converted there and back.
std::shared_ptr<Texture> TextureUtility::ChangeHSB(const Source& source, float hue, float saturation,
                                                   float brightness) {
    if (!UsableSource(source, "ChangeHSB")) return nullptr;
    auto result = NewTexture(source->width(), source->height());
    const Color32* in = source->data().data();
    Color32* out = result->mutableData().data();
    const std::size_t n = source->data().size();
    std::size_t i = 0;
#if TESSARO_IMAGING_SIMD
    using namespace simd;
    const F4 dh = Splat(hue), ds = Splat(saturation), dv = Splat(brightness);
    // Two groups of four per step: the conversion is one long chain of divisions, and two
    // independent chains keep the divider busy.
    for (; i + 8 <= n; i += 8) {
        F4 r0, g0, b0, a0, r1, g1, b1, a1;
        LoadChannels(in + i, r0, g0, b0, a0);
        LoadChannels(in + i + 4, r1, g1, b1, a1);
        ShiftHSB4(r0, g0, b0, dh, ds, dv);
        ShiftHSB4(r1, g1, b1, dh, ds, dv);
        StoreChannels(out + i, ToLevels(r0), ToLevels(g0), ToLevels(b0), ToLevels(a0));
        StoreChannels(out + i + 4, ToLevels(r1), ToLevels(g1), ToLevels(b1), ToLevels(a1));
    }
#endif
    const auto& level = LevelToFloat();
    // Finishes what the groups of eight left: of 21 pixels, 16 are done above and 5 here. Alpha is
    // copied as a byte, since the shift does not alter it.
    for (; i < n; ++i) {
        const ColorRGBA shifted = ShiftHSB(ToFloat(in[i], level), hue, saturation, brightness);
        out[i] = {ToLevel(shifted.r), ToLevel(shifted.g), ToLevel(shifted.b), in[i].a};
    }
    return Uploaded(std::move(result));
}

TextureUtility::Pixels TextureUtility::ChangeHSB(std::span<const ColorRGBA> source, float hue,
                                                 float saturation, float brightness) {
    Pixels out = MakeLargeBuffer<ColorRGBA>(source.size());
    std::size_t i = 0;
#if TESSARO_IMAGING_SIMD
    using namespace simd;
    // The loop below reads four colours as sixteen floats in a row, which holds only while a
    // colour is exactly four packed floats.
    static_assert(sizeof(ColorRGBA) == sizeof(F4));
    const F4 dh = Splat(hue), ds = Splat(saturation), dv = Splat(brightness);
    for (; i + 4 <= source.size(); i += 4) {
        const float* in = &source[i].r;
        F4 r = _mm_loadu_ps(in), g = _mm_loadu_ps(in + 4), b = _mm_loadu_ps(in + 8),
           a = _mm_loadu_ps(in + 12);
        // Turns four pixels into one register per channel, as ShiftHSB4 expects. The second
        // transpose undoes it, after which r, g, b and a no longer hold channels but the four
        // whole pixels, in order.
        _MM_TRANSPOSE4_PS(r, g, b, a);
        ShiftHSB4(r, g, b, dh, ds, dv);
        _MM_TRANSPOSE4_PS(r, g, b, a);
        float* o = &out[i].r;
        _mm_storeu_ps(o, r);
        _mm_storeu_ps(o + 4, g);
        _mm_storeu_ps(o + 8, b);
        _mm_storeu_ps(o + 12, a);
    }
#endif
    for (; i < source.size(); ++i) out[i] = ShiftHSB(source[i], hue, saturation, brightness);
    return out;
}

std::shared_ptr<Texture> TextureUtility::Contrast(const Source& source, float contrast) {
    if (!UsableSource(source, "Contrast")) return nullptr;
    const ColorRGBA m = Average(*source);
    // The factor scales each channel's distance from the picture's average: 1 changes nothing and
    // 0 leaves the flat average colour, which negative values get too. With a mean of 0.5 and a
    // factor of 2, 0.7 becomes 0.5 + 2 * 0.2 = 0.9.
    const float k = contrast < 0.f ? 0.f : contrast;
    return MapLevels(*source, MakeTable([&](float c) { return m.r + k * (c - m.r); }),
                     MakeTable([&](float c) { return m.g + k * (c - m.g); }),
                     MakeTable([&](float c) { return m.b + k * (c - m.b); }), Identity());
}

TextureUtility::Pixels TextureUtility::Contrast(std::span<const ColorRGBA> source, float contrast) {
    // Taken over the whole span before any pixel is mapped, because each output depends on it. An
    // empty span is fine: the clear average is then not used.
    const ColorRGBA m = GetAverageColor(source);
    const float k = contrast < 0.f ? 0.f : contrast;
    return MapArray(source, [&](const ColorRGBA& c) {
        return ColorRGBA{m.r + k * (c.r - m.r), m.g + k * (c.g - m.g), m.b + k * (c.b - m.b), c.a};
    });
}

std::shared_ptr<Texture> TextureUtility::ColorDiapason(const Source& source, ColorRGBA colorStart,
                                                       ColorRGBA colorEnd) {
    if (!UsableSource(source, "ColorDiapason")) return nullptr;
    // Only the hues of the two colours count, not their saturation or brightness, and both ends
    // are included. The window does not wrap past red, so colorStart's hue must not be above
    // colorEnd's for any pixel to keep its colour. From red (0) to green (1/3), yellow at 1/6
    // stays and blue at 2/3 turns grey.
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
    // Worked out once for the span. Unlike the texture form, the grey outside the window is the
    // unrounded mean.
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
    // A negative intensity counts as 0, which turns the colours black. Otherwise each channel is
    // multiplied by the tint: a tint of 0.5 at intensity 1 takes 0.8 to 0.4. The tint's own alpha
    // is not used, and the picture's alpha is kept.
    const float k = intensity < 0.f ? 0.f : intensity;
    return MapLevels(*source, MakeTable([&](float c) { return k * (color.r * c); }),
                     MakeTable([&](float c) { return k * (color.g * c); }),
                     MakeTable([&](float c) { return k * (color.b * c); }), Identity());
}

TextureUtility::Pixels TextureUtility::Colorize(std::span<const ColorRGBA> source, ColorRGBA color,
                                                float intensity) {
    const float k = intensity < 0.f ? 0.f : intensity;
    return MapArray(source, [&](const ColorRGBA& c) {
        // The product is grouped as in the texture form; float results depend on the order of
        // multiplication, so the two should change together.
        return ColorRGBA{k * (color.r * c.r), k * (color.g * c.g), k * (color.b * c.b), c.a};
    });
}

std::shared_ptr<Texture> TextureUtility::Grayscale(const Source& source) {
    if (!UsableSource(source, "Grayscale")) return nullptr;
    auto result = NewTexture(source->width(), source->height());
    const Color32* in = source->data().data();
    Color32* out = result->mutableData().data();
    const std::size_t n = source->data().size();
    std::size_t i = 0;
#if TESSARO_IMAGING_SIMD
    // The fast path is taken only when its arithmetic gives the table's answer for every sum, so
    // both paths write the same bytes.
    if (GreyIsThirdOfSum()) {
        const __m128i low = _mm_set1_epi32(0xFF), third = _mm_set1_epi32(21846), one = _mm_set1_epi32(1);
        const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        for (; i + 4 <= n; i += 4) {
            const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            const __m128i sum = _mm_add_epi32(
                _mm_add_epi32(_mm_and_si128(px, low), _mm_and_si128(_mm_srli_epi32(px, 8), low)),
                _mm_and_si128(_mm_srli_epi32(px, 16), low));
            // The multiply works on 16-bit halves and keeps the upper 16 bits of each product,
            // which is the >> 16. The sum plus one is at most 766, so the upper half of each lane
            // is zero and stays zero. Channels 10, 20 and 31 sum to 61 and give 20.
            const __m128i y = _mm_mulhi_epu16(_mm_add_epi32(sum, one), third);
            // Copies the level into the three colour bytes; the top byte is left empty for the
            // source's alpha, which is merged in at the store.
            const __m128i grey = _mm_or_si128(_mm_or_si128(y, _mm_slli_epi32(y, 8)), _mm_slli_epi32(y, 16));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                             _mm_or_si128(grey, _mm_and_si128(px, alpha)));
        }
    }
#endif
    for (; i < n; ++i) {
        const std::uint8_t y = Grey(in[i]);
        out[i] = {y, y, y, in[i].a};
    }
    return Uploaded(std::move(result));
}

TextureUtility::Pixels TextureUtility::Grayscale(std::span<const ColorRGBA> source) {
    return MapArray(source, [](const ColorRGBA& c) {
        const float y = Mean3(c);
        return ColorRGBA{y, y, y, c.a};
    });
}

std::shared_ptr<Texture> TextureUtility::Negative(const Source& source) {
    if (!UsableSource(source, "Negative")) return nullptr;
    // The formula below reflects each channel about the picture's average at twice its distance,
    // since c - 3 * (c - m) equals m - 2 * (c - m). It is not 1 - c: with a mean of 0.5, 0.6
    // becomes 0.3, and a channel at the average stays put.
    const ColorRGBA m = Average(*source);
    return MapLevels(*source, MakeTable([&](float c) { return c - (c - m.r) * 3.f; }),
                     MakeTable([&](float c) { return c - (c - m.g) * 3.f; }),
                     MakeTable([&](float c) { return c - (c - m.b) * 3.f; }), Identity());
}

TextureUtility::Pixels TextureUtility::Negative(std::span<const ColorRGBA> source) {
    const ColorRGBA m = GetAverageColor(source);
    return MapArray(source, [&](const ColorRGBA& c) {
        // Results can fall outside 0..1 and are left so: with a mean of 0.5, a channel of 1 gives
        // -0.5. Alpha is not reflected.
        return ColorRGBA{c.r - (c.r - m.r) * 3.f, c.g - (c.g - m.g) * 3.f, c.b - (c.b - m.b) * 3.f, c.a};
    });
}

}  // namespace tessaro
