#pragma once

// What the resampler's row and column loops share: the clipping of a sum, and with AVX2 the steps that turn
// pixels into vectors of doubles and vectors of truncated sums back into pixels. AVX2 alone brings no fused
// multiply-add, so every product and sum of these loops rounds as the scalar ones do.

#include "toolbox/base/MacTypes.h"
#include "toolbox/base/PixelComponents.h"

#include <cstring>
#include <utility>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QX_RESAMPLE_AVX2 1
#endif

namespace resample {

// Clipped to 0 .. top; NaN is not above 0 and gives 0.
[[gnu::always_inline]] inline double Clip(double sum, double top)
{
    return sum > 0.0 ? (sum > top ? top : sum) : 0.0;
}

// Whether sums of values up to 255 times shares whose sizes add up to at most reach stay far inside 32-bit
// integers, so that they may be truncated alone and packed with saturation into bytes.
inline bool SaturatesAsClipped(double reach)
{
    return reach * 255.0 <= 1073741824.0;
}

[[gnu::always_inline]] inline double Component(UInt32 pixel, int c)
{
    return double(toolbox::ComponentOf(32, pixel, c));
}

// Lists of up to this many shares have loops of their own, unrolled for their length.
constexpr int kFixedShares = 12;

// Calls run.template operator()<N>() for N = count when 1 <= count <= kFixedShares; answers whether it did.
template <class Run> bool WithFixedShares(long count, Run&& run)
{
    return [&]<int... N>(std::integer_sequence<int, N...>)
    {
        return ((count == N + 1 && (run.template operator()<N + 1>(), true)) || ...);
    }
    (std::make_integer_sequence<int, kFixedShares>());
}

#ifdef QX_RESAMPLE_AVX2
inline bool HaveAVX2()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

constexpr int kRedShift = toolbox::ComponentShift(32, toolbox::kRedComponent);
constexpr int kGreenShift = toolbox::ComponentShift(32, toolbox::kGreenComponent);
constexpr int kBlueShift = toolbox::ComponentShift(32, toolbox::kBlueComponent);

// Clipped as Clip does (max answers its second operand, 0, for NaN) and truncated.
__attribute__((target("avx2"), always_inline)) inline __m128i ClipTruncate(__m256d sum, __m256d top)
{
    return _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(sum, _mm256_setzero_pd()), top));
}

__attribute__((target("avx2"), always_inline)) inline __m128i FourValues(const UInt8* p)
{
    SInt32 bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    return _mm_cvtepu8_epi32(_mm_cvtsi32_si128(bytes));
}

__attribute__((target("avx2"), always_inline)) inline __m128i FourValues(const UInt16* p)
{
    return _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

__attribute__((target("avx2"), always_inline)) inline void StoreFour(UInt8* out, __m128i values)
{
    const __m128i words = _mm_packus_epi32(values, values);
    const SInt32 bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
    std::memcpy(out, &bytes, sizeof bytes);
}

__attribute__((target("avx2"), always_inline)) inline void StoreFour(UInt16* out, __m128i values)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi32(values, values));
}

// Truncated alone, for sums that SaturatesAsClipped bounds: the saturating packs that follow make of a sum below 0
// (at most 0 once truncated) a 0 and of one above the top (at least the top) the top, as the clip would.
__attribute__((target("avx2"), always_inline)) inline __m128i Truncate(__m256d sum)
{
    return _mm256_cvttpd_epi32(sum);
}

// Clipped and truncated (kClip) or truncated alone.
template <bool kClip> __attribute__((target("avx2"), always_inline)) inline __m128i Truncated(__m256d sum, __m256d top)
{
    if constexpr (kClip)
        return ClipTruncate(sum, top);
    else
        return Truncate(sum);
}

// Four values as four doubles: each widened to 64 bits, set in the mantissa of 2^52 and 2^52 taken away again,
// which is exact for values below 2^52.
__attribute__((target("avx2"), always_inline)) inline __m256d FourDoubles(const UInt8* p)
{
    const __m256d magic = _mm256_set1_pd(4503599627370496.0);
    SInt32 bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    const __m256i wide = _mm256_cvtepu8_epi64(_mm_cvtsi32_si128(bytes));
    return _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(wide, _mm256_castpd_si256(magic))), magic);
}

