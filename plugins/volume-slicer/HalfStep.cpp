/*
 * Halves rows of grey or deep pixels in whole-number arithmetic where neighbouring destination
 * pixels use the same shares, moved on by two source pixels each time. HalfStepOf has to succeed
 * first: it finds the run of such pixels and lays their shares out in pairs for the vector loops.
 * The two public store functions then take the run in AVX2 steps and everything around it singly
 * from the padded table. The step, table and shares passed to them must belong together, since
 * both ways have to give the same pixels.
 */
#include "HalfStep.h"

#include "ResampleVectors.h"

#include <algorithm>

namespace {

// Destination pixels a vector step makes: sixteen grey, eight deep.
template <class Value> constexpr long kStep = 16 / sizeof(Value);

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
template <class Value>
void StoreOne(
    const Value* row, const FlatContributions& table, const FixedShares& shares, long d, SInt32 top, Value* out)
{
    // Padded lists all have table.shares entries, so list d begins at d * m. With bits 2, shares
    // 1, 2, 1 and pixels 10, 20, 30, the sum is 80 and the pixel 80 >> 2 = 20.
    const long m = table.shares;
    const UInt32* pixel = table.paddedPixel.data() + d * m;
    const SInt32* k = shares.paddedWeight.data() + d * m;
    SInt32 sum = 0;
    for (long j = 0; j < m; ++j)
        sum += k[j] * SInt32(row[pixel[j]]);
    *out = Value(FixedPixel(sum, shares.bits, top));
}

#ifdef QX_RESAMPLE_AVX2
// Sixteen grey pixels at a time from d on while they lie before end; answers the first pixel left. kPairs pairs of
// shares, kept in registers, or the step's when 0.
template <int kPairs>
__attribute__((target("avx2"))) long StoreStepsAVX2(
    const UInt8* row, const HalfStep& step, int bits, long d, long end, SInt32, UInt8* out)
{
    const __m128i shift = _mm_cvtsi32_si128(bits);
    const __m256i top = _mm256_set1_epi16(255), zero = _mm256_setzero_si256();
    const auto* shares = reinterpret_cast<const __m256i*>(step.pairShares.data());
    const long pairs = kPairs ? kPairs : step.pairs;
    for (; d + kStep<UInt8> <= end; d += kStep<UInt8>, out += kStep<UInt8>) {
        const UInt8* at = row + 2 * d + step.offset;
        __m256i sum = zero;
#pragma GCC unroll 16
        // Multiplies unsigned pixels by signed byte shares and adds neighbours into 16-bit lanes,
        // one lane per destination pixel. The instruction saturates, but HalfStepOf admits only
        // lists whose shares' sizes sum to at most 128, and 128 * 255 = 32640 fits.
        for (long p = 0; p < pairs; ++p)
            sum = _mm256_add_epi16(sum,
                _mm256_maddubs_epi16(
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 2 * p)), _mm256_loadu_si256(shares + p)));
        // Negative sums become 0 before the shift, which is logical and would turn them into large
        // positive values.
        const __m256i clipped = _mm256_min_epi16(_mm256_srl_epi16(_mm256_max_epi16(sum, zero), shift), top);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
            _mm_packus_epi16(_mm256_castsi256_si128(clipped), _mm256_extracti128_si256(clipped, 1)));
    }
    return d;
}

// Eight deep pixels at a time: the words less 32768 as signed words, so that pairs of them times the shares sum
// into 32-bit lanes, and 32768 times the sum of the shares added back.
template <int kPairs>
__attribute__((target("avx2"))) long StoreStepsAVX2(
    const UInt16* row, const HalfStep& step, int bits, long d, long end, SInt32 high, UInt16* out)
{
    const __m128i shift = _mm_cvtsi32_si128(bits);
    const __m256i top = _mm256_set1_epi32(high), zero = _mm256_setzero_si256();
    // Flipping the top bit subtracts 32768: pixel 40000 becomes 7232, and with a share of 3 gives
    // 21696, to which back adds 3 * 32768 = 98304, making 120000 = 3 * 40000.
    const __m256i flip = _mm256_set1_epi16(short(0x8000)), back = _mm256_set1_epi32(32768 * step.total);
    const auto* shares = reinterpret_cast<const __m256i*>(step.pairWords.data());
    const long pairs = kPairs ? kPairs : step.pairs;
    for (; d + kStep<UInt16> <= end; d += kStep<UInt16>, out += kStep<UInt16>) {
        const UInt16* at = row + 2 * d + step.offset;
        __m256i sum = back;
#pragma GCC unroll 16
        for (long p = 0; p < pairs; ++p) {
            const __m256i words
                = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 2 * p)), flip);
            sum = _mm256_add_epi32(sum, _mm256_madd_epi16(words, _mm256_loadu_si256(shares + p)));
        }
        const __m256i clipped = _mm256_min_epi32(_mm256_srl_epi32(_mm256_max_epi32(sum, zero), shift), top);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
            _mm_packus_epi32(_mm256_castsi256_si128(clipped), _mm256_extracti128_si256(clipped, 1)));
    }
    return d;
}

