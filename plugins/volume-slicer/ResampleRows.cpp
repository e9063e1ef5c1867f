#include "ResampleRows.h"

#include "ResampleVectors.h"

#include "toolbox/base/ParallelFor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using resample::Clip;
using resample::Component;

namespace {

constexpr int kComponents[] = { toolbox::kRedComponent, toolbox::kGreenComponent, toolbox::kBlueComponent };

// One pixel at a time, from pixel n on.
template <class Value> void GreyRowsToLanesFrom(const Value* const* rows, long n, long count, double* out)
{
    for (; n < count; ++n)
        for (long r = 0; r < kGreyRows; ++r)
            out[kGreyLanes * n + r] = double(rows[r][n]);
}

void ColourRowsToLanesFrom(const UInt32* const* rows, long n, long count, double* out)
{
    for (; n < count; ++n)
        for (long c = 0; c < 3; ++c)
            for (long r = 0; r < kColourRows; ++r)
                out[kColourLanes * n + kColourRows * c + r] = Component(rows[r][n], kComponents[c]);
}

template <class Value> void StoreGreyLanesFrom(const double* sums, long n, long count, double top, Value* const* out)
{
    for (; n < count; ++n)
        for (long r = 0; r < kGreyRows; ++r)
            out[r][n] = Value(Clip(sums[kGreyLanes * n + r], top));
}

void StoreColourLanesFrom(const double* sums, long n, long count, UInt32* const* out)
{
    for (; n < count; ++n) {
        const double* sum = sums + kColourLanes * n;
        for (long r = 0; r < kColourRows; ++r)
            out[r][n] = toolbox::Pixel32(UInt32(Clip(sum[r], 255.0)), UInt32(Clip(sum[kColourRows + r], 255.0)),
                UInt32(Clip(sum[2 * kColourRows + r], 255.0)));
    }
}

void GatherLanesFrom(
    const double* row, long lanes, const FlatContributions& table, long first, long count, double* sums)
{
    for (long i = 0; i < count; ++i) {
        const long d = first + i;
        const UInt32* pixel = table.pixel.data() + table.start[size_t(d)];
        const double* weight = table.weight.data() + table.start[size_t(d)];
        double* sum = sums + lanes * i;
        std::fill(sum, sum + lanes, 0.0);
        for (UInt32 k = 0; k < table.count[size_t(d)]; ++k)
            for (long c = 0; c < lanes; ++c)
                sum[c] += row[lanes * long(pixel[k]) + c] * weight[k];
    }
}

template <class Value, class Lane> void RowsToFixedLanesFrom(const Value* const* rows, long n, long count, Lane* out)
{
    for (; n < count; ++n)
        for (long r = 0; r < kGreyRows; ++r)
            out[kGreyLanes * n + r] = Lane(rows[r][n]);
}

// Pixels n .. count - 1 of destination pixels first on, one row at a time.
template <class Lane, class Value>
void StoreFixedLanesFrom(const Lane* row, const FlatContributions& table, const FixedShares& shares, long first, long n,
    long count, SInt32 top, Value* const* out)
{
    const long m = table.shares;
    for (; n < count; ++n) {
        const UInt32* pixel = table.paddedPixel.data() + (first + n) * m;
        const SInt32* k = shares.paddedWeight.data() + (first + n) * m;
        for (long r = 0; r < kGreyRows; ++r) {
            SInt32 sum = 0;
            for (long j = 0; j < m; ++j)
                sum += k[j] * SInt32(row[kGreyLanes * long(pixel[j]) + r]);
            out[r][n] = Value(FixedPixel(sum, shares.bits, top));
        }
    }
}

// Where component c of a colour row sits among its four fixed lanes.
constexpr long FixedSlotOf(int c)
{
    return c == toolbox::kGreenComponent ? 2 : toolbox::ComponentShift(32, c) / 16;
}

void ColourRowsToFixedLanesFrom(const UInt32* const* rows, long n, long count, SInt16* out)
{
    for (; n < count; ++n)
        for (long r = 0; r < kColourRows; ++r) {
            SInt16* lanes = out + kColourFixedLanes * n + 4 * r;
            for (int c : kComponents)
                lanes[FixedSlotOf(c)] = SInt16(toolbox::ComponentOf(32, rows[r][n], c));
            lanes[3] = 0;
        }
}

void StoreFixedColourLanesFrom(const SInt16* row, const FlatContributions& table, const FixedShares& shares, long first,
    long n, long count, UInt32* const* out)
{
    const long m = table.shares;
    const SInt32 top = SInt32(toolbox::ComponentMax(32));
    for (; n < count; ++n) {
        const UInt32* pixel = table.paddedPixel.data() + (first + n) * m;
        const SInt32* k = shares.paddedWeight.data() + (first + n) * m;
        for (long r = 0; r < kColourRows; ++r) {
            UInt32 values[toolbox::kPixelComponents];
            for (int c : kComponents) {
                SInt32 sum = 0;
                for (long j = 0; j < m; ++j)
                    sum += k[j] * SInt32(row[kColourFixedLanes * long(pixel[j]) + 4 * r + FixedSlotOf(c)]);
                values[c] = UInt32(FixedPixel(sum, shares.bits, top));
            }
            out[r][n] = toolbox::Pixel32(
                values[toolbox::kRedComponent], values[toolbox::kGreenComponent], values[toolbox::kBlueComponent]);
        }
    }
}

#ifdef QX_RESAMPLE_AVX2
// Four vectors of four values, as rows, turned into their columns.
__attribute__((target("avx2"), always_inline)) inline void Transpose(__m128i* v)
{
    const __m128i ab0 = _mm_unpacklo_epi32(v[0], v[1]), ab1 = _mm_unpackhi_epi32(v[0], v[1]);
    const __m128i cd0 = _mm_unpacklo_epi32(v[2], v[3]), cd1 = _mm_unpackhi_epi32(v[2], v[3]);
    v[0] = _mm_unpacklo_epi64(ab0, cd0);
    v[1] = _mm_unpackhi_epi64(ab0, cd0);
    v[2] = _mm_unpacklo_epi64(ab1, cd1);
    v[3] = _mm_unpackhi_epi64(ab1, cd1);
}

// Interleaves the eight rows in v: afterwards the eight values of each pixel follow each other, sixteen bytes or
// eight words of values at a time.
__attribute__((target("avx2"), always_inline)) inline void Interleave(__m128i* v, UInt8)
{
    __m128i a[8], b[8];
#pragma GCC unroll 16
    for (int i = 0; i < 4; ++i) {
        a[2 * i] = _mm_unpacklo_epi8(v[2 * i], v[2 * i + 1]);
        a[2 * i + 1] = _mm_unpackhi_epi8(v[2 * i], v[2 * i + 1]);
    }
#pragma GCC unroll 16
    for (int i = 0; i < 2; ++i) {
        b[4 * i] = _mm_unpacklo_epi16(a[4 * i], a[4 * i + 2]);
        b[4 * i + 1] = _mm_unpackhi_epi16(a[4 * i], a[4 * i + 2]);
        b[4 * i + 2] = _mm_unpacklo_epi16(a[4 * i + 1], a[4 * i + 3]);
        b[4 * i + 3] = _mm_unpackhi_epi16(a[4 * i + 1], a[4 * i + 3]);
    }
#pragma GCC unroll 16
    for (int i = 0; i < 4; ++i) {
        v[2 * i] = _mm_unpacklo_epi32(b[i], b[i + 4]);
        v[2 * i + 1] = _mm_unpackhi_epi32(b[i], b[i + 4]);
    }
}

__attribute__((target("avx2"), always_inline)) inline void Interleave(__m128i* v, UInt16)
{
    __m128i a[8], b[8];
#pragma GCC unroll 16
    for (int i = 0; i < 4; ++i) {
        a[2 * i] = _mm_unpacklo_epi16(v[2 * i], v[2 * i + 1]);
        a[2 * i + 1] = _mm_unpackhi_epi16(v[2 * i], v[2 * i + 1]);
    }
#pragma GCC unroll 16
    for (int i = 0; i < 2; ++i) {
        b[4 * i] = _mm_unpacklo_epi32(a[4 * i], a[4 * i + 2]);
        b[4 * i + 1] = _mm_unpackhi_epi32(a[4 * i], a[4 * i + 2]);
        b[4 * i + 2] = _mm_unpacklo_epi32(a[4 * i + 1], a[4 * i + 3]);
        b[4 * i + 3] = _mm_unpackhi_epi32(a[4 * i + 1], a[4 * i + 3]);
    }
#pragma GCC unroll 16
    for (int i = 0; i < 4; ++i) {
        v[2 * i] = _mm_unpacklo_epi64(b[i], b[i + 4]);
        v[2 * i + 1] = _mm_unpackhi_epi64(b[i], b[i + 4]);
    }
}

// Sixteen bytes or eight words of each of the eight rows from pixel n on, interleaved.
template <class Value>
__attribute__((target("avx2"), always_inline)) inline void LoadInterleaved(const Value* const* rows, long n, __m128i* v)
{
#pragma GCC unroll 16
    for (long r = 0; r < kGreyRows; ++r)
        v[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[r] + n));
    Interleave(v, Value());
}

