#pragma once

// Reads the stored (big-endian) pixel map records and colour tables that colour icons and colour
// cursors carry, checking every field: indexed depths only, sensible bounds, rows long enough.

#include "toolbox/quickdraw/QuickDrawTypes.h"

namespace toolbox {

class BigEndianReader;

class StoredPixMapReader {
public:
    // Maps larger than this on a side are refused.
    static constexpr int kMaxSide = 1024;

    // A 50-byte pixel map record (base address first) into map, without pixels or table; *tableField
    // (when given) receives the stored pmTable field. False when malformed.
    static bool ReadPixMap(BigEndianReader& in, PixMap& map, UInt32* tableField = nullptr);
    // A 14-byte bit map record; with mayBeEmpty a record of zero row bytes stands for no image.
    static bool ReadBitMap(BigEndianReader& in, BitMap& map, bool mayBeEmpty);
    // A colour table (seed, flags, count - 1, entries) into a new handle with a fresh seed; null when
    // malformed or out of memory.
    static CTabHandle ReadColorTable(BigEndianReader& in);

    // The bytes of the map's pixels (row bytes without flags, times rows).
    static long PixelBytes(const PixMap& map);
    static long PixelBytes(const BitMap& map);
};

} // namespace toolbox
