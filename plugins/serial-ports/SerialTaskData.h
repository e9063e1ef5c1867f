#pragma once

// The settings of a serial automation task: a 32-byte handle, big-endian: version (2), the port's signature and
// index, the append-carriage-return flag of the send-line task, 19 reserved bytes. A version-1 record gains the
// flag (set); a short or damaged one reads as the defaults.

#include "toolbox/base/MacTypes.h"

struct SerialTaskData {
    enum : size_t { kSize = 32 };
    enum : UInt32 { kVersion = 2 };

    OSType signature = 'ssat';
    SInt32 index = 0;
    bool appendReturn = true;

    static SerialTaskData Read(Handle settings);
    // Writes the record into the handle, sized to 32 bytes.
    void Write(Handle settings) const;
    // A task record's settings, made or brought to the current version.
    static SerialTaskData Ensure(Handle& settings);
};