// Sixteen bytes or eight words of each of the eight rows at a time, interleaved; answers how many pixels were done.
template <class Value>
__attribute__((target("avx2"))) long GreyRowsToLanesAVX2(const Value* const* rows, long count, double* out)
{
    constexpr long kStep = 16 / sizeof(Value);
    alignas(16) Value pixels[kStep * kGreyRows];
    long n = 0;
    for (; n + kStep <= count; n += kStep) {
        __m128i v[kGreyRows];
        LoadInterleaved(rows, n, v);
#pragma GCC unroll 16
        for (long i = 0; i < kGreyRows; ++i)
            _mm_store_si128(reinterpret_cast<__m128i*>(pixels) + i, v[i]);
#pragma GCC unroll 16
        for (long j = 0; j < kStep * kGreyRows; j += 4)
            _mm256_storeu_pd(out + kGreyLanes * n + j, resample::FourDoubles(pixels + j));
    }
    return n;
}

__attribute__((target("avx2"))) long ColourRowsToLanesAVX2(const UInt32* const* rows, long count, double* out)
{
    using namespace resample;
    long n = 0;
    for (; n + 4 <= count; n += 4) {
        __m128i v[4];
#pragma GCC unroll 16
        for (long r = 0; r < 4; ++r)
            v[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[r] + n));
        Transpose(v);
#pragma GCC unroll 16
        for (long j = 0; j < 4; ++j) {
            double* at = out + kColourLanes * (n + j);
            _mm256_storeu_pd(at, ComponentOfFour<kRedShift>(v[j]));
            _mm256_storeu_pd(at + 4, ComponentOfFour<kGreenShift>(v[j]));
            _mm256_storeu_pd(at + 8, ComponentOfFour<kBlueShift>(v[j]));
        }
    }
    return n;
}

