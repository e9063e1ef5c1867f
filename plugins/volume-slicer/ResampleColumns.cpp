#include "ResampleColumns.h"

#include "FixedShares.h"
#include "ResampleVectors.h"

#include "imageops/ImagePixels.h"

#include <algorithm>
#include <cmath>

using resample::Clip;
using resample::Component;

namespace {

// The sums of a long list are made this many pixels at a time, so that they stay in the nearest cache while every
// source row of the list is added.
constexpr long kBlock = 256;

QX_VECTOR_CLONES void AddGreyRow(const UInt8* row, double weight, long count, double* sums)
{
    for (long n = 0; n < count; ++n)
        sums[n] += double(row[n]) * weight;
}

QX_VECTOR_CLONES void AddDeepRow(const UInt16* row, double weight, long count, double* sums)
{
    for (long n = 0; n < count; ++n)
        sums[n] += double(row[n]) * weight;
}

QX_VECTOR_CLONES void StoreGreyOrDeep(const double* sums, long count, double top, UInt8* out)
{
    for (long n = 0; n < count; ++n)
        out[n] = UInt8(Clip(sums[n], top));
}

QX_VECTOR_CLONES void StoreGreyOrDeep(const double* sums, long count, double top, UInt16* out)
{
    for (long n = 0; n < count; ++n)
        out[n] = UInt16(Clip(sums[n], top));
}

void AddRow(const UInt8* row, double weight, long count, double* sums)
{
    AddGreyRow(row, weight, count, sums);
}

void AddRow(const UInt16* row, double weight, long count, double* sums)
{
    AddDeepRow(row, weight, count, sums);
}

// Any list, any processor: a block of sums at a time, each sum taking its shares in the list's order.
template <class Value>
void SumGreyBlocks(const Value* const* rows, const double* weights, long count, long width, double top, Value* out)
{
    double sums[kBlock];
    for (long left = 0; left < width; left += kBlock) {
        const long n = std::min(kBlock, width - left);
        std::fill(sums, sums + n, 0.0);
        for (long k = 0; k < count; ++k)
            AddRow(rows[k] + left, weights[k], n, sums);
        StoreGreyOrDeep(sums, n, top, out + left);
    }
}

#ifdef QX_RESAMPLE_AVX2
void AddColourAVX2(const UInt32* row, double weight, long count, double* sums);
#endif

void AddColourRow(const UInt32* row, double weight, long count, double* sums)
{
#ifdef QX_RESAMPLE_AVX2
    if (resample::HaveAVX2())
        return AddColourAVX2(row, weight, count, sums);
#endif
    for (long n = 0; n < count; ++n, sums += 4)
        for (int c = 0; c < toolbox::kPixelComponents; ++c)
            sums[c] += Component(row[n], c) * weight;
}

void StoreColourSums(const double* sums, long count, UInt32* out)
{
    for (long n = 0; n < count; ++n, sums += 4)
        out[n] = toolbox::Pixel32(
            UInt32(Clip(sums[0], 255.0)), UInt32(Clip(sums[1], 255.0)), UInt32(Clip(sums[2], 255.0)));
}

void SumColourBlocks(const UInt32* const* rows, const double* weights, long count, long width, UInt32* out)
{
    double sums[4 * kBlock];
    for (long left = 0; left < width; left += kBlock) {
        const long n = std::min(kBlock, width - left);
        std::fill(sums, sums + 4 * n, 0.0);
        for (long k = 0; k < count; ++k)
            AddColourRow(rows[k] + left, weights[k], n, sums);
        StoreColourSums(sums, n, out + left);
    }
}

#ifdef QX_RESAMPLE_AVX2
__attribute__((target("avx2"))) void AddColourAVX2(const UInt32* row, double weight, long count, double* sums)
{
    using namespace resample;
    const __m256d w = _mm256_set1_pd(weight);
    const __m128i shifts = _mm_setr_epi32(kRedShift, kGreenShift, kBlueShift, 32);
    const __m128i mask = _mm_set1_epi32(int(toolbox::ComponentMax(32)));
    for (long n = 0; n < count; ++n) {
        double* sum = sums + 4 * n;
        const __m256d parts
            = _mm256_cvtepi32_pd(_mm_and_si128(_mm_srlv_epi32(_mm_set1_epi32(int(row[n])), shifts), mask));
        _mm256_storeu_pd(sum, _mm256_add_pd(_mm256_loadu_pd(sum), _mm256_mul_pd(parts, w)));
    }
}

// Sixteen grey or deep values as four vectors of four doubles, and sixteen truncated sums back.
template <class Value>
__attribute__((target("avx2"), always_inline)) inline void SixteenDoubles(const Value* p, __m256d* v)
{
#pragma GCC unroll 16
    for (int j = 0; j < 4; ++j)
        v[j] = resample::FourDoubles(p + 4 * j);
}

// Packed with signed saturation first, so that unclipped sums too become the bytes clipping makes of them.
__attribute__((target("avx2"), always_inline)) inline void StoreSixteen(UInt8* out, const __m128i* p)
{
    const __m128i low = _mm_packs_epi32(p[0], p[1]), high = _mm_packs_epi32(p[2], p[3]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(low, high));
}

__attribute__((target("avx2"), always_inline)) inline void StoreSixteen(UInt16* out, const __m128i* p)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi32(p[0], p[1]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_packus_epi32(p[2], p[3]));
}