template <class Value>
__attribute__((target("avx2"))) long StoreStepsWithAVX2(
    const Value* row, const HalfStep& step, int bits, long d, long end, SInt32 top, Value* out)
{
    // The fixed pair counts let the compiler unroll the inner loop; a count that WithFixedShares
    // does not take runs through the loop that reads step.pairs.
    long left = d;
    if (!resample::WithFixedShares(
            step.pairs, [&]<int kPairs>() { left = StoreStepsAVX2<kPairs>(row, step, bits, d, end, top, out); }))
        left = StoreStepsAVX2<0>(row, step, bits, d, end, top, out);
    return left;
}
#endif

template <class Value>
void StoreHalfStep(const Value* row, const HalfStep& step, const FlatContributions& table, const FixedShares& shares,
    long first, long count, SInt32 top, Value* out)
{
    // For grey pixels 0 to 99 and a run from 2 to 98, pixels 0 and 1 come from the table, 2 to 97
    // from six vector steps, and 98 and 99 from the table again. A remainder too short for a
    // vector also falls to the last loop, as does the whole run without AVX2.
    const long last = first + count, end = std::min(last, step.end);
    long d = first;
    for (; d < last && d < step.first; ++d)
        StoreOne(row, table, shares, d, top, out + (d - first));
#ifdef QX_RESAMPLE_AVX2
    if (resample::HaveAVX2() && d < end)
        d = StoreStepsWithAVX2(row, step, shares.bits, d, end, top, out + (d - first));
#endif
    for (; d < last; ++d)
        StoreOne(row, table, shares, d, top, out + (d - first));
}

} // namespace

bool HalfStepOf(
    const FlatContributions& table, const FixedShares& shares, long sourceWidth, double most, HalfStep& step)
{
    // most chooses the layout as well as the limits: pairShares, which the grey loop reads, is
    // left zero when most is above 255.
    const bool grey = most <= 255.0;
    const long extent = long(table.count.size()), vector = grey ? kStep<UInt8> : kStep<UInt16>;
    const SInt32 largest = grey ? 127 : 32767;
    // Deep sums start from 32768 times the shares' sum: twice the room.
    if (!FitsLanes(shares, grey ? most : 2.0 * most + 2.0, grey ? 16 : 32) || extent < 2 * vector)
        return false;
    // The middle list serves as the model, being farthest from the edges, where lists may differ.
    const long middle = extent / 2, m = long(table.count[size_t(middle)]);
    if (m == 0)
        return false;
    const UInt32 start = table.start[size_t(middle)];
    // May be negative: a list for pixel 50 that starts at source pixel 99 gives -1.
    const long offset = long(table.pixel[start]) - 2 * middle;
    const SInt32* k = shares.weight.data() + start;
    if (std::any_of(k, k + m, [&](SInt32 w) { return w < -largest || w > largest; }))
        return false;
    // The run starts empty, so the middle list is itself tested for consecutive pixels. Matching
    // real table entries also keeps the run from reading before the row's start.
    long first = middle, end = middle;
    while (end < extent && Follows(table, shares, end, offset, k, m))
        ++end;
    while (first > 0 && Follows(table, shares, first - 1, offset, k, m))
        --first;
    // Three shares make two pairs and so four pixels read. With offset -1 and a source width of
    // 200, destination pixel 99 would read up to 198 - 1 + 3 = 200, past the row, so the run ends
    // before it.
    step.pairs = (m + 1) / 2;
    // The last step's last pair reads one pixel past its list when m is odd.
    while (end > first && 2 * (end - 1) + offset + 2 * step.pairs - 1 >= sourceWidth)
        --end;
    // On false the step may be partly written and must not be used.
    if (end - first < vector)
        return false;
    step.first = first;
    step.end = end;
    step.offset = offset;
    step.total = 0;
    // One 32-byte vector per pair, its two shares repeated for the sixteen lanes: share 2 fills
    // bytes 32, 34 and on, share 3 bytes 33, 35 and on. For an odd m the last partner stays 0 and
    // cancels the extra pixel read.
    step.pairShares.assign(size_t(32 * step.pairs), 0);
    step.pairWords.assign(size_t(16 * step.pairs), 0);
    for (long j = 0; j < m; ++j) {
        step.total += k[j];
        for (long i = 0; i < 16; ++i)
            step.pairShares[size_t(32 * (j / 2) + 2 * i + j % 2)] = SInt8(grey ? k[j] : 0);
        for (long i = 0; i < 8; ++i)
            step.pairWords[size_t(16 * (j / 2) + 2 * i + j % 2)] = SInt16(k[j]);
    }
    return true;
}

void StoreHalfStepGrey(const UInt8* row, const HalfStep& step, const FlatContributions& table,
    const FixedShares& shares, long first, long count, UInt8* out)
{
    StoreHalfStep(row, step, table, shares, first, count, 255, out);
}

void StoreHalfStepDeep(const UInt16* row, const HalfStep& step, const FlatContributions& table,
    const FixedShares& shares, long first, long count, SInt32 top, UInt16* out)
{
    StoreHalfStep(row, step, table, shares, first, count, top, out);
}