// Lists of any length, one share at a time.
__attribute__((target("avx2"))) void GatherLanesAVX2(
    const double* row, long lanes, const FlatContributions& table, long first, long count, double* sums)
{
    for (long i = 0; i < count; ++i) {
        const long d = first + i;
        const UInt32* pixel = table.pixel.data() + table.start[size_t(d)];
        const double* weight = table.weight.data() + table.start[size_t(d)];
        for (long v = 0; v < lanes; v += 4) {
            __m256d sum = _mm256_setzero_pd();
            for (UInt32 k = 0; k < table.count[size_t(d)]; ++k)
                sum = _mm256_add_pd(
                    sum, _mm256_mul_pd(_mm256_loadu_pd(row + lanes * long(pixel[k]) + v), _mm256_set1_pd(weight[k])));
            _mm256_storeu_pd(sums + lanes * i + v, sum);
        }
    }
}

// One destination pixel's lane sums from its padded list of kShares shares, kVectors vectors of four lanes. The
// first share is a product alone where the scalar sum adds it to 0: that differs in the sign of a zero, which
// clipping does not see.
template <int kShares, int kVectors>
__attribute__((target("avx2"), always_inline)) inline void LaneSumsOf(
    const double* row, const UInt32* pixel, const double* weight, __m256d* sum)
{
    constexpr long kLanes = 4 * kVectors;
    const double* at = row + kLanes * long(pixel[0]);
    const __m256d w = _mm256_set1_pd(weight[0]);
#pragma GCC unroll 16
    for (int v = 0; v < kVectors; ++v)
        sum[v] = _mm256_mul_pd(_mm256_loadu_pd(at + 4 * v), w);
#pragma GCC unroll 16
    for (int k = 1; k < kShares; ++k) {
        const double* next = row + kLanes * long(pixel[k]);
        const __m256d share = _mm256_set1_pd(weight[k]);
#pragma GCC unroll 16
        for (int v = 0; v < kVectors; ++v)
            sum[v] = _mm256_add_pd(sum[v], _mm256_mul_pd(_mm256_loadu_pd(next + 4 * v), share));
    }
}

// The padded lists of kShares shares, unrolled, kVectors vectors of four lanes a pixel.
template <int kShares, int kVectors>
__attribute__((target("avx2"))) void GatherFixedLanesAVX2(
    const double* row, const FlatContributions& table, long first, long count, double* sums)
{
    constexpr long kLanes = 4 * kVectors;
    const UInt32* pixel = table.paddedPixel.data() + first * kShares;
    const double* weight = table.paddedWeight.data() + first * kShares;
    for (long i = 0; i < count; ++i, pixel += kShares, weight += kShares) {
        __m256d sum[kVectors];
        LaneSumsOf<kShares, kVectors>(row, pixel, weight, sum);
#pragma GCC unroll 16
        for (int v = 0; v < kVectors; ++v)
            _mm256_storeu_pd(sums + kLanes * i + 4 * v, sum[v]);
    }
}

template <int kVectors>
__attribute__((target("avx2"))) void GatherLanesWithAVX2(
    const double* row, const FlatContributions& table, long first, long count, double* sums)
{
    if (!resample::WithFixedShares(table.shares,
            [&]<int kShares>() { GatherFixedLanesAVX2<kShares, kVectors>(row, table, first, count, sums); }))
        GatherLanesAVX2(row, 4 * kVectors, table, first, count, sums);
}

// The eight rows' values of four pixels, one pixel's after the other, as the rows' four values in two vectors.
__attribute__((target("avx2"), always_inline)) inline void Deinterleave(const __m128i* w, UInt8, __m128i* rows)
{
    const __m128i a = _mm_packus_epi16(w[0], w[1]), b = _mm_packus_epi16(w[2], w[3]);
    const __m128i low = _mm_unpacklo_epi8(a, b), high = _mm_unpackhi_epi8(a, b);
    rows[0] = _mm_unpacklo_epi8(low, high);
    rows[1] = _mm_unpackhi_epi8(low, high);
}

// The rows of four pixels into the rows out from pixel n on.
__attribute__((target("avx2"), always_inline)) inline void StoreRowsOfFour(
    const __m128i* rows, UInt8* const* out, long n)
{
#pragma GCC unroll 16
    for (int h = 0; h < 2; ++h) {
        _mm_storeu_si32(out[4 * h] + n, rows[h]);
        _mm_storeu_si32(out[4 * h + 1] + n, _mm_srli_si128(rows[h], 4));
        _mm_storeu_si32(out[4 * h + 2] + n, _mm_srli_si128(rows[h], 8));
        _mm_storeu_si32(out[4 * h + 3] + n, _mm_srli_si128(rows[h], 12));
    }
}

__attribute__((target("avx2"), always_inline)) inline void Deinterleave(const __m128i* w, UInt16, __m128i* rows)
{
    const __m128i a = _mm_unpacklo_epi16(w[0], w[1]), b = _mm_unpackhi_epi16(w[0], w[1]);
    const __m128i c = _mm_unpacklo_epi16(w[2], w[3]), d = _mm_unpackhi_epi16(w[2], w[3]);
    rows[0] = _mm_unpacklo_epi32(a, c);
    rows[1] = _mm_unpackhi_epi32(a, c);
    rows[2] = _mm_unpacklo_epi32(b, d);
    rows[3] = _mm_unpackhi_epi32(b, d);
}

