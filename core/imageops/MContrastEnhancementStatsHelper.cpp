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