// Eight pixel words as the red, green and blue of two fours.
__attribute__((target("avx2"), always_inline)) inline void EightComponents(const UInt32* p, __m256d* v)
{
    using namespace resample;
#pragma GCC unroll 16
    for (int h = 0; h < 2; ++h) {
        const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4 * h));
        v[3 * h] = ComponentOfFour<kRedShift>(words);
        v[3 * h + 1] = ComponentOfFour<kGreenShift>(words);
        v[3 * h + 2] = ComponentOfFour<kBlueShift>(words);
    }
}

// One step along a row: sixteen grey or deep pixels in four vectors, or eight colour pixels in six.
template <class Value> constexpr long kStepPixels = sizeof(Value) == 4 ? 8 : 16;
template <class Value> constexpr int kStepVectors = sizeof(Value) == 4 ? 6 : 4;

__attribute__((target("avx2"), always_inline)) inline void StepDoubles(const UInt8* p, __m256d* v)
{
    SixteenDoubles(p, v);
}

__attribute__((target("avx2"), always_inline)) inline void StepDoubles(const UInt16* p, __m256d* v)
{
    SixteenDoubles(p, v);
}

__attribute__((target("avx2"), always_inline)) inline void StepDoubles(const UInt32* p, __m256d* v)
{
    EightComponents(p, v);
}

// A step's sums clipped (kClip) or saturated, truncated and stored.
template <bool kClip, class Value>
__attribute__((target("avx2"), always_inline)) inline void StoreStep(Value* out, const __m256d* sum, __m256d high)
{
    __m128i p[4];
#pragma GCC unroll 16
    for (int j = 0; j < 4; ++j)
        p[j] = resample::Truncated<kClip>(sum[j], high);
    StoreSixteen(out, p);
}

template <bool kClip>
__attribute__((target("avx2"), always_inline)) inline void StoreStep(UInt32* out, const __m256d* sum, __m256d high)
{
#pragma GCC unroll 16
    for (int h = 0; h < 2; ++h)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * h),
            resample::WordsOf<kClip>(sum[3 * h], sum[3 * h + 1], sum[3 * h + 2], high));
}

// A list of kShares rows a step at a time, the sums in registers, clipped (kClip) or saturated; answers how many
// pixels were done. The first share is a product alone where the scalar sum adds it to 0: that differs in the sign
// of a zero, which clipping does not see.
template <int kShares, bool kClip, class Value>
__attribute__((target("avx2"))) long SumRowsAVX2(
    const Value* const* rows, const double* weights, long width, double top, Value* out)
{
    constexpr int kVectors = kStepVectors<Value>;
    const __m256d high = _mm256_set1_pd(top);
    long n = 0;
    for (; n + kStepPixels<Value> <= width; n += kStepPixels<Value>) {
        __m256d sum[kVectors], v[kVectors];
        StepDoubles(rows[0] + n, v);
        const __m256d first = _mm256_set1_pd(weights[0]);
#pragma GCC unroll 16
        for (int j = 0; j < kVectors; ++j)
            sum[j] = _mm256_mul_pd(v[j], first);
#pragma GCC unroll 16
        for (int k = 1; k < kShares; ++k) {
            StepDoubles(rows[k] + n, v);
            const __m256d w = _mm256_set1_pd(weights[k]);
#pragma GCC unroll 16
            for (int j = 0; j < kVectors; ++j)
                sum[j] = _mm256_add_pd(sum[j], _mm256_mul_pd(v[j], w));
        }
        StoreStep<kClip>(out + n, sum, high);
    }
    return n;
}
#endif