__attribute__((target("avx2"), always_inline)) inline void StoreRowsOfFour(
    const __m128i* rows, UInt16* const* out, long n)
{
#pragma GCC unroll 16
    for (int q = 0; q < 4; ++q) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out[2 * q] + n), rows[q]);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out[2 * q + 1] + n), _mm_unpackhi_epi64(rows[q], rows[q]));
    }
}

// Eight truncated values of one pixel as eight words: saturated into bytes' range (signed words) for grey, so that
// unclipped sums become the bytes clipping makes of them, or into 0 .. 65535 for deep grey, which is always clipped.
__attribute__((target("avx2"), always_inline)) inline __m128i EightWords(__m128i low, __m128i high, UInt8)
{
    return _mm_packs_epi32(low, high);
}

__attribute__((target("avx2"), always_inline)) inline __m128i EightWords(__m128i low, __m128i high, UInt16)
{
    return _mm_packus_epi32(low, high);
}

// Four pixels of the eight rows, their lane sums in sum (two vectors a pixel), clipped (kClip) and truncated: each
// pixel's eight sums packed into eight words, then regrouped by row and stored from pixel n on.
template <bool kClip, class Value>
__attribute__((target("avx2"), always_inline)) inline void StoreGreyFour(
    const __m256d* sum, __m256d high, Value* const* out, long n)
{
    __m128i words[4];
#pragma GCC unroll 16
    for (long j = 0; j < 4; ++j)
        words[j] = EightWords(
            resample::Truncated<kClip>(sum[2 * j], high), resample::Truncated<kClip>(sum[2 * j + 1], high), Value());
    __m128i rows[4];
    Deinterleave(words, Value(), rows);
    StoreRowsOfFour(rows, out, n);
}

// Four pixels of the four colour rows, their lane sums in sum (three vectors a pixel), clipped (kClip), truncated
// and regrouped by row.
template <bool kClip>
__attribute__((target("avx2"), always_inline)) inline void StoreColourFour(
    const __m256d* sum, __m256d high, UInt32* const* out, long n)
{
    __m128i p[4];
#pragma GCC unroll 16
    for (long j = 0; j < 4; ++j)
        p[j] = resample::WordsOf<kClip>(sum[3 * j], sum[3 * j + 1], sum[3 * j + 2], high);
    Transpose(p);
#pragma GCC unroll 16
    for (long r = 0; r < 4; ++r)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[r] + n), p[r]);
}

template <bool kClip>
__attribute__((target("avx2"), always_inline)) inline void StoreFour(
    const __m256d* sum, __m256d high, UInt8* const* out, long n)
{
    StoreGreyFour<kClip>(sum, high, out, n);
}

template <bool kClip>
__attribute__((target("avx2"), always_inline)) inline void StoreFour(
    const __m256d* sum, __m256d high, UInt16* const* out, long n)
{
    StoreGreyFour<true>(sum, high, out, n);
}

template <bool kClip>
__attribute__((target("avx2"), always_inline)) inline void StoreFour(
    const __m256d* sum, __m256d high, UInt32* const* out, long n)
{
    StoreColourFour<kClip>(sum, high, out, n);
}

// Vectors of four lanes a destination pixel: grey's eight rows, or colour's four rows of three components.
template <class Value> constexpr int kLaneVectors = sizeof(Value) == 4 ? kColourLanes / 4 : kGreyLanes / 4;

// Four pixels of lane sums from sums at a time; answers how many pixels were done.
template <class Value>
__attribute__((target("avx2"))) long StoreLanesAVX2(const double* sums, long count, double top, Value* const* out)
{
    constexpr int kVectors = kLaneVectors<Value>;
    const __m256d high = _mm256_set1_pd(top);
    long n = 0;
    for (; n + 4 <= count; n += 4) {
        __m256d v[4 * kVectors];
#pragma GCC unroll 16
        for (long i = 0; i < 4 * kVectors; ++i)
            v[i] = _mm256_loadu_pd(sums + 4 * (kVectors * n + i));
        StoreFour<true>(v, high, out, n);
    }
    return n;
}

// The padded lists of kShares shares four destination pixels at a time, their lane sums made in registers and
// stored as StoreLanesAVX2 stores them, with no row of sums between, clipped (kClip) or saturated; answers how many
// pixels were done.
template <int kShares, bool kClip, class Value>
__attribute__((target("avx2"))) long StoreLaneSumsAVX2(
    const double* row, const FlatContributions& table, long first, long count, double top, Value* const* out)
{
    constexpr int kVectors = kLaneVectors<Value>;
    const __m256d high = _mm256_set1_pd(top);
    const UInt32* pixel = table.paddedPixel.data() + first * kShares;
    const double* weight = table.paddedWeight.data() + first * kShares;
    long n = 0;
    for (; n + 4 <= count; n += 4) {
        __m256d v[4 * kVectors];
#pragma GCC unroll 16
        for (long j = 0; j < 4; ++j, pixel += kShares, weight += kShares)
            LaneSumsOf<kShares, kVectors>(row, pixel, weight, v + kVectors * j);
        StoreFour<kClip>(v, high, out, n);
    }
    return n;
}

// Longer lists are summed a pixel at a time into a row of sums: four pixels' sums of them at once would want more
// vector registers than there are.
constexpr long kMostSumsInRegisters = 3;

