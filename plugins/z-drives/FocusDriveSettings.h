#pragma once

// The focus manager's stored settings ('FDpp', 60 big-endian bytes): the current drive's id, its limits and safe
// position with the flags that say which of them are in force, and the step of the manual focus controls.

#include "toolbox/storage/MacMemory.h"

struct FocusDriveSettings {
    enum : OSType { kRecordType = 'FDpp' };
    enum : Size { kRecordSize = 60 };

    UInt32 driveID = 0;
    SInt32 upperLimit = 99999;
    SInt32 lowerLimit = -99999;
    SInt32 stepSize = 0;
    SInt32 safePosition = 0;
    bool hasSafePosition = false;
    bool hasUpperLimit = false;
    bool hasLowerLimit = false;

    // False, with the settings untouched, for a null record or one that is not exactly the record's size.
    bool Decode(Handle record);
    // A new handle holding the record; null when there is no memory.
    Handle Encode() const;
};
