#include "imageops/MContrastEnhancementStatsHelper.h"

#include "foundation/CRegion.h"
#include "foundation/Failure.h"
#include "image/CGWLocker.h"
#include "image/CRegionTester.h"
#include "image/ImageKinds.h"
#include "imageops/ImagePixels.h"
#include "toolbox/base/ParallelFor.h"

#include <algorithm>
#include <immintrin.h>
#include <memory>

using namespace imageops;

namespace {

// The values one band of rows of a whole image holds, about what a processor's cache keeps at hand.
constexpr long kBandValues = 65536;

// The extremes of one row, all and inner (neither 0 nor saturated), kept in the samples' own width so that the
// loop runs in vector lanes; an inner lowest of the type's largest value with an inner highest of 0 means none.
template <typename Sample> struct RowExtremes {
    Sample lowest = Sample(~Sample(0));
    Sample highest = 0;
    Sample lowestInner = Sample(~Sample(0));
    Sample highestInner = 0;
};

template <typename Sample> RowExtremes<Sample> ExtremesOf(const Sample* values, long count, UInt32 saturation)
{
    RowExtremes<Sample> e;
    const Sample none = Sample(~Sample(0));
    for (long x = 0; x < count; ++x) {
        const Sample v = values[x];
        const bool inner = v != 0 && UInt32(v) < saturation;
        e.lowest = std::min(e.lowest, v);
        e.highest = std::max(e.highest, v);
        e.lowestInner = std::min(e.lowestInner, inner ? v : none);
        e.highestInner = std::max(e.highestInner, inner ? v : Sample(0));
    }
    return e;
}

// Deep rows sixteen values at a time: an inner value is one whose value - 1 (0 wrapping round to the top) lies
// below saturation - 1; the rest of the row as above.
__attribute__((target("avx2"))) RowExtremes<UInt16> DeepExtremesAVX2(
    const UInt16* values, long count, UInt32 saturation)
{
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i innerTop = _mm256_set1_epi16(short(saturation - 2));
    __m256i lowest = _mm256_set1_epi16(-1), highest = _mm256_setzero_si256();
    __m256i lowestInner = lowest, highestInner = highest;
    long x = 0;
    for (; x + 16 <= count; x += 16) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values + x));
        const __m256i below = _mm256_sub_epi16(v, ones);
        const __m256i inner = _mm256_cmpeq_epi16(_mm256_min_epu16(below, innerTop), below);
        lowest = _mm256_min_epu16(lowest, v);
        highest = _mm256_max_epu16(highest, v);
        lowestInner = _mm256_min_epu16(lowestInner, _mm256_or_si256(v, _mm256_xor_si256(inner, _mm256_set1_epi16(-1))));
        highestInner = _mm256_max_epu16(highestInner, _mm256_and_si256(v, inner));
    }
    RowExtremes<UInt16> e = ExtremesOf(values + x, count - x, saturation);
    alignas(32) UInt16 lanes[4][16];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[0]), lowest);
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[1]), highest);
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[2]), lowestInner);
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[3]), highestInner);
    for (int lane = 0; lane < 16; ++lane) {
        e.lowest = std::min(e.lowest, lanes[0][lane]);
        e.highest = std::max(e.highest, lanes[1][lane]);
        e.lowestInner = std::min(e.lowestInner, lanes[2][lane]);
        e.highestInner = std::max(e.highestInner, lanes[3][lane]);
    }
    return e;
}

RowExtremes<UInt16> DeepExtremesOf(const UInt16* values, long count, UInt32 saturation)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    // A saturation of 1 or more than 16 bits has no room for the wrapped comparison.
    if (avx2 && saturation >= 2 && saturation <= 0xFFFF)
        return DeepExtremesAVX2(values, count, saturation);
    return ExtremesOf(values, count, saturation);
}

} // namespace

void MContrastEnhancementStatsHelper::Start()
{
    lowestInner = lowest = 0xFFFFFFFF;
    highestInner = highest = 0;
}

void MContrastEnhancementStatsHelper::CalcStats(CGWorld& image)
{
    CalcStats(image, nullptr);
}

void MContrastEnhancementStatsHelper::CalcStats(CGWorld& image, const CRegion* region)
{
    auto deep = dynamic_cast<CDeepGrayGWorld*>(&image);
    if (!deep && image.GetDepth() != 8)
        Failure(paramErr, 0);
    Start();
    Rect bounds;
    image.GetSize(&bounds);
    std::unique_ptr<CRegionTester> tester;
    Rect area = bounds;
    if (region) {
        tester = std::make_unique<CRegionTester>(*region);
        if (!SectRect(&bounds, &tester->GetBounds(), &area))
            return;
    }
    UInt32 saturation = deep ? (UInt32(1) << deep->GetBitsDepth()) - 1 : 255;
    CGWLocker lock(image, false);
    if (!tester) {
        // Bands of rows at once, as a frame is read: a file opened shown over its values takes them here.
        const long width = bounds.right - bounds.left;
        auto band = [&](long begin, long end) {
            MContrastEnhancementStatsHelper part;
            part.Start();
            for (long y = begin; y < end; ++y) {
                if (deep)
                    part.Merge(DeepExtremesOf(DeepRowOf(*deep, y), width, saturation));
                else
                    part.Merge(ExtremesOf(RowOf<UInt8>(image, y), width, saturation));
            }
            return part;
        };
        MContrastEnhancementStatsHelper all;
        all.Start();
        all = toolbox::ParallelReduce(bounds.bottom - bounds.top, std::max(1L, kBandValues / std::max(1L, width)), all,
            band, [](MContrastEnhancementStatsHelper sum, const MContrastEnhancementStatsHelper& part) {
                sum.Merge(part);
                return sum;
            });
        Merge(all);
        return;
    }
    for (long v = area.top; v < area.bottom; ++v) {
        long y = v - bounds.top;
        const UInt8* bytes = deep ? nullptr : RowOf<UInt8>(image, y);
        const UInt16* values = deep ? DeepRowOf(*deep, y) : nullptr;
        for (long h = area.left; h < area.right; ++h) {
            if (tester && !tester->Contains(h, v))
                continue;
            long x = h - bounds.left;
            Take(deep ? values[x] : bytes[x], saturation);
        }
    }
}

bool MContrastEnhancementStatsHelper::BestGuess(UInt32* low, UInt32* high) const
{
    if (lowestInner > highestInner)
        return false;
    *low = lowestInner;
    *high = highestInner;
    return true;
}