// Grey and colour, whose top is that of their bytes, saturated where the table's sums are bounded; deep grey
// clipped to its own top.
template <class Value>
__attribute__((target("avx2"))) long StoreLaneSumsWithAVX2(
    const double* row, const FlatContributions& table, long first, long count, double top, Value* const* out)
{
    const bool saturate = sizeof(Value) != 2 && resample::SaturatesAsClipped(table.reach);
    long n = 0;
    if (table.shares <= kMostSumsInRegisters)
        resample::WithFixedShares(table.shares, [&]<int kShares>() {
            n = saturate ? StoreLaneSumsAVX2<kShares, false>(row, table, first, count, top, out)
                         : StoreLaneSumsAVX2<kShares, true>(row, table, first, count, top, out);
        });
    return n;
}

// Interleaved values widened to lanes: two grey pixels' sixteen bytes to 16-bit lanes, one deep pixel's eight
// words to 32-bit lanes.
__attribute__((target("avx2"), always_inline)) inline void StoreWidened(__m128i values, SInt16* out)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_cvtepu8_epi16(values));
}

__attribute__((target("avx2"), always_inline)) inline void StoreWidened(__m128i values, SInt32* out)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_cvtepu16_epi32(values));
}

// Sixteen bytes or eight words of each of the eight rows at a time, interleaved and widened.
template <class Value, class Lane>
__attribute__((target("avx2"))) long RowsToFixedLanesAVX2(const Value* const* rows, long count, Lane* out)
{
    constexpr long kStep = 16 / sizeof(Value), kPixels = kStep / kGreyRows;
    long n = 0;
    for (; n + kStep <= count; n += kStep) {
        __m128i v[kGreyRows];
        LoadInterleaved(rows, n, v);
#pragma GCC unroll 16
        for (long i = 0; i < kGreyRows; ++i)
            StoreWidened(v[i], out + kGreyLanes * (n + kPixels * i));
    }
    return n;
}

// Two destination pixels' eight lane sums side by side, clipped and shifted: kShares shares, or the table's when 0.
template <int kShares>
__attribute__((target("avx2"), always_inline)) inline __m256i FixedGreyPair(
    const SInt16* row, const UInt32* pixel, const SInt16* pairs, long m, __m128i shift)
{
    __m256i sum = _mm256_setzero_si256();
#pragma GCC unroll 16
    for (long j = 0; j < (kShares ? kShares : m); ++j) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + kGreyLanes * long(pixel[j])));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + kGreyLanes * long(pixel[m + j])));
        sum = _mm256_add_epi16(sum,
            _mm256_mullo_epi16(_mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1),
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pairs + 16 * j))));
    }
    return _mm256_min_epi16(
        _mm256_srl_epi16(_mm256_max_epi16(sum, _mm256_setzero_si256()), shift), _mm256_set1_epi16(255));
}

// Pixels 0 and 1 in a, 2 and 3 in b, each eight words, as the rows' four values in two vectors.
__attribute__((target("avx2"), always_inline)) inline void DeinterleavePairs(__m256i a, __m256i b, __m128i* rows)
{
    const __m256i order = _mm256_setr_epi8(
        0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15, 0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
    // Each lane: pixels 0 and 2 (1 and 3) a row at a time.
    const __m256i pairs = _mm256_shuffle_epi8(_mm256_packus_epi16(a, b), order);
    const __m128i even = _mm256_castsi256_si128(pairs), odd = _mm256_extracti128_si256(pairs, 1);
    rows[0] = _mm_unpacklo_epi8(even, odd);
    rows[1] = _mm_unpackhi_epi8(even, odd);
}

template <int kShares>
__attribute__((target("avx2"), always_inline)) inline __m128i FixedDeepSums(
    const SInt32* row, const UInt32* pixel, const SInt32* k, long m, __m128i shift, __m256i top)
{
    __m256i sum = _mm256_setzero_si256();
#pragma GCC unroll 16
    for (long j = 0; j < (kShares ? kShares : m); ++j)
        sum = _mm256_add_epi32(sum,
            _mm256_mullo_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + kGreyLanes * long(pixel[j]))),
                _mm256_set1_epi32(k[j])));
    const __m256i clipped
        = _mm256_min_epi32(_mm256_srl_epi32(_mm256_max_epi32(sum, _mm256_setzero_si256()), shift), top);
    return _mm_packus_epi32(_mm256_castsi256_si128(clipped), _mm256_extracti128_si256(clipped, 1));
}

// The clipped sums of the next four destination pixels as four pixels' eight words, regrouped by row.
template <int kShares, class Lane, class Value> struct FixedFour {
    const Lane* row;
    const UInt32* pixel;
    const SInt32* k;
    const SInt16* pairs;
    long m;
    __m128i shift;
    __m256i high;

    __attribute__((target("avx2"), always_inline)) inline void Next(__m128i* rows)
    {
        if constexpr (sizeof(Value) == 1) {
            const __m256i a = FixedGreyPair<kShares>(row, pixel, pairs, m, shift);
            const __m256i b = FixedGreyPair<kShares>(row, pixel + 2 * m, pairs + 2 * m * 16, m, shift);
            pixel += 4 * m;
            pairs += 4 * m * 16;
            DeinterleavePairs(a, b, rows);
        } else {
            __m128i words[4];
#pragma GCC unroll 16
            for (long j = 0; j < 4; ++j, pixel += m, k += m)
                words[j] = FixedDeepSums<kShares>(row, pixel, k, m, shift, high);
            Deinterleave(words, Value(), rows);
        }
    }
};

