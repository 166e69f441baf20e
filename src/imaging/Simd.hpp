#pragma once
// Four-lane float helpers for the hottest loops (SSE2, which every x86-64 processor has). Every
// helper performs, lane by lane, exactly the single-precision operations of the scalar code it
// stands for, so vector and scalar loops give identical results; elsewhere the scalar loops run
// alone (TESSARO_IMAGING_SIMD is 0), as they do when TESSARO_IMAGING_NO_SIMD is defined.
#if defined(__SSE2__) && !defined(TESSARO_IMAGING_NO_SIMD)
#define TESSARO_IMAGING_SIMD 1
#include <emmintrin.h>

#include <bit>
#include <cstdint>

#include "platform/Math.hpp"

namespace tessaro::imaging::simd {

using F4 = __m128;
using I4 = __m128i;

inline F4 Splat(float v) {
    return _mm_set1_ps(v);
}
// mask ? a : b, lane by lane (mask lanes all ones or all zeros).
inline F4 Select(F4 mask, F4 a, F4 b) {
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}
inline I4 Select(I4 mask, I4 a, I4 b) {
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}
// std::max / std::min exactly: (a < b) ? b : a and (b < a) ? b : a, NaNs and signed zeros included.
inline F4 Max(F4 a, F4 b) {
    return Select(_mm_cmplt_ps(a, b), b, a);
}
inline F4 Min(F4 a, F4 b) {
    return Select(_mm_cmplt_ps(b, a), b, a);
}

// std::floor for every float: values of 2^23 and more are whole already; NaN stays NaN in what
// depends on it (the caller's f = x - floor(x)), though the lane of floor itself is then -2^31.
inline F4 Floor(F4 x) {
    const F4 truncated = _mm_cvtepi32_ps(_mm_cvttps_epi32(x));
    const F4 small = _mm_sub_ps(truncated, _mm_and_ps(_mm_cmpgt_ps(truncated, x), Splat(1.f)));
    const F4 magnitude = _mm_andnot_ps(Splat(-0.f), x);
    return Select(_mm_cmpge_ps(magnitude, Splat(8388608.f)), x, small);
}

// The 8-bit level of each lane, rounded as ColorRGBA::ToColor32 rounds (clamp to 0..1, NaN to 0,
// nearest level, halves up).
inline I4 ToLevels(F4 v) {
    const F4 clamped =
        _mm_and_ps(_mm_cmpgt_ps(v, _mm_setzero_ps()), Select(_mm_cmplt_ps(v, Splat(1.f)), v, Splat(1.f)));
    const F4 x = _mm_mul_ps(clamped, Splat(255.f));
    const I4 whole = _mm_cvttps_epi32(x);
    const F4 fraction = _mm_sub_ps(x, _mm_cvtepi32_ps(whole));
    return _mm_sub_epi32(whole, _mm_castps_si128(_mm_cmpge_ps(fraction, Splat(0.5f))));
}

// The four channels of one 8-bit pixel as ColorRGBA(Color32) gives them (level / 255).
inline F4 LoadPixel(Color32 c) {
    const auto bits = std::bit_cast<std::int32_t>(c);
    const I4 zero = _mm_setzero_si128();
    const I4 lanes = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bits), zero), zero);
    return _mm_div_ps(_mm_cvtepi32_ps(lanes), Splat(255.f));
}

// Levels 0..255 of one pixel's four lanes back into a pixel.
inline Color32 StorePixel(I4 levels) {
    const I4 words = _mm_packs_epi32(levels, levels);
    const I4 packed = _mm_packus_epi16(words, words);
    return std::bit_cast<Color32>(_mm_cvtsi128_si32(packed));
}

// Levels 0..255 of four pixels (a vector of four lanes each) into the four pixels.
inline void StorePixels(Color32* px, I4 p0, I4 p1, I4 p2, I4 p3) {
    const I4 packed = _mm_packus_epi16(_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3));
    _mm_storeu_si128(reinterpret_cast<I4*>(px), packed);
}

// Four 8-bit pixels into four float vectors of channels (r of the four pixels, g, b, a).
inline void LoadChannels(const Color32* px, F4& r, F4& g, F4& b, F4& a) {
    const I4 all = _mm_loadu_si128(reinterpret_cast<const I4*>(px));
    const I4 mask = _mm_set1_epi32(0xFF);
    const F4 scale = Splat(255.f);
    r = _mm_div_ps(_mm_cvtepi32_ps(_mm_and_si128(all, mask)), scale);
    g = _mm_div_ps(_mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(all, 8), mask)), scale);
    b = _mm_div_ps(_mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(all, 16), mask)), scale);
    a = _mm_div_ps(_mm_cvtepi32_ps(_mm_srli_epi32(all, 24)), scale);
}

// Levels 0..255 of four pixels' channels back into the four pixels.
inline void StoreChannels(Color32* px, I4 r, I4 g, I4 b, I4 a) {
    const I4 all = _mm_or_si128(_mm_or_si128(r, _mm_slli_epi32(g, 8)),
                                _mm_or_si128(_mm_slli_epi32(b, 16), _mm_slli_epi32(a, 24)));
    _mm_storeu_si128(reinterpret_cast<I4*>(px), all);
}

}  // namespace tessaro::imaging::simd

#else
#define TESSARO_IMAGING_SIMD 0
#endif
