#pragma once

// The settings record of the auto-ratio task: 12 bytes kept by the automation runner, version (signed 32-bit,
// big-endian) 2. Version 1 records lack byte 11, version 0 records bytes 10 and 11; they are upgraded in place.

#include "toolbox/base/MacTypes.h"

enum : Size { kAutoRatioRecordLength = 12 };
enum : short {
    kNumeratorBy = 4,
    kDenominatorBy = 5,
    kSameDocument = 6,
    kAllowUpdates = 7,
    kBringToFront = 8,
    kLinearMapping = 9,
    kColourChoice = 10,
    kModulationChoice = 11
};
// The largest modulation the task knows: 0 none, 1 numerator, 2 denominator, 3 average, 4 the brighter.
enum : UInt8 { kLastModulation = 4 };

// A new record with the defaults; null without memory.
Handle NewAutoRatioRecord();
// Grows a short record to 12 bytes (false when it cannot) and upgrades older versions; forRun also resets a
// record of a negative version to the defaults (keeping the mapping byte).
bool UpgradeAutoRatioRecord(Handle record, bool forRun);
