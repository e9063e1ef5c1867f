#pragma once

// One stored stage point: its place in micrometres, how it is drawn (marker style, hidden flag, colour), its place
// in the last computed route and its name. Point lists keep these records in memory; on disk (the stored point
// list, 'XYPL') each is 58 big-endian bytes: x and y as doubles, style, flags, route order, red, green and blue,
// and the name as one length byte and at most 31 characters.

#include "toolbox/base/MacTypes.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

struct XYPointInfoRec {
    enum : Size { kStoredSize = 58 };
    enum : UInt8 { kHiddenFlag = 2 };

    double x = 0;
    double y = 0;
    UInt8 style = 0;
    UInt8 flags = 0;
    SInt16 pathOrder = 0;
    RGBColor colour = { 0, 0, 0 };
    Str31 name = { 0 };

    // A record from its 58 stored bytes; a name length above 31 is cut to 31.
    static XYPointInfoRec Decode(const UInt8* bytes);
    void Encode(UInt8* bytes) const;
};
