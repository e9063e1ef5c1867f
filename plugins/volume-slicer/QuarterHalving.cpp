#include "QuarterHalving.h"

#include "ResampleVectors.h"

#include "toolbox/base/PixelComponents.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace {

// The ring of the thread's band, kept for its next bands: a band's own allocation, freed as it ends, lets the
// allocator give the pages back and fault them in again for the next band, on every thread at once.
template <class Lane> Lane* ThreadRing(size_t count)
{
    thread_local std::vector<Lane> ring;
    if (ring.size() < count)
        ring.resize(count);
    return ring.data();
}

// Destination pixels a destination row is made in pieces of (a multiple of every vector step's): 256 colour pixels,
// 2 KB of each source row; grey and deep grey rows whole, as pieces made them no faster.
template <class Value> constexpr long kPiece = sizeof(Value) == 4 ? 256 : 1L << 20;

// Whether step has the shares 1, 2, 1 over 4.
bool HalvesByQuarters(const HalfStep& step, const FixedShares& shares)
{
    return shares.bits == 2 && step.pairs == 2 && step.total == 4 && step.pairWords[0] == 1 && step.pairWords[1] == 2
        && step.pairWords[16] == 1 && step.pairWords[17] == 0;
}

// Destination pixel d of one source row from the table's padded list, as the complement of its pixel word.
void LanesFromTable(
    const UInt32* row, const FlatContributions& table, const FixedShares& shares, long d, SInt32, UInt32* out)
{
    const long m = table.shares;
    const UInt32* pixel = table.paddedPixel.data() + d * m;
    const SInt32* k = shares.paddedWeight.data() + d * m;
    const SInt32 top = SInt32(toolbox::ComponentMax(32));
    UInt32 values[toolbox::kPixelComponents] = {};
    for (int c = 0; c < toolbox::kPixelComponents; ++c) {
        SInt32 sum = 0;
        for (long j = 0; j < m; ++j)
            sum += k[j] * SInt32(toolbox::ComponentOf(32, row[pixel[j]], c));
        values[c] = UInt32(FixedPixel(sum, shares.bits, top));
    }
    *out = ~toolbox::Pixel32(
        values[toolbox::kRedComponent], values[toolbox::kGreenComponent], values[toolbox::kBlueComponent]);
}

template <class Value>
void LanesFromTable(
    const Value* row, const FlatContributions& table, const FixedShares& shares, long d, SInt32 top, UInt16* out)
{
    const long m = table.shares;
    const UInt32* pixel = table.paddedPixel.data() + d * m;
    const SInt32* k = shares.paddedWeight.data() + d * m;
    SInt32 sum = 0;
    for (long j = 0; j < m; ++j)
        sum += k[j] * SInt32(row[pixel[j]]);
    *out = UInt16(FixedPixel(sum, shares.bits, top));
}

// Destination pixels n .. width - 1 of three ring rows a, b and c one at a time.
template <class Value>
void HalveColumnsFrom(long n, const UInt16* a, const UInt16* b, const UInt16* c, long width, SInt32 top, Value* out)
{
    for (; n < width; ++n)
        out[n] = Value(FixedPixel(SInt32(a[n]) + 2 * SInt32(b[n]) + SInt32(c[n]), 2, top));
}

void HalveColumnsFrom(long n, const UInt32* a, const UInt32* b, const UInt32* c, long width, SInt32, UInt32* out)
{
    const SInt32 top = SInt32(toolbox::ComponentMax(32));
    const auto component = [](UInt32 complement, int c) { return SInt32(toolbox::ComponentOf(32, ~complement, c)); };
    for (; n < width; ++n) {
        UInt32 values[toolbox::kPixelComponents] = {};
        for (int l = 0; l < toolbox::kPixelComponents; ++l)
            values[l] = UInt32(FixedPixel(component(a[n], l) + 2 * component(b[n], l) + component(c[n], l), 2, top));
        out[n] = toolbox::Pixel32(
            values[toolbox::kRedComponent], values[toolbox::kGreenComponent], values[toolbox::kBlueComponent]);
    }
}

#ifdef QX_RESAMPLE_AVX2
// Destination pixels a vector step makes along a row: sixteen grey or deep, eight colour.
template <class Value> constexpr long kRowStep = sizeof(Value) == 4 ? 8 : 16;