// Sixteen grey pixels at a time: four blocks of four, each block's rows of four bytes turned into whole rows.
template <class Four> __attribute__((target("avx2"))) long StoreWholeRows(Four& four, long count, UInt8* const* out)
{
    long n = 0;
    for (; n + 16 <= count; n += 16) {
        __m128i low[4], high[4];
#pragma GCC unroll 16
        for (long b = 0; b < 4; ++b) {
            __m128i rows[2];
            four.Next(rows);
            low[b] = rows[0];
            high[b] = rows[1];
        }
        Transpose(low);
        Transpose(high);
#pragma GCC unroll 16
        for (long r = 0; r < 4; ++r) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out[r] + n), low[r]);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out[4 + r] + n), high[r]);
        }
    }
    return n;
}

// Eight deep pixels at a time: two blocks of four, each block's rows of four words joined.
template <class Four> __attribute__((target("avx2"))) long StoreWholeRows(Four& four, long count, UInt16* const* out)
{
    long n = 0;
    for (; n + 8 <= count; n += 8) {
        __m128i a[4], b[4];
        four.Next(a);
        four.Next(b);
#pragma GCC unroll 16
        for (long q = 0; q < 4; ++q) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out[2 * q] + n), _mm_unpacklo_epi64(a[q], b[q]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out[2 * q + 1] + n), _mm_unpackhi_epi64(a[q], b[q]));
        }
    }
    return n;
}

// Sixteen bytes of each row at a time, then four pixels at a time.
template <int kShares, class Lane, class Value>
__attribute__((target("avx2"))) long StoreFixedLanesAVX2(const Lane* row, const FlatContributions& table,
    const FixedShares& shares, long first, long count, SInt32 top, Value* const* out)
{
    const long m = kShares ? kShares : table.shares;
    FixedFour<kShares, Lane, Value> four { row, table.paddedPixel.data() + first * m,
        shares.paddedWeight.data() + first * m,
        shares.pairWeight.empty() ? nullptr : shares.pairWeight.data() + first * m * 16, m,
        _mm_cvtsi32_si128(shares.bits), _mm256_set1_epi32(top) };
    long n = StoreWholeRows(four, count, out);
    for (; n + 4 <= count; n += 4) {
        __m128i rows[4];
        four.Next(rows);
        StoreRowsOfFour(rows, out, n);
    }
    return n;
}

// Eight pixels of the four colour rows at a time: each row's words split into red and blue and green, and the
// four rows' splits of each pixel joined into its sixteen lanes.
__attribute__((target("avx2"))) long ColourRowsToFixedLanesAVX2(const UInt32* const* rows, long count, SInt16* out)
{
    using namespace resample;
    long n = 0;
    for (; n + 8 <= count; n += 8) {
        // Per row: pixels 0, 1 | 4, 5 and 2, 3 | 6, 7, each pixel's red and blue word then its green word.
        __m256i low[kColourRows], high[kColourRows];
#pragma GCC unroll 16
        for (long r = 0; r < kColourRows; ++r) {
            const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[r] + n));
            const __m256i redBlue = RedBlueOf(words), green = GreenOf(words);
            low[r] = _mm256_unpacklo_epi32(redBlue, green);
            high[r] = _mm256_unpackhi_epi32(redBlue, green);
        }
        const __m256i halves[2][4]
            = { { _mm256_unpacklo_epi64(low[0], low[1]), _mm256_unpacklo_epi64(low[2], low[3]),
                    _mm256_unpackhi_epi64(low[0], low[1]), _mm256_unpackhi_epi64(low[2], low[3]) },
                  { _mm256_unpacklo_epi64(high[0], high[1]), _mm256_unpacklo_epi64(high[2], high[3]),
                      _mm256_unpackhi_epi64(high[0], high[1]), _mm256_unpackhi_epi64(high[2], high[3]) } };
        // halves[h][2q] holds rows 0 and 1, halves[h][2q + 1] rows 2 and 3, of pixels 2h + q and 4 + 2h + q.
#pragma GCC unroll 16
        for (long h = 0; h < 2; ++h)
#pragma GCC unroll 16
            for (long q = 0; q < 2; ++q) {
                const __m256i a = halves[h][2 * q], b = halves[h][2 * q + 1];
                auto* to = reinterpret_cast<__m256i*>(out + kColourFixedLanes * (n + 2 * h + q));
                _mm256_storeu_si256(to, _mm256_permute2x128_si256(a, b, 0x20));
                _mm256_storeu_si256(to + 4, _mm256_permute2x128_si256(a, b, 0x31));
            }
    }
    return n;
}

// One destination pixel's four colour words, one a row: its sixteen lane sums clipped and shifted, each row's
// green joined to its red and blue.
template <int kShares>
__attribute__((target("avx2"), always_inline)) inline __m128i FixedColourWords(
    const SInt16* row, const UInt32* pixel, const SInt32* k, long m, __m128i shift)
{
    __m256i sum = _mm256_setzero_si256();
#pragma GCC unroll 16
    for (long j = 0; j < (kShares ? kShares : m); ++j)
        sum = _mm256_add_epi16(sum,
            _mm256_mullo_epi16(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + kColourFixedLanes * long(pixel[j]))),
                _mm256_set1_epi16(short(k[j]))));
    const __m256i clipped = resample::ClipShiftedComponents(sum, shift);
    // Each row's green word, 32 bits above its red and blue, moved up to sit above blue.
    const __m256i words = _mm256_or_si256(clipped, _mm256_srli_epi64(clipped, 32 - resample::kGreenShift));
    return _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(words, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
}

