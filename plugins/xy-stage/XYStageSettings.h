#pragma once

// The stage manager's stored settings ('XYPR', 56 big-endian bytes): version 1, the id of the current stage (0 for
// none), the safe-moves and restrict flags (bits 15 and 14 of a word), the working area as top, left, bottom and
// right in stage units, and 32 zero bytes.

#include "toolbox/storage/MacMemory.h"

struct XYStageSettings {
    enum : OSType { kRecordType = 'XYPR' };
    enum : Size { kRecordSize = 56 };
    enum : UInt16 { kSafeMovesBit = 0x8000, kRestrictBit = 0x4000 };

    UInt32 stageID = 0;
    bool safeMoves = false;
    bool restrict = false;
    SInt32 top = 0;
    SInt32 left = 0;
    SInt32 bottom = 0;
    SInt32 right = 0;

    // False, with the settings untouched, for a null record or one that is not exactly the record's size.
    bool Decode(Handle record);
    // A new handle holding the record; null when there is no memory.
    Handle Encode() const;
};