// Sixteen grey destination pixels from bytes at on, taken in pairs with shares 1 and 2, plus the pairs' next bytes
// (the high bytes of the words from at + 1 on): a + 2b + c in each 16-bit lane.
__attribute__((target("avx2"), always_inline)) inline void HalveStep(const UInt8* at, SInt32, UInt16* out)
{
    const __m256i oneTwo = _mm256_set1_epi16(0x0201), noneOne = _mm256_set1_epi16(0x0100);
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
    const __m256i sum = _mm256_add_epi16(_mm256_maddubs_epi16(x, oneTwo), _mm256_maddubs_epi16(y, noneOne));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_srli_epi16(sum, 2));
}

// Eight deep destination pixels' sums from words at on, in 32-bit lanes: each lane's low word plus twice its high word
// plus the low word of the next lane, shifted and clipped to top.
__attribute__((target("avx2"), always_inline)) inline __m256i DeepHalves(const UInt16* at, __m256i top)
{
    const __m256i low = _mm256_set1_epi32(0xFFFF);
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 2));
    const __m256i sum = _mm256_add_epi32(_mm256_add_epi32(_mm256_and_si256(x, low), _mm256_and_si256(y, low)),
        _mm256_slli_epi32(_mm256_srli_epi32(x, 16), 1));
    return _mm256_min_epi32(_mm256_srli_epi32(sum, 2), top);
}
// Sixteen deep destination pixels from words at on, two sets of eight packed into one store: the pack works within
// each 128-bit half, and the permutation puts its quarters back in order.
__attribute__((target("avx2"), always_inline)) inline void HalveStep(const UInt16* at, SInt32 top, UInt16* out)
{
    const __m256i most = _mm256_set1_epi32(top);
    const __m256i words = _mm256_packus_epi32(DeepHalves(at, most), DeepHalves(at + 16, most));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute4x64_epi64(words, 0xD8));
}

// Eight colour destination pixels from words at .. at + 17 (and word 2k + 2 of each pair 2k, 2k + 1 on), the
// complements of their pixel words. Averages that round up, of complements, are the complements of averages that
// round down, and truncating (a + 2b + c) / 4 is truncating the truncated (a + c) / 2 plus b, halved: so each
// component is a + 2b + c over 4 as the sums of two passes make it.
__attribute__((target("avx2"), always_inline)) inline void HalveStep(const UInt32* at, SInt32, UInt32* out)
{
    const __m256i ones = _mm256_set1_epi32(-1);
    const __m256 x = _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)));
    const __m256 y = _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 8)));
    const __m256 x2 = _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 2)));
    const __m256 y2 = _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 10)));
    // The words of the pairs' first and second pixels and of the pixels after them, each for the destination
    // pixels 0, 1, 4, 5 and 2, 3, 6, 7: the shuffles pick within each 128-bit half.
    const __m256i first = _mm256_xor_si256(_mm256_castps_si256(_mm256_shuffle_ps(x, y, 0x88)), ones);
    const __m256i second = _mm256_xor_si256(_mm256_castps_si256(_mm256_shuffle_ps(x, y, 0xDD)), ones);
    const __m256i after = _mm256_xor_si256(_mm256_castps_si256(_mm256_shuffle_ps(x2, y2, 0x88)), ones);
    const __m256i sums = _mm256_avg_epu8(_mm256_avg_epu8(first, after), second);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute4x64_epi64(sums, 0xD8));
}

// Destination pixels d .. end - 1 of a source row a vector step at a time from pixels 2d + offset on, while a step
// reads within the row (as far as pixel 2 (end - 1) + offset + 3); the last pixels by a step that overlaps the ones
// before (as far back as pixel earliest) and makes their lanes again. Each step asks for the pixels ahead bytes on,
// where the next destination row will read: the processor's own prefetching stops at the end of each page, and a row is
// a page or a few. Answers the first pixel left.
template <class Value>
__attribute__((target("avx2"))) long HalveRowAVX2(const Value* row, long offset, long earliest, long d, long end,
    SInt32 top, long ahead, typename QuarterHalving<Value>::Lane* out)
{
    constexpr long kStep = kRowStep<Value>;
    for (; d + kStep <= end; d += kStep) {
        const Value* at = row + 2 * d + offset;
        _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(at) + uintptr_t(ahead)), _MM_HINT_T0);
        HalveStep(at, top, out + d);
    }
    if (d < end && end - kStep >= earliest) {
        HalveStep(row + 2 * (end - kStep) + offset, top, out + (end - kStep));
        d = end;
    }
    return d;
}

