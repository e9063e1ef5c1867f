#include "DoubleHalfStep.h"

#include "ResampleVectors.h"

#include <algorithm>

namespace {

// Shorter runs of the pattern are left to the lanes.
constexpr long kFewestFollowing = 16;

// Whether destination pixel d's list is the pattern of the shares w from 2d + offset on.
bool Follows(const FlatContributions& table, long d, long offset, const std::vector<double>& w)
{
    const long m = long(w.size());
    if (long(table.count[size_t(d)]) != m)
        return false;
    const UInt32 start = table.start[size_t(d)];
    for (long j = 0; j < m; ++j)
        if (long(table.pixel[start + size_t(j)]) != 2 * d + offset + j
            || table.weight[start + size_t(j)] != w[size_t(j)])
            return false;
    return true;
}

// One pixel from the table's list, its shares added to 0 in turn, as a deep value or that value as a double.
template <class Out> Out OnePixel(const UInt16* row, const FlatContributions& table, long d, double top)
{
    const UInt32 start = table.start[size_t(d)];
    double sum = 0.0;
    for (UInt32 k = 0; k < table.count[size_t(d)]; ++k)
        sum += double(row[table.pixel[start + k]]) * table.weight[start + k];
    return Out(UInt16(resample::Clip(sum, top)));
}

#ifdef QX_RESAMPLE_AVX2
// The row's pixels 0, 2, 4 ... into even and 1, 3, 5 ... into odd, as doubles; odd's last is 0 for an odd width.
__attribute__((target("avx2"))) void SplitAVX2(const UInt16* row, long width, double* even, double* odd)
{
    const __m128i low = _mm_set1_epi32(0xFFFF);
    long i = 0;
    for (; 2 * i + 8 <= width; i += 4) {
        const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 2 * i));
        _mm256_storeu_pd(even + i, _mm256_cvtepi32_pd(_mm_and_si128(words, low)));
        _mm256_storeu_pd(odd + i, _mm256_cvtepi32_pd(_mm_srli_epi32(words, 16)));
    }
    for (; 2 * i < width; ++i) {
        even[i] = double(row[2 * i]);
        odd[i] = 2 * i + 1 < width ? double(row[2 * i + 1]) : 0.0;
    }
}

// Two vectors of sums clipped, truncated and stored as deep values or as doubles.
__attribute__((target("avx2"), always_inline)) inline void StoreEight(
    UInt16* out, __m256d low, __m256d next, __m256d top)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
        _mm_packus_epi32(resample::ClipTruncate(low, top), resample::ClipTruncate(next, top)));
}

__attribute__((target("avx2"), always_inline)) inline void StoreEight(
    double* out, __m256d low, __m256d next, __m256d top)
{
    constexpr int kTruncate = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC;
    const __m256d zero = _mm256_setzero_pd();
    _mm256_storeu_pd(out, _mm256_round_pd(_mm256_min_pd(_mm256_max_pd(low, zero), top), kTruncate));
    _mm256_storeu_pd(out + 4, _mm256_round_pd(_mm256_min_pd(_mm256_max_pd(next, zero), top), kTruncate));
}

// Eight destination pixels at a time from d on while they lie before end; answers the first pixel left. Share j of
// pixel d is source pixel 2d + c, c = offset + j: even or odd pixel d + (c >> 1) as c is even or odd. The first
// share is a product alone where the scalar sum adds it to 0: that differs in the sign of a zero, which clipping
// does not see.
template <int kShares, class Out>
__attribute__((target("avx2"))) long StoreStepsAVX2(
    const double* even, const double* odd, const DoubleHalfStep& step, long d, long end, double top, Out* out)
{
    const double* from[kShares];
    long shift[kShares];
    __m256d w[kShares];
#pragma GCC unroll 16
    for (int j = 0; j < kShares; ++j) {
        const long c = step.offset + j;
        from[j] = (c & 1) ? odd : even;
        shift[j] = c >> 1;
        w[j] = _mm256_set1_pd(step.weights[size_t(j)]);
    }
    const __m256d high = _mm256_set1_pd(top);
    for (; d + 8 <= end; d += 8, out += 8) {
        __m256d low = _mm256_mul_pd(_mm256_loadu_pd(from[0] + (d + shift[0])), w[0]);
        __m256d next = _mm256_mul_pd(_mm256_loadu_pd(from[0] + (d + shift[0] + 4)), w[0]);
#pragma GCC unroll 16
        for (int j = 1; j < kShares; ++j) {
            low = _mm256_add_pd(low, _mm256_mul_pd(_mm256_loadu_pd(from[j] + (d + shift[j])), w[j]));
            next = _mm256_add_pd(next, _mm256_mul_pd(_mm256_loadu_pd(from[j] + (d + shift[j] + 4)), w[j]));
        }
        StoreEight(out, low, next, high);
    }
    return d;
}

