#include "HalfStep.h"

#include "ResampleVectors.h"

#include <algorithm>

namespace {

constexpr long kStep = 16;

// Whether destination pixel d's list is the pattern of m shares k from 2d + offset on.
bool Follows(const FlatContributions& table, const FixedShares& shares, long d, long offset, const SInt32* k, long m)
{
    if (long(table.count[size_t(d)]) != m)
        return false;
    const UInt32 start = table.start[size_t(d)];
    for (long j = 0; j < m; ++j)
        if (long(table.pixel[start + size_t(j)]) != 2 * d + offset + j || shares.weight[start + size_t(j)] != k[j])
            return false;
    return true;
}

// One pixel from the table's padded list.
void StoreOne(const UInt8* row, const FlatContributions& table, const FixedShares& shares, long d, UInt8* out)
{
    const long m = table.shares;
    const UInt32* pixel = table.paddedPixel.data() + d * m;
    const SInt32* k = shares.paddedWeight.data() + d * m;
    SInt32 sum = 0;
    for (long j = 0; j < m; ++j)
        sum += k[j] * SInt32(row[pixel[j]]);
    *out = UInt8(FixedPixel(sum, shares.bits, 255));
}

#ifdef QX_RESAMPLE_AVX2
// Sixteen pixels at a time from d on while they lie before end; answers the first pixel left.
__attribute__((target("avx2"))) long StoreSixteensAVX2(
    const UInt8* row, const HalfStep& step, int bits, long d, long end, UInt8* out)
{
    const __m128i shift = _mm_cvtsi32_si128(bits);
    const __m256i top = _mm256_set1_epi16(255), zero = _mm256_setzero_si256();
    const auto* shares = reinterpret_cast<const __m256i*>(step.pairShares.data());
    const long pairs = step.pairs;
    for (; d + kStep <= end; d += kStep, out += kStep) {
        const UInt8* at = row + 2 * d + step.offset;
        __m256i sum = zero;
        for (long p = 0; p < pairs; ++p)
            sum = _mm256_add_epi16(sum,
                _mm256_maddubs_epi16(
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 2 * p)), _mm256_loadu_si256(shares + p)));
        const __m256i clipped = _mm256_min_epi16(_mm256_srl_epi16(_mm256_max_epi16(sum, zero), shift), top);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
            _mm_packus_epi16(_mm256_castsi256_si128(clipped), _mm256_extracti128_si256(clipped, 1)));
    }
    return d;
}
#endif

} // namespace

bool HalfStepOf(const FlatContributions& table, const FixedShares& shares, long sourceWidth, HalfStep& step)
{
    const long extent = long(table.count.size());
    if (!FitsLanes(shares, 255.0, 16) || extent < 2 * kStep)
        return false;
    const long middle = extent / 2, m = long(table.count[size_t(middle)]);
    if (m == 0)
        return false;
    const UInt32 start = table.start[size_t(middle)];
    const long offset = long(table.pixel[start]) - 2 * middle;
    const SInt32* k = shares.weight.data() + start;
    if (std::any_of(k, k + m, [](SInt32 w) { return w < -128 || w > 127; }))
        return false;
    long first = middle, end = middle;
    while (end < extent && Follows(table, shares, end, offset, k, m))
        ++end;
    while (first > 0 && Follows(table, shares, first - 1, offset, k, m))
        --first;
    step.pairs = (m + 1) / 2;
    // The last step's last pair reads one pixel past its list when m is odd.
    while (end > first && 2 * (end - 1) + offset + 2 * step.pairs - 1 >= sourceWidth)
        --end;
    if (end - first < kStep)
        return false;
    step.first = first;
    step.end = end;
    step.offset = offset;
    step.pairShares.assign(size_t(32 * step.pairs), 0);
    for (long p = 0; p < step.pairs; ++p)
        for (long i = 0; i < kStep; ++i) {
            step.pairShares[size_t(32 * p + 2 * i)] = SInt8(k[2 * p]);
            step.pairShares[size_t(32 * p + 2 * i + 1)] = SInt8(2 * p + 1 < m ? k[2 * p + 1] : 0);
        }
    return true;
}

void StoreHalfStepGrey(const UInt8* row, const HalfStep& step, const FlatContributions& table,
    const FixedShares& shares, long first, long count, UInt8* out)
{
    const long last = first + count, end = std::min(last, step.end);
    long d = first;
    for (; d < last && d < step.first; ++d)
        StoreOne(row, table, shares, d, out + (d - first));
#ifdef QX_RESAMPLE_AVX2
    if (resample::HaveAVX2() && d < end)
        d = StoreSixteensAVX2(row, step, shares.bits, d, end, out + (d - first));
#endif
    for (; d < last; ++d)
        StoreOne(row, table, shares, d, out + (d - first));
}