// Sixteen lanes a + 2b + c shifted right by 2: none exceeds 255, so none needs clipping.
__attribute__((target("avx2"), always_inline)) inline __m256i QuarterSums(
    const UInt16* a, const UInt16* b, const UInt16* c)
{
    const __m256i mid = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
    const __m256i sum = _mm256_add_epi16(_mm256_add_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a)),
                                             _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c))),
        _mm256_add_epi16(mid, mid));
    return _mm256_srli_epi16(sum, 2);
}

// Thirty-two grey destination pixels at a time; answers the first pixel left.
__attribute__((target("avx2"))) long HalveColumnsAVX2(
    const UInt16* a, const UInt16* b, const UInt16* c, long width, SInt32, UInt8* out)
{
    long n = 0;
    for (; n + 32 <= width; n += 32) {
        const __m256i low = QuarterSums(a + n, b + n, c + n);
        const __m256i high = QuarterSums(a + n + 16, b + n + 16, c + n + 16);
        // The pack works within each 128-bit half: put its quarters back in order.
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + n), bytes);
    }
    return n;
}

// Half of sixteen deep pixels' sums a + 2b + c in 32-bit lanes (the high words' half or the low words'), shifted and
// clipped to top.
template <bool kHigh>
__attribute__((target("avx2"), always_inline)) inline __m256i DeepQuarters(__m256i a, __m256i b, __m256i c, __m256i top)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i wa = kHigh ? _mm256_unpackhi_epi16(a, zero) : _mm256_unpacklo_epi16(a, zero);
    const __m256i wb = kHigh ? _mm256_unpackhi_epi16(b, zero) : _mm256_unpacklo_epi16(b, zero);
    const __m256i wc = kHigh ? _mm256_unpackhi_epi16(c, zero) : _mm256_unpacklo_epi16(c, zero);
    const __m256i sum = _mm256_add_epi32(_mm256_add_epi32(wa, wc), _mm256_slli_epi32(wb, 1));
    return _mm256_min_epi32(_mm256_srli_epi32(sum, 2), top);
}

// Sixteen deep destination pixels at a time; answers the first pixel left. The unpacks and the pack work within each
// 128-bit half, so the pack undoes the unpacks' order.
__attribute__((target("avx2"))) long HalveColumnsAVX2(
    const UInt16* a, const UInt16* b, const UInt16* c, long width, SInt32 top, UInt16* out)
{
    const __m256i most = _mm256_set1_epi32(top);
    long n = 0;
    for (; n + 16 <= width; n += 16) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + n));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + n));
        const __m256i z = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + n));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + n),
            _mm256_packus_epi32(DeepQuarters<false>(x, y, z, most), DeepQuarters<true>(x, y, z, most)));
    }
    return n;
}

// Eight colour destination pixels at a time from the complements of three rows' sums (as the row step makes
// them), the unused byte 0; answers the first pixel left.
__attribute__((target("avx2"))) long HalveColumnsAVX2(
    const UInt32* a, const UInt32* b, const UInt32* c, long width, SInt32, UInt32* out)
{
    const __m256i components = _mm256_set1_epi32(SInt32(toolbox::Pixel32(255, 255, 255)));
    long n = 0;
    for (; n + 8 <= width; n += 8) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + n));
        const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + n));
        const __m256i z = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + n));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + n),
            _mm256_andnot_si256(_mm256_avg_epu8(_mm256_avg_epu8(x, z), y), components));
    }
    return n;
}
#endif

} // namespace

