#include "imageops/MContrastEnhancementStatsHelper.h"

#include "foundation/CRegion.h"
#include "foundation/Failure.h"
#include "image/CGWLocker.h"
#include "image/CRegionTester.h"
#include "image/ImageKinds.h"
#include "imageops/ImagePixels.h"

#include <algorithm>
#include <memory>

using namespace imageops;

namespace {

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
        for (long y = 0; y < bounds.bottom - bounds.top; ++y) {
            const long width = bounds.right - bounds.left;
            if (deep)
                Merge(ExtremesOf(DeepRowOf(*deep, y), width, saturation));
            else
                Merge(ExtremesOf(RowOf<UInt8>(image, y), width, saturation));
        }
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
