/*
 * Decodes pixel map, bit map and colour table records into native structures. Each reader takes
 * its fields from the caller's stream in stored order, so the stream must stand on the record's
 * first byte and ends past the fields read. The values count only when the reader reports success,
 * as a refused map may already be partly filled in.
 */
#include "toolbox/quickdraw/StoredPixMapReader.h"

#include "toolbox/base/BigEndianReader.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/storage/MacMemory.h"

#include <cstddef>

namespace toolbox {

namespace {

constexpr SInt16 kRowBytesMask = 0x3FFF;
constexpr int kMaxTableEntries = 256;
constexpr size_t kStoredColorSpecBytes = 8;

int Height(const Rect& r)
{
    return r.bottom - r.top;
}

int Width(const Rect& r)
{
    return r.right - r.left;
}

// An inverted rectangle has a negative width or height and is refused along with an empty one.
bool IsSensible(const Rect& r)
{
    return Width(r) > 0 && Height(r) > 0 && Width(r) <= StoredPixMapReader::kMaxSide
        && Height(r) <= StoredPixMapReader::kMaxSide;
}

} // namespace

long StoredPixMapReader::PixelBytes(const PixMap& map)
{
    // The flag bits must go first: 0x8010 is negative as an SInt16, but masked it is 16 bytes a
    // row.
    return long(map.rowBytes & kRowBytesMask) * Height(map.bounds);
}

long StoredPixMapReader::PixelBytes(const BitMap& map)
{
    return long(map.rowBytes & kRowBytesMask) * Height(map.bounds);
}

bool StoredPixMapReader::ReadPixMap(BigEndianReader& in, PixMap& map, UInt32* tableField)
{
    map = PixMap {};
    in.Skip(4); // baseAddr
    // The top bit marks a PixMap as opposed to a BitMap, so it is set whatever was stored: 0x0010
    // becomes 0x8010.
    map.rowBytes = SInt16((in.Word() & kRowBytesMask) | 0x8000);
    map.bounds = in.ReadRect();
    map.pmVersion = SInt16(in.Word());
    map.packType = SInt16(in.Word());
    map.packSize = SInt32(in.Long());
    map.hRes = Fixed(in.Long());
    map.vRes = Fixed(in.Long());
    map.pixelType = SInt16(in.Word());
    map.pixelSize = SInt16(in.Word());
    map.cmpCount = SInt16(in.Word());
    map.cmpSize = SInt16(in.Word());
    in.Skip(4); // planeBytes
    UInt32 table = in.Long();
    in.Skip(4); // pmReserved
    if (tableField)
        *tableField = table;
    map.pixelFormat = OSType(map.pixelSize);
    int depth = map.pixelSize;
    bool indexed = depth == 1 || depth == 2 || depth == 4 || depth == 8;
    // Rows are measured in bits: 32 pixels of depth 4 need 128, so 16 row bytes pass and 15 (120
    // bits) fail.
    return in.Ok() && indexed && IsSensible(map.bounds)
        && long(map.rowBytes & kRowBytesMask) * 8 >= long(Width(map.bounds)) * depth;
}

bool StoredPixMapReader::ReadBitMap(BigEndianReader& in, BitMap& map, bool mayBeEmpty)
{
    in.Skip(4); // baseAddr
    map.baseAddr = nullptr;
    map.rowBytes = SInt16(in.Word() & kRowBytesMask);
    map.bounds = in.ReadRect();
    if (!in.Ok())
        return false;
    // Bounds are not checked for an empty record, so this must come before the test below.
    if (mayBeEmpty && map.rowBytes == 0)
        return true;
    return IsSensible(map.bounds) && map.rowBytes * 8 >= Width(map.bounds);
}

CTabHandle StoredPixMapReader::ReadColorTable(BigEndianReader& in)
{
    in.Skip(4); // seed
    SInt16 flags = SInt16(in.Word());
    // The stored field is the last index: 255 gives 256 entries, and 0xFFFF, read as -1, gives 0
    // and is refused.
    int count = SInt16(in.Word()) + 1;
    // The entries' bytes are checked before allocating, so the loop below cannot run out of input
    // and leak the handle.
    if (!in.Ok() || count < 1 || count > kMaxTableEntries || in.Remaining() < size_t(count) * kStoredColorSpecBytes)
        return nullptr;
    auto table
        = reinterpret_cast<CTabHandle>(NewHandle(Size(offsetof(ColorTable, ctTable) + count * sizeof(ColorSpec))));
    if (!table)
        return nullptr;
    (**table).ctSeed = GetCTSeed();
    (**table).ctFlags = flags;
    (**table).ctSize = SInt16(count - 1);
    for (int i = 0; i < count; ++i) {
        ColorSpec& entry = (**table).ctTable[i];
        entry.value = SInt16(in.Word());
        entry.rgb.red = in.Word();
        entry.rgb.green = in.Word();
        entry.rgb.blue = in.Word();
    }
    return table;
}

} // namespace toolbox