// Four destination pixels at a time, their words regrouped by row.
template <int kShares>
__attribute__((target("avx2"))) long StoreFixedColourAVX2(const SInt16* row, const FlatContributions& table,
    const FixedShares& shares, long first, long count, UInt32* const* out)
{
    const long m = kShares ? kShares : table.shares;
    const UInt32* pixel = table.paddedPixel.data() + first * m;
    const SInt32* k = shares.paddedWeight.data() + first * m;
    const __m128i shift = _mm_cvtsi32_si128(shares.bits);
    long n = 0;
    for (; n + 4 <= count; n += 4) {
        __m128i v[4];
#pragma GCC unroll 16
        for (long q = 0; q < 4; ++q, pixel += m, k += m)
            v[q] = FixedColourWords<kShares>(row, pixel, k, m, shift);
        Transpose(v);
#pragma GCC unroll 16
        for (long r = 0; r < kColourRows; ++r)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out[r] + n), v[r]);
    }
    return n;
}

__attribute__((target("avx2"))) long StoreFixedColourWithAVX2(const SInt16* row, const FlatContributions& table,
    const FixedShares& shares, long first, long count, UInt32* const* out)
{
    long n = 0;
    if (!resample::WithFixedShares(table.shares,
            [&]<int kShares>() { n = StoreFixedColourAVX2<kShares>(row, table, shares, first, count, out); }))
        n = StoreFixedColourAVX2<0>(row, table, shares, first, count, out);
    return n;
}

template <class Lane, class Value>
__attribute__((target("avx2"))) long StoreFixedLanesWithAVX2(const Lane* row, const FlatContributions& table,
    const FixedShares& shares, long first, long count, SInt32 top, Value* const* out)
{
    long n = 0;
    if (!resample::WithFixedShares(table.shares,
            [&]<int kShares>() { n = StoreFixedLanesAVX2<kShares>(row, table, shares, first, count, top, out); }))
        n = StoreFixedLanesAVX2<0>(row, table, shares, first, count, top, out);
    return n;
}
#endif

template <class Value> void AnyGreyRowsToLanes(const Value* const* rows, long count, double* out)
{
    long n = 0;
#ifdef QX_RESAMPLE_AVX2
    if (resample::HaveAVX2())
        n = GreyRowsToLanesAVX2(rows, count, out);
#endif
    GreyRowsToLanesFrom(rows, n, count, out);
}

template <class Value> void AnyStoreGreyLanes(const double* sums, long count, double top, Value* const* out)
{
    long n = 0;
#ifdef QX_RESAMPLE_AVX2
    if (resample::HaveAVX2())
        n = StoreLanesAVX2(sums, count, top, out);
#endif
    StoreGreyLanesFrom(sums, n, count, top, out);
}

template <class Value>
long AnyStoreLaneSums(
    const double* row, const FlatContributions& table, long first, long count, double top, Value* const* out)
{
#ifdef QX_RESAMPLE_AVX2
    if (resample::HaveAVX2())
        return StoreLaneSumsWithAVX2(row, table, first, count, top, out);
#endif
    return 0;
}

template <class Value, class Lane> void AnyRowsToFixedLanes(const Value* const* rows, long count, Lane* out)
{
    long n = 0;
#ifdef QX_RESAMPLE_AVX2
    if (resample::HaveAVX2())
        n = RowsToFixedLanesAVX2(rows, count, out);
#endif
    RowsToFixedLanesFrom(rows, n, count, out);
}

template <class Lane, class Value>
void AnyStoreFixedLanes(const Lane* row, const FlatContributions& table, const FixedShares& shares, long first,
    long count, SInt32 top, Value* const* out)
{
    long n = 0;
#ifdef QX_RESAMPLE_AVX2
    if (resample::HaveAVX2())
        n = StoreFixedLanesWithAVX2(row, table, shares, first, count, top, out);
#endif
    StoreFixedLanesFrom(row, table, shares, first, n, count, top, out);
}

} // namespace

FlatContributions FlattenContributions(const CContributionTable& table, long extent)
{
    // Every vector is sized once and filled by index: a table has a few lists per destination pixel, thousands of
    // them, made for each resize.
    FlatContributions flat;
    const auto lists = table.begin(), listsEnd = table.begin() + extent;
    size_t total = 0;
    for (auto list = lists; list != listsEnd; ++list)
        total += list->size();
    flat.start.resize(size_t(extent));
    flat.count.resize(size_t(extent));
    flat.pixel.resize(total);
    flat.weight.resize(total);
    size_t at = 0;
    for (long i = 0; i < extent; ++i) {
        const CContributionList& list = table[size_t(i)];
        flat.start[size_t(i)] = UInt32(at);
        flat.count[size_t(i)] = UInt32(list.size());
        for (const CContribution& c : list) {
            flat.pixel[at] = c.pixel;
            flat.weight[at++] = c.weight;
        }
    }
    PadContributions(flat);
    return flat;
}

namespace {

// Lists a thread pads at a time.
constexpr long kListsPerPadding = 256;

} // namespace

void SizePaddedLists(FlatContributions& flat)
{
    const long extent = long(flat.count.size());
    flat.shares = 0;
    for (UInt32 count : flat.count)
        flat.shares = std::max(flat.shares, long(count));
    flat.paddedPixel.resize(size_t(extent * flat.shares));
    flat.paddedWeight.resize(size_t(extent * flat.shares));
}