__attribute__((target("avx2"), always_inline)) inline __m256d FourDoubles(const UInt16* p)
{
    const __m256d magic = _mm256_set1_pd(4503599627370496.0);
    const __m256i wide = _mm256_cvtepu16_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    return _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(wide, _mm256_castpd_si256(magic))), magic);
}

// One component of four pixel words as four doubles.
template <int kShift> __attribute__((target("avx2"), always_inline)) inline __m256d ComponentOfFour(__m128i words)
{
    const __m128i mask = _mm_set1_epi32(int(toolbox::ComponentMax(32)));
    return _mm256_cvtepi32_pd(_mm_and_si128(_mm_srli_epi32(words, kShift), mask));
}

// Pixel words split into 16-bit lanes of their components, shifts and masks on each 32-bit lane: red and blue in
// one word (blue low, red high), green alone in the other (its high half 0), so that whole-number sums of
// components times shares up to 32767 stay in their lanes. The top byte is dropped.
static_assert(kRedShift == 16 && kGreenShift == 8 && kBlueShift == 0);
constexpr UInt32 kRedBlueMask = (toolbox::ComponentMax(32) << kRedShift) | (toolbox::ComponentMax(32) << kBlueShift);

__attribute__((target("avx2"), always_inline)) inline __m256i RedBlueOf(__m256i words)
{
    return _mm256_and_si256(words, _mm256_set1_epi32(int(kRedBlueMask)));
}

__attribute__((target("avx2"), always_inline)) inline __m256i GreenOf(__m256i words)
{
    return _mm256_and_si256(_mm256_srli_epi32(words, kGreenShift), _mm256_set1_epi32(int(toolbox::ComponentMax(32))));
}

// Sums of such lanes clipped to 0 .. 255 after the shift right by bits, as FixedPixel clips each.
__attribute__((target("avx2"), always_inline)) inline __m256i ClipShiftedComponents(__m256i sums, __m128i shift)
{
    return _mm256_min_epi16(_mm256_srl_epi16(_mm256_max_epi16(sums, _mm256_setzero_si256()), shift),
        _mm256_set1_epi16(short(toolbox::ComponentMax(32))));
}

// Four pixel words from the truncated red, green and blue of four pixels; the fourth byte stays 0.
__attribute__((target("avx2"), always_inline)) inline __m128i FourWords(__m128i red, __m128i green, __m128i blue)
{
    return _mm_or_si128(_mm_or_si128(_mm_slli_epi32(red, kRedShift), _mm_slli_epi32(green, kGreenShift)),
        _mm_slli_epi32(blue, kBlueShift));
}

// The same from any truncated 32-bit values, each saturated to 0 .. 255: packed with saturation into the bytes of
// the four reds, the four greens and the four blues, and shuffled into words.
constexpr char kWordShuffle(int i)
{
    const int pixel = i / 4, byte = i % 4;
    for (int c : { toolbox::kRedComponent, toolbox::kGreenComponent, toolbox::kBlueComponent })
        if (toolbox::ComponentByte32(c) == byte)
            return char(4 * (c == toolbox::kRedComponent ? 0 : c == toolbox::kGreenComponent ? 1 : 2) + pixel);
    return char(0x80);
}

template <size_t... I>
__attribute__((target("avx2"), always_inline)) inline __m128i WordShuffle(std::index_sequence<I...>)
{
    return _mm_setr_epi8(kWordShuffle(int(I))...);
}

__attribute__((target("avx2"), always_inline)) inline __m128i SaturatedWords(__m128i red, __m128i green, __m128i blue)
{
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(red, green), _mm_packs_epi32(blue, blue));
    return _mm_shuffle_epi8(bytes, WordShuffle(std::make_index_sequence<16>()));
}

// Clipped words (kClip) or saturated ones, from sums of red, green and blue.
template <bool kClip>
__attribute__((target("avx2"), always_inline)) inline __m128i WordsOf(
    __m256d red, __m256d green, __m256d blue, __m256d top)
{
    if constexpr (kClip)
        return FourWords(ClipTruncate(red, top), ClipTruncate(green, top), ClipTruncate(blue, top));
    else
        return SaturatedWords(Truncate(red), Truncate(green), Truncate(blue));
}
#endif

} // namespace resample