#ifdef QX_RESAMPLE_AVX2
// The same from rows of doubles, sixteen deep pixels a step.
template <int kShares>
__attribute__((target("avx2"))) long SumDoubleRowsAVX2(
    const double* const* rows, const double* weights, long width, double top, UInt16* out)
{
    const __m256d high = _mm256_set1_pd(top);
    long n = 0;
    for (; n + 16 <= width; n += 16) {
        __m256d sum[4];
        const __m256d first = _mm256_set1_pd(weights[0]);
#pragma GCC unroll 16
        for (int j = 0; j < 4; ++j)
            sum[j] = _mm256_mul_pd(_mm256_loadu_pd(rows[0] + n + 4 * j), first);
#pragma GCC unroll 16
        for (int k = 1; k < kShares; ++k) {
            const __m256d w = _mm256_set1_pd(weights[k]);
#pragma GCC unroll 16
            for (int j = 0; j < 4; ++j)
                sum[j] = _mm256_add_pd(sum[j], _mm256_mul_pd(_mm256_loadu_pd(rows[k] + n + 4 * j), w));
        }
        StoreStep<true>(out + n, sum, high);
    }
    return n;
}
#endif

// The rows from pixel n on as the same pixels of narrower rows.
template <class Value> struct Shifted {
    explicit Shifted(const Value* const* rows, long count, long n)
    {
        for (long k = 0; k < count; ++k)
            at[k] = rows[k] + n;
    }
    const Value* at[resample::kFixedShares];
};

void SumBlocks(const UInt32* const* rows, const double* weights, long count, long width, double, UInt32* out)
{
    SumColourBlocks(rows, weights, count, width, out);
}

void SumBlocks(const UInt8* const* rows, const double* weights, long count, long width, double top, UInt8* out)
{
    SumGreyBlocks(rows, weights, count, width, top, out);
}

void SumBlocks(const UInt16* const* rows, const double* weights, long count, long width, double top, UInt16* out)
{
    SumGreyBlocks(rows, weights, count, width, top, out);
}

// Whether sums of grey or colour with these weights may be saturated instead of clipped; deep grey, whose top is
// its own, is always clipped.
template <class Value> bool Saturates(const double* weights, long count)
{
    double reach = 0;
    for (long k = 0; k < count; ++k)
        reach += std::fabs(weights[k]);
    return sizeof(Value) != 2 && resample::SaturatesAsClipped(reach);
}

template <class Value>
void SumAnyRows(const Value* const* rows, const double* weights, long count, long width, double top, Value* out)
{
    long n = 0;
#ifdef QX_RESAMPLE_AVX2
    const bool saturate = Saturates<Value>(weights, count);
    if (resample::HaveAVX2() && resample::WithFixedShares(count, [&]<int kShares>() {
            n = saturate ? SumRowsAVX2<kShares, false>(rows, weights, width, top, out)
                         : SumRowsAVX2<kShares, true>(rows, weights, width, top, out);
        })) {
        if (n < width)
            SumBlocks(Shifted<Value>(rows, count, n).at, weights, count, width - n, top, out + n);
        return;
    }
#endif
    SumBlocks(rows, weights, count, width, top, out);
}

template <class Value>
void SumFixedRowsFrom(
    const Value* const* rows, const SInt32* k, long count, int bits, long n, long width, SInt32 top, Value* out)
{
    for (; n < width; ++n) {
        SInt32 sum = 0;
        for (long j = 0; j < count; ++j)
            sum += k[j] * SInt32(rows[j][n]);
        out[n] = Value(FixedPixel(sum, bits, top));
    }
}