double PadList(FlatContributions& flat, long i)
{
    const UInt32 start = flat.start[size_t(i)], count = flat.count[size_t(i)];
    UInt32* padded = flat.paddedPixel.data() + i * flat.shares;
    double* paddedWeight = flat.paddedWeight.data() + i * flat.shares;
    // One loop for a list's few shares, where copies and fills would each be a call.
    const UInt32 last = count == 0 ? 0 : flat.pixel[start + count - 1];
    double reach = 0;
    for (long k = 0; k < flat.shares; ++k) {
        const bool share = k < long(count);
        padded[k] = share ? flat.pixel[start + k] : last;
        paddedWeight[k] = share ? flat.weight[start + k] : 0.0;
        if (share)
            reach += std::fabs(paddedWeight[k]);
    }
    return reach;
}

double LargerReach(double a, double b)
{
    return std::isnan(a) || std::isnan(b) ? NAN : std::max(a, b);
}

void PadContributions(FlatContributions& flat)
{
    SizePaddedLists(flat);
    flat.reach = toolbox::ParallelReduce(
        long(flat.count.size()), kListsPerPadding, 0.0,
        [&](long begin, long end) {
            double most = 0;
            for (long i = begin; i < end; ++i)
                most = LargerReach(most, PadList(flat, i));
            return most;
        },
        LargerReach);
}

void GreyRowsToLanes(const UInt8* const* rows, long count, double* out)
{
    AnyGreyRowsToLanes(rows, count, out);
}

void DeepRowsToLanes(const UInt16* const* rows, long count, double* out)
{
    AnyGreyRowsToLanes(rows, count, out);
}

void ColourRowsToLanes(const UInt32* const* rows, long count, double* out)
{
    long n = 0;
#ifdef QX_RESAMPLE_AVX2
    if (resample::HaveAVX2())
        n = ColourRowsToLanesAVX2(rows, count, out);
#endif
    ColourRowsToLanesFrom(rows, n, count, out);
}

void GatherLaneSums(const double* row, long lanes, const FlatContributions& table, long first, long count, double* sums)
{
#ifdef QX_RESAMPLE_AVX2
    if (resample::HaveAVX2()) {
        if (lanes == kGreyLanes)
            return GatherLanesWithAVX2<kGreyLanes / 4>(row, table, first, count, sums);
        if (lanes == kColourLanes)
            return GatherLanesWithAVX2<kColourLanes / 4>(row, table, first, count, sums);
    }
#endif
    GatherLanesFrom(row, lanes, table, first, count, sums);
}

void StoreGreyLanes(const double* sums, long count, UInt8* const* out)
{
    AnyStoreGreyLanes(sums, count, 255.0, out);
}

void StoreDeepLanes(const double* sums, long count, double top, UInt16* const* out)
{
    AnyStoreGreyLanes(sums, count, top, out);
}

void StoreColourLanes(const double* sums, long count, UInt32* const* out)
{
    long n = 0;
#ifdef QX_RESAMPLE_AVX2
    if (resample::HaveAVX2())
        n = StoreLanesAVX2(sums, count, 255.0, out);
#endif
    StoreColourLanesFrom(sums, n, count, out);
}

long StoreGreyLaneSums(const double* row, const FlatContributions& table, long first, long count, UInt8* const* out)
{
    return AnyStoreLaneSums(row, table, first, count, 255.0, out);
}

long StoreDeepLaneSums(
    const double* row, const FlatContributions& table, long first, long count, double top, UInt16* const* out)
{
    return AnyStoreLaneSums(row, table, first, count, top, out);
}

long StoreColourLaneSums(const double* row, const FlatContributions& table, long first, long count, UInt32* const* out)
{
    return AnyStoreLaneSums(row, table, first, count, 255.0, out);
}

void GreyRowsToFixedLanes(const UInt8* const* rows, long count, SInt16* out)
{
    AnyRowsToFixedLanes(rows, count, out);
}

void DeepRowsToFixedLanes(const UInt16* const* rows, long count, SInt32* out)
{
    AnyRowsToFixedLanes(rows, count, out);
}

void StoreFixedGreyLanes(const SInt16* row, const FlatContributions& table, const FixedShares& shares, long first,
    long count, UInt8* const* out)
{
    AnyStoreFixedLanes(row, table, shares, first, count, 255, out);
}

void StoreFixedDeepLanes(const SInt32* row, const FlatContributions& table, const FixedShares& shares, long first,
    long count, SInt32 top, UInt16* const* out)
{
    AnyStoreFixedLanes(row, table, shares, first, count, top, out);
}

void ColourRowsToFixedLanes(const UInt32* const* rows, long count, SInt16* out)
{
    long n = 0;
#ifdef QX_RESAMPLE_AVX2
    if (resample::HaveAVX2())
        n = ColourRowsToFixedLanesAVX2(rows, count, out);
#endif
    ColourRowsToFixedLanesFrom(rows, n, count, out);
}

void StoreFixedColourLanes(const SInt16* row, const FlatContributions& table, const FixedShares& shares, long first,
    long count, UInt32* const* out)
{
    long n = 0;
#ifdef QX_RESAMPLE_AVX2
    if (resample::HaveAVX2())
        n = StoreFixedColourWithAVX2(row, table, shares, first, count, out);
#endif
    StoreFixedColourLanesFrom(row, table, shares, first, n, count, out);
}