// The even and odd pixels of a row of width, kept by each thread for its next rows.
double* HalvesBuffer(long width)
{
    thread_local std::vector<double> buffer;
    const auto size = size_t(2 * (width / 2 + 1));
    if (buffer.size() < size)
        buffer.resize(size);
    return buffer.data();
}
#endif

template <class Out>
void StoreHalfStep(const UInt16* row, long width, const DoubleHalfStep& step, const FlatContributions& table,
    long first, long count, double top, Out* out)
{
    const long last = first + count;
    const long from = std::clamp(step.first, first, last), to = std::clamp(step.end, first, last);
    long d = first;
    for (; d < from; ++d)
        out[d - first] = OnePixel<Out>(row, table, d, top);
#ifdef QX_RESAMPLE_AVX2
    if (from < to) {
        double* even = HalvesBuffer(width);
        double* odd = even + (width / 2 + 1);
        SplitAVX2(row, width, even, odd);
        resample::WithFixedShares(long(step.weights.size()),
            [&]<int kShares>() { d = StoreStepsAVX2<kShares>(even, odd, step, d, to, top, out + (d - first)); });
    }
#else
    (void)width;
    (void)to;
#endif
    for (; d < last; ++d)
        out[d - first] = OnePixel<Out>(row, table, d, top);
}

} // namespace

bool DoubleHalfStepOf(const FlatContributions& table, long sourceWidth, DoubleHalfStep& step)
{
#ifdef QX_RESAMPLE_AVX2
    const long extent = long(table.count.size());
    if (!resample::HaveAVX2() || extent < kFewestFollowing)
        return false;
    const long middle = extent / 2;
    const long m = long(table.count[size_t(middle)]);
    if (m < 1 || m > resample::kFixedShares)
        return false;
    const UInt32 start = table.start[size_t(middle)];
    const long offset = long(table.pixel[start]) - 2 * middle;
    std::vector<double> weights(table.weight.begin() + start, table.weight.begin() + start + m);
    if (!Follows(table, middle, offset, weights))
        return false;
    long first = middle, end = middle + 1;
    while (first > 0 && 2 * (first - 1) + offset >= 0 && Follows(table, first - 1, offset, weights))
        --first;
    while (end < extent && 2 * end + offset + m <= sourceWidth && Follows(table, end, offset, weights))
        ++end;
    if (end - first < kFewestFollowing || 2 * first + offset < 0 || 2 * (end - 1) + offset + m > sourceWidth)
        return false;
    step.first = first;
    step.end = end;
    step.offset = offset;
    step.weights = std::move(weights);
    return true;
#else
    (void)table;
    (void)sourceWidth;
    (void)step;
    return false;
#endif
}

void StoreDoubleHalfStepDeep(const UInt16* row, long width, const DoubleHalfStep& step, const FlatContributions& table,
    long first, long count, double top, UInt16* out)
{
    StoreHalfStep(row, width, step, table, first, count, top, out);
}

void StoreDoubleHalfStepDeep(const UInt16* row, long width, const DoubleHalfStep& step, const FlatContributions& table,
    long first, long count, double top, double* out)
{
    StoreHalfStep(row, width, step, table, first, count, top, out);
}