#ifdef QX_RESAMPLE_AVX2
// Thirty-two grey pixels at a time in two vectors of 16-bit sums.
__attribute__((target("avx2"))) long SumFixedGreyAVX2(
    const UInt8* const* rows, const SInt32* k, long count, int bits, long width, UInt8* out)
{
    const __m128i shift = _mm_cvtsi32_si128(bits);
    const __m256i top = _mm256_set1_epi16(255), zero = _mm256_setzero_si256();
    long n = 0;
    for (; n + 32 <= width; n += 32) {
        __m256i low = zero, high = zero;
        for (long j = 0; j < count; ++j) {
            const __m256i w = _mm256_set1_epi16(short(k[j]));
            const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[j] + n));
            low = _mm256_add_epi16(low, _mm256_mullo_epi16(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(bytes)), w));
            high = _mm256_add_epi16(
                high, _mm256_mullo_epi16(_mm256_cvtepu8_epi16(_mm256_extracti128_si256(bytes, 1)), w));
        }
        low = _mm256_min_epi16(_mm256_srl_epi16(_mm256_max_epi16(low, zero), shift), top);
        high = _mm256_min_epi16(_mm256_srl_epi16(_mm256_max_epi16(high, zero), shift), top);
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(out + n), _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0xD8));
    }
    return n;
}

// A list's source rows two by two, the last of an odd count paired with itself and a share of 0, and each pair's
// shares side by side as signed bytes or words, repeated across a vector.
template <class Value> struct SharePairs {
    __attribute__((target("avx2"))) SharePairs(const Value* const* rows, const SInt32* k, long count)
        : pairs((count + 1) / 2)
    {
        constexpr int kBits = 8 * sizeof(Value);
        constexpr UInt32 kMask = (1u << kBits) - 1;
        for (long j = 0; j < count; ++j) {
            row[j] = rows[j];
            total += k[j];
        }
        row[count] = rows[count - 1];
        for (long p = 0; p < pairs; ++p) {
            const SInt32 second = 2 * p + 1 < count ? k[2 * p + 1] : 0;
            const UInt32 both = (UInt32(second) & kMask) << kBits | (UInt32(k[2 * p]) & kMask);
            shares[p] = _mm256_set1_epi32(SInt32(kBits == 8 ? both << 16 | both : both));
        }
    }
    long pairs;
    SInt32 total = 0;
    const Value* row[resample::kFixedShares + 1];
    __m256i shares[(resample::kFixedShares + 1) / 2];
};

// The same two source rows a share pair, where every share fits a signed byte and there are at most kFixedShares:
// the rows' bytes interleaved and multiplied by their pair of shares into 16-bit sums at once, the last row of an
// odd count paired with itself and a share of 0. Each pair's sum is within the sums the lanes hold, so it does not
// saturate.
__attribute__((target("avx2"))) long SumFixedGreyPairsAVX2(
    const UInt8* const* rows, const SInt32* k, long count, int bits, long width, UInt8* out)
{
    const SharePairs<UInt8> list(rows, k, count);
    const __m128i shift = _mm_cvtsi32_si128(bits);
    const __m256i top = _mm256_set1_epi16(255), zero = _mm256_setzero_si256();
    long n = 0;
    for (; n + 32 <= width; n += 32) {
        __m256i low = zero, high = zero;
        for (long p = 0; p < list.pairs; ++p) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(list.row[2 * p] + n));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(list.row[2 * p + 1] + n));
            low = _mm256_add_epi16(low, _mm256_maddubs_epi16(_mm256_unpacklo_epi8(a, b), list.shares[p]));
            high = _mm256_add_epi16(high, _mm256_maddubs_epi16(_mm256_unpackhi_epi8(a, b), list.shares[p]));
        }
        low = _mm256_min_epi16(_mm256_srl_epi16(_mm256_max_epi16(low, zero), shift), top);
        high = _mm256_min_epi16(_mm256_srl_epi16(_mm256_max_epi16(high, zero), shift), top);
        // Each half of low holds its first eight pixels and high its last eight: packed, they are in order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + n), _mm256_packus_epi16(low, high));
    }
    return n;
}

