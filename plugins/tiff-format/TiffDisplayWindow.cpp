/*
 * Chooses the range of sample values a deep grey image is shown over and builds the linear display
 * table for it. The same choice serves for setting the table and for testing whether the present
 * table is what a plain read would give.
 */
#include "TiffDisplayWindow.h"

#include "files/OwnedHandle.h"
#include "foundation/Failure.h"
#include "image/CDeepGrayGWorld.h"
#include "imageops/MContrastEnhancementStatsHelper.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>

bool TiffDisplayWindow(CDeepGrayGWorld& image, const ImageJDescription& description, long* low, long* high)
{
    if (description.hasRange) {
        // With a maximum of 65535, a stored -10 to 70000 becomes 0 to 65535. Fractions are cut
        // off, so 10.2 to 10.8 becomes 10 to 10 and gives no window; the image's statistics are
        // not tried then.
        const double most = image.GetMaxValue();
        *low = long(std::clamp(description.minimum, 0.0, most));
        *high = long(std::clamp(description.maximum, 0.0, most));
        return *low < *high;
    }
    MContrastEnhancementStatsHelper stats;
    stats.CalcStats(image);
    UInt32 lowest = 0, highest = 0;
    if (!stats.BestGuess(&lowest, &highest) || lowest >= highest)
        return false;
    *low = long(lowest);
    *high = long(highest);
    return true;
}

void ApplyTiffDisplayWindow(CDeepGrayGWorld& image, const ImageJDescription& description)
{
    long low = 0, high = 0;
    if (!TiffDisplayWindow(image, description, &low, &high))
        return;
    OwnedHandle table(NewHandle(Size(image.GetLUTSize())));
    FailIfNull(table.get());
    CDeepGrayGWorld::MakeLinearLUT(table.get(), low, high);
    image.SetDeepLUT(table.get());
}

bool ShownAsReadWithoutWindow(CDeepGrayGWorld& image)
{
    if (image.GetLUTSize() <= 1)
        return false;
    long low = 0, high = 0;
    // The empty description has no range, so the window comes from the values alone. Without one,
    // the comparison is with a linear table over all entries.
    if (!TiffDisplayWindow(image, ImageJDescription {}, &low, &high)) {
        low = 0;
        high = image.GetLUTSize() - 1;
    }
    OwnedHandle read(NewHandle(Size(image.GetLUTSize())));
    if (!read.get())
        return false;
    CDeepGrayGWorld::MakeLinearLUT(read.get(), low, high);
    const std::span<const UInt8> shown = image.GetDeepLUT();
    // The sizes are compared first, so that equal does not read past the new table.
    return shown.size() == size_t(image.GetLUTSize())
        && std::equal(shown.begin(), shown.end(), reinterpret_cast<const UInt8*>(*read.get()));
}
