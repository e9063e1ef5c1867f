#include "imageops/ContrastTable.h"

#include "foundation/Failure.h"
#include "image/CGWLocker.h"
#include "imageops/ImagePixels.h"

#include <cstring>

using namespace imageops;

namespace {

// pixels[x] = map[pixels[x]], eight pixels a step read and written as one word: the look-ups then cost the
// processor fewer loads and stores than byte by byte. Each byte goes back where it came from, whatever the
// byte order.
void MapBytes(UInt8* pixels, long count, const UInt8* map)
{
    long x = 0;
    for (; x + 8 <= count; x += 8) {
        UInt64 word, mapped = 0;
        std::memcpy(&word, pixels + x, sizeof word);
#pragma GCC unroll 8
        for (int shift = 0; shift < 64; shift += 8)
            mapped |= UInt64(map[(word >> shift) & 0xFF]) << shift;
        std::memcpy(pixels + x, &mapped, sizeof mapped);
    }
    for (; x < count; ++x)
        pixels[x] = map[pixels[x]];
}

} // namespace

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
    for (long y = 0; y < size.height; ++y)
        MapBytes(RowOf<UInt8>(image, y), size.width, map);
}

} // namespace contrast_table