// Sixteen deep pixels at a time in two vectors of 32-bit sums.
__attribute__((target("avx2"))) long SumFixedDeepAVX2(
    const UInt16* const* rows, const SInt32* k, long count, int bits, long width, SInt32 top, UInt16* out)
{
    const __m128i shift = _mm_cvtsi32_si128(bits);
    const __m256i high = _mm256_set1_epi32(top), zero = _mm256_setzero_si256();
    long n = 0;
    for (; n + 16 <= width; n += 16) {
        __m256i a = zero, b = zero;
        for (long j = 0; j < count; ++j) {
            const __m256i w = _mm256_set1_epi32(k[j]);
            const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[j] + n));
            a = _mm256_add_epi32(a, _mm256_mullo_epi32(_mm256_cvtepu16_epi32(_mm256_castsi256_si128(words)), w));
            b = _mm256_add_epi32(b, _mm256_mullo_epi32(_mm256_cvtepu16_epi32(_mm256_extracti128_si256(words, 1)), w));
        }
        a = _mm256_min_epi32(_mm256_srl_epi32(_mm256_max_epi32(a, zero), shift), high);
        b = _mm256_min_epi32(_mm256_srl_epi32(_mm256_max_epi32(b, zero), shift), high);
        _mm256_storeu_si256(
            reinterpret_cast<__m256i*>(out + n), _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8));
    }
    return n;
}

// Eight colour pixels at a time: red and blue in one vector of 16-bit sums, green in another.
__attribute__((target("avx2"))) long SumFixedColourAVX2(
    const UInt32* const* rows, const SInt32* k, long count, int bits, long width, UInt32* out)
{
    using namespace resample;
    const __m128i shift = _mm_cvtsi32_si128(bits);
    long n = 0;
    for (; n + 8 <= width; n += 8) {
        __m256i redBlue = _mm256_setzero_si256(), green = redBlue;
        for (long j = 0; j < count; ++j) {
            const __m256i w = _mm256_set1_epi16(short(k[j]));
            const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[j] + n));
            redBlue = _mm256_add_epi16(redBlue, _mm256_mullo_epi16(RedBlueOf(words), w));
            green = _mm256_add_epi16(green, _mm256_mullo_epi16(GreenOf(words), w));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + n),
            _mm256_or_si256(ClipShiftedComponents(redBlue, shift),
                _mm256_slli_epi32(ClipShiftedComponents(green, shift), kGreenShift)));
    }
    return n;
}

// The same two source rows a share pair, where every share fits a signed word, there are at most kFixedShares and
// the sums of words less 32768 fit 32-bit lanes: the rows' words less 32768 interleaved and multiplied by their pair
// of shares into 32-bit sums at once, and 32768 times the sum of the shares added back.
__attribute__((target("avx2"))) long SumFixedDeepPairsAVX2(
    const UInt16* const* rows, const SInt32* k, long count, int bits, long width, SInt32 top, UInt16* out)
{
    const SharePairs<UInt16> list(rows, k, count);
    const __m128i shift = _mm_cvtsi32_si128(bits);
    const __m256i high = _mm256_set1_epi32(top), zero = _mm256_setzero_si256();
    const __m256i flip = _mm256_set1_epi16(short(0x8000)), back = _mm256_set1_epi32(32768 * list.total);
    long n = 0;
    for (; n + 16 <= width; n += 16) {
        __m256i low = back, upper = back;
        for (long p = 0; p < list.pairs; ++p) {
            const __m256i a
                = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(list.row[2 * p] + n)), flip);
            const __m256i b
                = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(list.row[2 * p + 1] + n)), flip);
            low = _mm256_add_epi32(low, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), list.shares[p]));
            upper = _mm256_add_epi32(upper, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), list.shares[p]));
        }
        low = _mm256_min_epi32(_mm256_srl_epi32(_mm256_max_epi32(low, zero), shift), high);
        upper = _mm256_min_epi32(_mm256_srl_epi32(_mm256_max_epi32(upper, zero), shift), high);
        // Each half of low holds its first four pixels and upper its last four: packed, they are in order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + n), _mm256_packus_epi32(low, upper));
    }
    return n;
}
#endif

// Whether count shares (at most kFixedShares) each lie within -largest .. largest and, when room is not 0, the sum
// of their sizes times room stays within 32-bit lanes.
bool SharesFitPairs(const SInt32* k, long count, SInt32 largest, double room)
{
    if (count < 1 || count > resample::kFixedShares)
        return false;
    double reach = 0;
    for (long j = 0; j < count; ++j) {
        if (k[j] < -largest || k[j] > largest)
            return false;
        reach += std::fabs(double(k[j]));
    }
    return reach * room <= 2147483647.0;
}

