#pragma once

// The points window's stored settings ('XYMG' 11700, 22 big-endian bytes): a word of flags (bit 15 map grid shown,
// 14 random placement, 13 placement within the working area, 12 map shows the route, 11 map follows the stage),
// the number of the next point added, the sort order in force, then the placement's count, style (low byte) and
// colour (red, green, blue), and four zero bytes.

#include "toolbox/quickdraw/QuickDrawTypes.h"
#include "toolbox/storage/MacMemory.h"

struct XYWindowSettings {
    enum : OSType { kRecordType = 'XYMG' };
    enum : Size { kRecordSize = 22 };
    enum : UInt16 { kGridBit = 0x8000, kRandomBit = 0x4000, kWorkingAreaBit = 0x2000, kRouteBit = 0x1000,
        kFollowBit = 0x0800 };

    bool gridVisible = true;
    bool random = true;
    bool inWorkingArea = true;
    bool showPath = false;
    bool followStage = true;
    SInt16 nextPointNumber = 1;
    SInt32 sortOrder = 0;
    SInt16 count = 12;
    UInt8 style = 0;
    RGBColor colour = { 0, 0, 0 };

    // False, with the settings untouched, for a null record or one that is not exactly the record's size. A
    // field out of its range (a next number below 1, a sort order beyond the six, a count beyond 0..9999, a style
    // beyond 0..7) keeps its value here.
    bool Decode(Handle record);
    // A new handle holding the record; null when there is no memory.
    Handle Encode() const;
};
