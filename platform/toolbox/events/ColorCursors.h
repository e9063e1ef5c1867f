#pragma once

// Colour cursors ('crsr'). Setting one remembers it; the cursor state (Events.h) takes its one-bit
// image, mask and hot spot, so CurrentCursor() shows it as a custom cursor.

#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"

struct CCrsr {
    SInt16 crsrType;
    PixMapHandle crsrMap;
    Handle crsrData;
    Handle crsrXData;
    SInt16 crsrXValid;
    Handle crsrXHandle;
    Bits16 crsr1Data;
    Bits16 crsrMask;
    Point crsrHotSpot;
    SInt32 crsrXTable;
    SInt32 crsrID;
};
typedef CCrsr* CCrsrPtr;
typedef CCrsrPtr* CCrsrHandle;

// 'crsr' crsrID from the resource chain, read into a new colour cursor: its pixel map (colour table
// included) and pixels in handles of their own. Null when missing or malformed.
CCrsrHandle GetCCursor(short crsrID);
void SetCCursor(CCrsrHandle cCrsr);
void DisposeCCursor(CCrsrHandle cCrsr);

namespace toolbox {

// The colour cursor last set, while no other cursor has been set since; else null.
CCrsrHandle CurrentColorCursor();

} // namespace toolbox
