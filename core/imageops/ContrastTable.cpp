#include "imageops/ContrastTable.h"

#include "foundation/Failure.h"
#include "image/CGWLocker.h"
#include "imageops/ImagePixels.h"

using namespace imageops;

namespace contrast_table {

void ApplyToDeep(CDeepGrayGWorld& image, const UInt8* map, long count)
{
    count = std::min(count, image.GetLUTSize());
    for (long v = 0; v < count; ++v)
        image.SetDeepLUTValue(v, 255 - map[v]);
    image.DeepBufferToGWorld();
}

void ApplyToColourTable(CGWorld& image, const UInt8* map)
{
    CTabHandle old = image.GetColours();
    FailIfNull(old);
    Handle copy = reinterpret_cast<Handle>(old);
    FailIfOSErr(HandToHand(&copy));
    auto table = reinterpret_cast<CTabHandle>(copy);
    struct Dispose {
        CTabHandle table;
        ~Dispose() { DisposeCTable(table); }
    } dispose { table };
    short last = (**table).ctSize;
    for (short i = 0; i <= last; ++i)
        (**table).ctTable[i].rgb = (**old).ctTable[std::min<short>(map[i], last)].rgb;
    CTabChanged(table);
    image.SetColours(table, false);
}

void ApplyToPixels(CGWorld& image, const UInt8* map)
{
    CGWLocker lock(image, false);
    ImageSize size = SizeOf(image);
    for (long y = 0; y < size.height; ++y) {
        UInt8* pixels = RowOf<UInt8>(image, y);
        for (long x = 0; x < size.width; ++x)
            pixels[x] = map[pixels[x]];
    }
}

} // namespace contrast_table