template <class Value>
bool QuarterHalving<Value>::Of(const FlatContributions& rowTable, const FixedShares& rowShares,
    const FlatContributions& columnTable, const FixedShares& columnShares, long sourceWidth, long sourceHeight,
    QuarterHalving& halving, SInt32 top)
{
#ifdef QX_RESAMPLE_AVX2
    if (!resample::HaveAVX2() || top < 0 || (sizeof(Value) != 2 && top != 255))
        return false;
    if (!HalfStepOf(rowTable, rowShares, sourceWidth, 255.0, halving.itsRows)
        || !HalvesByQuarters(halving.itsRows, rowShares))
        return false;
    // A square's one table for both passes halves alike both ways.
    if (&columnTable == &rowTable && &columnShares == &rowShares && sourceHeight == sourceWidth)
        halving.itsColumns = halving.itsRows;
    else if (!HalfStepOf(columnTable, columnShares, sourceHeight, 255.0, halving.itsColumns)
        || !HalvesByQuarters(halving.itsColumns, columnShares))
        return false;
    halving.itsRowTable = &rowTable;
    halving.itsRowShares = &rowShares;
    halving.itsTop = top;
    return true;
#else
    (void)rowTable, (void)rowShares, (void)columnTable, (void)columnShares, (void)sourceWidth, (void)sourceHeight;
    (void)halving, (void)top;
    return false;
#endif
}

template <class Value>
QuarterHalving<Value>::Band::Band(const QuarterHalving& halving, const Value* first, long stride, long width)
    : itsHalving(halving)
    , itsFirst(first)
    , itsStride(stride)
    , itsWidth(width)
    , itsRing(ThreadRing<Lane>(size_t(3 * width)))
{
}

template <class Value> typename QuarterHalving<Value>::Lane* QuarterHalving<Value>::Band::RingRow(long s)
{
    return itsRing + (s % 3) * itsWidth;
}

template <class Value> void QuarterHalving<Value>::Band::MakeLanes(long s, long from, long to)
{
    Lane* lanes = RingRow(s);
    const Value* row = itsFirst + s * itsStride;
    const HalfStep& step = itsHalving.itsRows;
    const auto fromTable = [&](long d, long end) {
        for (; d < end; ++d)
            LanesFromTable(row, *itsHalving.itsRowTable, *itsHalving.itsRowShares, d, itsHalving.itsTop, lanes + d);
    };
    long d = from;
    fromTable(d, std::min(to, step.first));
    d = std::max(d, step.first);
#ifdef QX_RESAMPLE_AVX2
    const long end = std::min(to, step.end);
    if (d < end)
        d = HalveRowAVX2(
            row, step.offset, step.first, d, end, itsHalving.itsTop, long(2 * sizeof(Value)) * itsStride, lanes);
#endif
    fromTable(d, to);
}

template <class Value> void QuarterHalving<Value>::Band::Row(long y, Value* out)
{
    const long s = 2 * y + itsHalving.itsColumns.offset;
    if (itsRingRow[s % 3] != s) {
        MakeLanes(s, 0, itsWidth);
        itsRingRow[s % 3] = s;
    }
    const bool second = itsRingRow[(s + 1) % 3] != s + 1, third = itsRingRow[(s + 2) % 3] != s + 2;
    itsRingRow[(s + 1) % 3] = s + 1;
    itsRingRow[(s + 2) % 3] = s + 2;
    const Lane *a = RingRow(s), *b = RingRow(s + 1), *c = RingRow(s + 2);
    // A piece of the two rows at a time and then the destination pixels it gives, so that the stores of the
    // destination row meet the reads of the source rows. The pieces of the rows start from the first pixel their
    // vector steps make, so that only the last piece ends in a step that overlaps the one before.
    const long first = itsHalving.itsRows.first;
    long made = 0;
    for (long n = 0; n < itsWidth; n += kPiece<Value>) {
        const long end = std::min(itsWidth, n + kPiece<Value>),
                   lanesEnd = std::min(itsWidth, first + n + kPiece<Value>);
        if (second)
            MakeLanes(s + 1, made, lanesEnd);
        if (third)
            MakeLanes(s + 2, made, lanesEnd);
        made = lanesEnd;
        long m = n;
#ifdef QX_RESAMPLE_AVX2
        m += HalveColumnsAVX2(a + n, b + n, c + n, end - n, itsHalving.itsTop, out + n);
#endif
        HalveColumnsFrom(m, a, b, c, end, itsHalving.itsTop, out);
    }
}

template class QuarterHalving<UInt8>;
template class QuarterHalving<UInt16>;
template class QuarterHalving<UInt32>;
