#include "ResampleRows.h"

#include "ResampleVectors.h"

#include <algorithm>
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

// Sixteen bytes or eight words of each of the eight rows at a time, interleaved; answers how many pixels were done.
template <class Value>
__attribute__((target("avx2"))) long GreyRowsToLanesAVX2(const Value* const* rows, long count, double* out)
{
    constexpr long kStep = 16 / sizeof(Value);
    alignas(16) Value pixels[kStep * kGreyRows];
    long n = 0;
    for (; n + kStep <= count; n += kStep) {
        __m128i v[kGreyRows];
#pragma GCC unroll 16
        for (long r = 0; r < kGreyRows; ++r)
            v[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[r] + n));
        Interleave(v, Value());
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

// The padded lists of kShares shares, unrolled, kVectors vectors of four lanes a pixel. The first share is a
// product alone where the scalar sum adds it to 0: that differs in the sign of a zero, which clipping does not see.
template <int kShares, int kVectors>
__attribute__((target("avx2"))) void GatherFixedLanesAVX2(
    const double* row, const FlatContributions& table, long first, long count, double* sums)
{
    constexpr long kLanes = 4 * kVectors;
    const UInt32* pixel = table.paddedPixel.data() + first * kShares;
    const double* weight = table.paddedWeight.data() + first * kShares;
    for (long i = 0; i < count; ++i, pixel += kShares, weight += kShares) {
        __m256d sum[kVectors];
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

__attribute__((target("avx2"), always_inline)) inline void StoreRowsOfFour(const __m128i* rows, UInt8* const* out)
{
#pragma GCC unroll 16
    for (int h = 0; h < 2; ++h) {
        _mm_storeu_si32(out[4 * h], rows[h]);
        _mm_storeu_si32(out[4 * h + 1], _mm_srli_si128(rows[h], 4));
        _mm_storeu_si32(out[4 * h + 2], _mm_srli_si128(rows[h], 8));
        _mm_storeu_si32(out[4 * h + 3], _mm_srli_si128(rows[h], 12));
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

__attribute__((target("avx2"), always_inline)) inline void StoreRowsOfFour(const __m128i* rows, UInt16* const* out)
{
#pragma GCC unroll 16
    for (int q = 0; q < 4; ++q) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out[2 * q]), rows[q]);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out[2 * q + 1]), _mm_unpackhi_epi64(rows[q], rows[q]));
    }
}

// Four pixels of the eight rows at a time, clipped and truncated: each pixel's eight sums packed into eight words
// (exact, the sums lying within 0 .. 65535), then regrouped by row.
template <class Value>
__attribute__((target("avx2"))) long StoreGreyLanesAVX2(const double* sums, long count, double top, Value* const* out)
{
    const __m256d high = _mm256_set1_pd(top);
    long n = 0;
    for (; n + 4 <= count; n += 4) {
        __m128i words[4];
#pragma GCC unroll 16
        for (long j = 0; j < 4; ++j) {
            const double* sum = sums + kGreyLanes * (n + j);
            words[j] = _mm_packus_epi32(resample::ClipTruncate(_mm256_loadu_pd(sum), high),
                resample::ClipTruncate(_mm256_loadu_pd(sum + 4), high));
        }
        __m128i rows[4];
        Deinterleave(words, Value(), rows);
        Value* at[kGreyRows];
#pragma GCC unroll 16
        for (long r = 0; r < kGreyRows; ++r)
            at[r] = out[r] + n;
        StoreRowsOfFour(rows, at);
    }
    return n;
}

__attribute__((target("avx2"))) long StoreColourLanesAVX2(const double* sums, long count, UInt32* const* out)
{
    const __m256d high = _mm256_set1_pd(255.0);
    long n = 0;
    for (; n + 4 <= count; n += 4) {
        __m128i p[4];
#pragma GCC unroll 16
        for (long j = 0; j < 4; ++j) {
            const double* sum = sums + kColourLanes * (n + j);
            p[j] = resample::FourWords(resample::ClipTruncate(_mm256_loadu_pd(sum), high),
                resample::ClipTruncate(_mm256_loadu_pd(sum + 4), high),
                resample::ClipTruncate(_mm256_loadu_pd(sum + 8), high));
        }
        Transpose(p);
#pragma GCC unroll 16
        for (long r = 0; r < 4; ++r)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out[r] + n), p[r]);
    }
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
        n = StoreGreyLanesAVX2(sums, count, top, out);
#endif
    StoreGreyLanesFrom(sums, n, count, top, out);
}

} // namespace

FlatContributions FlattenContributions(const CContributionTable& table, long extent)
{
    FlatContributions flat;
    flat.start.reserve(size_t(extent));
    flat.count.reserve(size_t(extent));
    for (long i = 0; i < extent; ++i) {
        flat.start.push_back(UInt32(flat.pixel.size()));
        flat.count.push_back(UInt32(table[size_t(i)].size()));
        for (const CContribution& c : table[size_t(i)]) {
            flat.pixel.push_back(c.pixel);
            flat.weight.push_back(c.weight);
        }
        flat.shares = std::max(flat.shares, long(table[size_t(i)].size()));
    }
    flat.paddedPixel.reserve(size_t(extent * flat.shares));
    flat.paddedWeight.reserve(size_t(extent * flat.shares));
    for (long i = 0; i < extent; ++i) {
        const CContributionList& list = table[size_t(i)];
        for (const CContribution& c : list) {
            flat.paddedPixel.push_back(c.pixel);
            flat.paddedWeight.push_back(c.weight);
        }
        for (long k = long(list.size()); k < flat.shares; ++k) {
            flat.paddedPixel.push_back(list.empty() ? 0 : list.back().pixel);
            flat.paddedWeight.push_back(0.0);
        }
    }
    return flat;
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
        n = StoreColourLanesAVX2(sums, count, out);
#endif
    StoreColourLanesFrom(sums, n, count, out);
}
