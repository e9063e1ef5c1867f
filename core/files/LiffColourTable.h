#pragma once

// Colour tables as a LIFF file stores them: seed, flags, entry count minus one, then value, red, green and
// blue of each entry, big-endian except the four numbers of the last entry, which are little-endian.

#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <cstddef>
#include <vector>

class LiffColourTable {
public:
    // The stored bytes of a table (none for a null table).
    static std::vector<UInt8> Encode(CTabHandle table);
    // A new table from size stored bytes, which the caller owns. A size that is not that of the table's own
    // entry count fails 1014.
    static CTabHandle Decode(const UInt8* bytes, size_t size);
    // The stored size of a table of count entries.
    static size_t StoredSize(long count) { return 8 + 8 * size_t(count); }
};
