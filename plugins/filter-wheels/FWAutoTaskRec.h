#pragma once

// The settings record of the filter-wheel manager's own tasks: 52 big-endian bytes, the magic 'FWnW', version 2,
// the id and kind of the chosen device (id 0 when none was chosen) and zeros. A record with another magic comes
// from an older version of the tasks.

#include "shared/devices/CFilterwheel.h"
#include "toolbox/storage/MacMemory.h"

struct FWAutoTaskRec {
    enum : OSType { kMagic = 'FWnW' };
    enum : UInt16 { kVersion = 2 };
    enum : Size { kSize = 52 };

    OSType magic = kMagic;
    UInt16 version = kVersion;
    UInt32 deviceID = 0;
    FWDeviceType kind = 0;

    // A new cleared record of that kind; -108 without memory.
    static Handle NewRecord(FWDeviceType kind);
    // False for a missing handle, one shorter than the record or one of another magic or version.
    static bool Read(Handle record, FWAutoTaskRec* out);
    // Whether a present record is not one of these (too short to hold the magic counts as old).
    static bool IsOld(Handle record);
    static void StoreDeviceID(Handle record, UInt32 id);
};
