#include "ResampleRows.h"

#include "imageops/ImagePixels.h"
#include "toolbox/base/PixelComponents.h"

#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QX_RESAMPLE_AVX2 1
#endif

namespace {

// Clipped to 0 .. top; NaN is not above 0 and gives 0.
[[gnu::always_inline]] inline double Clip(double sum, double top)
{
    return sum > 0.0 ? (sum > top ? top : sum) : 0.0;
}

[[gnu::always_inline]] inline double Component(UInt32 pixel, int c)
{
    return double(toolbox::ComponentOf(32, pixel, c));
}

// Rows to lanes and lanes to rows one pixel at a time, from pixel n on.
template <class Value> void RowsToLanesFrom(const Value* first, long stride, long n, long count, double* out)
{
    for (; n < count; ++n)
        for (long r = 0; r < kColourLanes; ++r)
            out[kColourLanes * n + r] = double(first[r * stride + n]);
}

template <class Value> void StoreLanesFrom(const double* sums, long n, long count, double top, Value* const* out)
{
    for (; n < count; ++n)
        for (long r = 0; r < kColourLanes; ++r)
            out[r][n] = Value(Clip(sums[kColourLanes * n + r], top));
}

#ifdef QX_RESAMPLE_AVX2
bool HaveAVX2()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

// Where red, green and blue sit in a pixel word, and a shift that leaves nothing for the fourth lane.
__attribute__((target("avx2"), always_inline)) inline __m128i ComponentShifts()
{
    return _mm_setr_epi32(toolbox::ComponentShift(32, toolbox::kRedComponent),
        toolbox::ComponentShift(32, toolbox::kGreenComponent), toolbox::ComponentShift(32, toolbox::kBlueComponent),
        32);
}

// The components of one pixel in the lanes red, green, blue and 0. AVX2 alone brings no fused multiply-add, so
// the products and sums round as the scalar ones do.
__attribute__((target("avx2"), always_inline)) inline __m256d ComponentLanes(UInt32 pixel)
{
    const __m128i shifts = ComponentShifts();
    const __m128i parts = _mm_and_si128(
        _mm_srlv_epi32(_mm_set1_epi32(int(pixel)), shifts), _mm_set1_epi32(int(toolbox::ComponentMax(32))));
    return _mm256_cvtepi32_pd(parts);
}

__attribute__((target("avx2"))) void GatherColourAVX2(
    const double* row, const FlatContributions& table, long first, long count, double* sums)
{
    for (long i = 0; i < count; ++i) {
        const long d = first + i;
        const UInt32* pixel = table.pixel.data() + table.start[size_t(d)];
        const double* weight = table.weight.data() + table.start[size_t(d)];
        __m256d sum = _mm256_setzero_pd();
        for (UInt32 k = 0; k < table.count[size_t(d)]; ++k)
            sum = _mm256_add_pd(
                sum, _mm256_mul_pd(_mm256_loadu_pd(row + kColourLanes * pixel[k]), _mm256_set1_pd(weight[k])));
        _mm256_storeu_pd(sums + kColourLanes * i, sum);
    }
}

// Four vectors of four values, as rows, turned into their columns.
__attribute__((target("avx2"), always_inline)) inline void Transpose(__m128i& a, __m128i& b, __m128i& c, __m128i& d)
{
    const __m128i ab0 = _mm_unpacklo_epi32(a, b), ab1 = _mm_unpackhi_epi32(a, b);
    const __m128i cd0 = _mm_unpacklo_epi32(c, d), cd1 = _mm_unpackhi_epi32(c, d);
    a = _mm_unpacklo_epi64(ab0, cd0);
    b = _mm_unpackhi_epi64(ab0, cd0);
    c = _mm_unpacklo_epi64(ab1, cd1);
    d = _mm_unpackhi_epi64(ab1, cd1);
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

// Four pixels of four rows at a time; answers how many pixels were done.
template <class Value>
__attribute__((target("avx2"))) long RowsToLanesAVX2(const Value* first, long stride, long count, double* out)
{
    long n = 0;
    for (; n + kColourLanes <= count; n += kColourLanes) {
        __m128i a = FourValues(first + n), b = FourValues(first + stride + n);
        __m128i c = FourValues(first + 2 * stride + n), d = FourValues(first + 3 * stride + n);
        Transpose(a, b, c, d);
        double* at = out + kColourLanes * n;
        _mm256_storeu_pd(at, _mm256_cvtepi32_pd(a));
        _mm256_storeu_pd(at + 4, _mm256_cvtepi32_pd(b));
        _mm256_storeu_pd(at + 8, _mm256_cvtepi32_pd(c));
        _mm256_storeu_pd(at + 12, _mm256_cvtepi32_pd(d));
    }
    return n;
}

// Clipped as Clip does (max answers its second operand, 0, for NaN) and truncated, four pixels at a time.
template <class Value>
__attribute__((target("avx2"))) long StoreLanesAVX2(const double* sums, long count, double top, Value* const* out)
{
    const __m256d zero = _mm256_setzero_pd(), high = _mm256_set1_pd(top);
    long n = 0;
    for (; n + kColourLanes <= count; n += kColourLanes) {
        __m128i p[kColourLanes];
        for (long j = 0; j < kColourLanes; ++j)
            p[j] = _mm256_cvttpd_epi32(
                _mm256_min_pd(_mm256_max_pd(_mm256_loadu_pd(sums + kColourLanes * (n + j)), zero), high));
        Transpose(p[0], p[1], p[2], p[3]);
        for (long r = 0; r < kColourLanes; ++r)
            StoreFour(out[r] + n, p[r]);
    }
    return n;
}

__attribute__((target("avx2"))) void ColourToDoublesAVX2(const UInt32* row, long count, double* out)
{
    for (long n = 0; n < count; ++n)
        _mm256_storeu_pd(out + kColourLanes * n, ComponentLanes(row[n]));
}

// Each lane clipped to 0 .. 255 (NaN gives 0, as max answers its second operand then) and truncated, then put
// back at its component's place in the word.
__attribute__((target("avx2"))) void StoreColourAVX2(const double* sums, long count, UInt32* out)
{
    const __m128i shifts = ComponentShifts();
    const __m256d top = _mm256_set1_pd(255.0);
    for (long n = 0; n < count; ++n) {
        const __m256d clipped
            = _mm256_min_pd(_mm256_max_pd(_mm256_loadu_pd(sums + kColourLanes * n), _mm256_setzero_pd()), top);
        const __m128i parts = _mm_sllv_epi32(_mm256_cvttpd_epi32(clipped), shifts);
        const __m128i pairs = _mm_or_si128(parts, _mm_unpackhi_epi64(parts, parts));
        out[n] = UInt32(_mm_cvtsi128_si32(_mm_or_si128(pairs, _mm_srli_epi64(pairs, 32))));
    }
}

__attribute__((target("avx2"))) void AddColourAVX2(const UInt32* row, double weight, long count, double* sums)
{
    const __m256d w = _mm256_set1_pd(weight);
    for (long n = 0; n < count; ++n) {
        double* sum = sums + kColourLanes * n;
        _mm256_storeu_pd(sum, _mm256_add_pd(_mm256_loadu_pd(sum), _mm256_mul_pd(ComponentLanes(row[n]), w)));
    }
}
#endif

template <class Value> void RowsToLanes(const Value* first, long stride, long count, double* out)
{
    long n = 0;
#ifdef QX_RESAMPLE_AVX2
    if (HaveAVX2())
        n = RowsToLanesAVX2(first, stride, count, out);
#endif
    RowsToLanesFrom(first, stride, n, count, out);
}

template <class Value> void StoreDeepOrGreyLanes(const double* sums, long count, double top, Value* const* out)
{
    long n = 0;
#ifdef QX_RESAMPLE_AVX2
    if (HaveAVX2())
        n = StoreLanesAVX2(sums, count, top, out);
#endif
    StoreLanesFrom(sums, n, count, top, out);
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
    }
    return flat;
}

QX_VECTOR_CLONES void GreyToDoubles(const UInt8* row, long count, double* out)
{
    for (long n = 0; n < count; ++n)
        out[n] = double(row[n]);
}

QX_VECTOR_CLONES void DeepToDoubles(const UInt16* row, long count, double* out)
{
    for (long n = 0; n < count; ++n)
        out[n] = double(row[n]);
}

void ColourToDoubles(const UInt32* row, long count, double* out)
{
#ifdef QX_RESAMPLE_AVX2
    if (HaveAVX2())
        return ColourToDoublesAVX2(row, count, out);
#endif
    for (long n = 0; n < count; ++n, out += kColourLanes) {
        out[0] = Component(row[n], toolbox::kRedComponent);
        out[1] = Component(row[n], toolbox::kGreenComponent);
        out[2] = Component(row[n], toolbox::kBlueComponent);
        out[3] = 0.0;
    }
}

void GatherGreySums(const double* row, const FlatContributions& table, long first, long count, double* sums)
{
    for (long i = 0; i < count; ++i) {
        const long d = first + i;
        const UInt32* pixel = table.pixel.data() + table.start[size_t(d)];
        const double* weight = table.weight.data() + table.start[size_t(d)];
        double sum = 0.0;
        for (UInt32 k = 0; k < table.count[size_t(d)]; ++k)
            sum += row[pixel[k]] * weight[k];
        sums[i] = sum;
    }
}

void GatherLaneSums(const double* row, const FlatContributions& table, long first, long count, double* sums)
{
#ifdef QX_RESAMPLE_AVX2
    if (HaveAVX2())
        return GatherColourAVX2(row, table, first, count, sums);
#endif
    for (long i = 0; i < count; ++i) {
        const long d = first + i;
        const UInt32* pixel = table.pixel.data() + table.start[size_t(d)];
        const double* weight = table.weight.data() + table.start[size_t(d)];
        double* sum = sums + kColourLanes * i;
        sum[0] = sum[1] = sum[2] = sum[3] = 0.0;
        for (UInt32 k = 0; k < table.count[size_t(d)]; ++k)
            for (long c = 0; c < kColourLanes; ++c)
                sum[c] += row[kColourLanes * pixel[k] + UInt32(c)] * weight[k];
    }
}

void GreyRowsToLanes(const UInt8* first, long stride, long count, double* out)
{
    RowsToLanes(first, stride, count, out);
}

void DeepRowsToLanes(const UInt16* first, long stride, long count, double* out)
{
    RowsToLanes(first, stride, count, out);
}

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

void AddColourRow(const UInt32* row, double weight, long count, double* sums)
{
#ifdef QX_RESAMPLE_AVX2
    if (HaveAVX2())
        return AddColourAVX2(row, weight, count, sums);
#endif
    for (long n = 0; n < count; ++n, sums += kColourLanes)
        for (int c = 0; c < toolbox::kPixelComponents; ++c)
            sums[c] += Component(row[n], c) * weight;
}

QX_VECTOR_CLONES void StoreGrey(const double* sums, long count, UInt8* out)
{
    for (long n = 0; n < count; ++n)
        out[n] = UInt8(Clip(sums[n], 255.0));
}

QX_VECTOR_CLONES void StoreDeep(const double* sums, long count, double top, UInt16* out)
{
    for (long n = 0; n < count; ++n)
        out[n] = UInt16(Clip(sums[n], top));
}

void StoreColour(const double* sums, long count, UInt32* out)
{
#ifdef QX_RESAMPLE_AVX2
    if (HaveAVX2())
        return StoreColourAVX2(sums, count, out);
#endif
    for (long n = 0; n < count; ++n, sums += kColourLanes)
        out[n] = toolbox::Pixel32(
            UInt32(Clip(sums[0], 255.0)), UInt32(Clip(sums[1], 255.0)), UInt32(Clip(sums[2], 255.0)));
}

void StoreGreyLanes(const double* sums, long count, UInt8* const* out)
{
    StoreDeepOrGreyLanes(sums, count, 255.0, out);
}

void StoreDeepLanes(const double* sums, long count, double top, UInt16* const* out)
{
    StoreDeepOrGreyLanes(sums, count, top, out);
}