void SumFixedColourFrom(
    const UInt32* const* rows, const SInt32* k, long count, int bits, long n, long width, UInt32* out)
{
    const SInt32 top = SInt32(toolbox::ComponentMax(32));
    for (; n < width; ++n) {
        SInt32 sums[toolbox::kPixelComponents] = {};
        for (long j = 0; j < count; ++j)
            for (int c = 0; c < toolbox::kPixelComponents; ++c)
                sums[c] += k[j] * SInt32(toolbox::ComponentOf(32, rows[j][n], c));
        out[n] = toolbox::Pixel32(UInt32(FixedPixel(sums[toolbox::kRedComponent], bits, top)),
            UInt32(FixedPixel(sums[toolbox::kGreenComponent], bits, top)),
            UInt32(FixedPixel(sums[toolbox::kBlueComponent], bits, top)));
    }
}

// Whether a list is one whole share: each pixel times 1.0 is the pixel, inside 0 .. 255 already.
bool OneWholeShare(const double* weights, long count)
{
    return count == 1 && weights[0] == 1.0;
}

} // namespace

void SumGreyRows(const UInt8* const* rows, const double* weights, long count, long width, UInt8* out)
{
    if (OneWholeShare(weights, count))
        std::copy_n(rows[0], width, out);
    else
        SumAnyRows(rows, weights, count, width, 255.0, out);
}

void SumDeepRows(const UInt16* const* rows, const double* weights, long count, long width, double top, UInt16* out)
{
    SumAnyRows(rows, weights, count, width, top, out);
}

void SumDeepDoubleRows(
    const double* const* rows, const double* weights, long count, long width, double top, UInt16* out)
{
    long n = 0;
#ifdef QX_RESAMPLE_AVX2
    if (resample::HaveAVX2())
        resample::WithFixedShares(
            count, [&]<int kShares>() { n = SumDoubleRowsAVX2<kShares>(rows, weights, width, top, out); });
#endif
    for (; n < width; ++n) {
        double sum = 0.0;
        for (long k = 0; k < count; ++k)
            sum += rows[k][n] * weights[k];
        out[n] = UInt16(Clip(sum, top));
    }
}

void SumColourRows(const UInt32* const* rows, const double* weights, long count, long width, UInt32* out)
{
    if (!OneWholeShare(weights, count)) {
        SumAnyRows(rows, weights, count, width, 255.0, out);
        return;
    }
    // The sums of the components make no top byte.
    const UInt32 components
        = toolbox::Pixel32(toolbox::ComponentMax(32), toolbox::ComponentMax(32), toolbox::ComponentMax(32));
    std::transform(rows[0], rows[0] + width, out, [components](UInt32 pixel) { return pixel & components; });
}

void SumFixedGreyRows(const UInt8* const* rows, const SInt32* shares, long count, int bits, long width, UInt8* out)
{
    long n = 0;
#ifdef QX_RESAMPLE_AVX2
    if (resample::HaveAVX2())
        n = SharesFitPairs(shares, count, 127, 0.0) ? SumFixedGreyPairsAVX2(rows, shares, count, bits, width, out)
                                                    : SumFixedGreyAVX2(rows, shares, count, bits, width, out);
#endif
    SumFixedRowsFrom(rows, shares, count, bits, n, width, 255, out);
}

void SumFixedDeepRows(
    const UInt16* const* rows, const SInt32* shares, long count, int bits, long width, SInt32 top, UInt16* out)
{
    long n = 0;
#ifdef QX_RESAMPLE_AVX2
    if (resample::HaveAVX2())
        n = SharesFitPairs(shares, count, 32767, 65536.0)
            ? SumFixedDeepPairsAVX2(rows, shares, count, bits, width, top, out)
            : SumFixedDeepAVX2(rows, shares, count, bits, width, top, out);
#endif
    SumFixedRowsFrom(rows, shares, count, bits, n, width, top, out);
}

void SumFixedColourRows(const UInt32* const* rows, const SInt32* shares, long count, int bits, long width, UInt32* out)
{
    long n = 0;
#ifdef QX_RESAMPLE_AVX2
    if (resample::HaveAVX2())
        n = SumFixedColourAVX2(rows, shares, count, bits, width, out);
#endif
    SumFixedColourFrom(rows, shares, count, bits, n, width, out);
}
