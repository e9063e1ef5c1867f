/*
 * Makes the task's settings record and brings older ones up to version 2 in place, one version at
 * a time, so that a version 0 record passes through both steps.
 */
#include "AutoRatioRecord.h"

#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"

#include <cstring>

namespace {

constexpr UInt8 kDefaults[kAutoRatioRecordLength] { 0, 0, 0, 2, 0, 0, 1, 1, 0, 1, 0, 0 };

} // namespace

Handle NewAutoRatioRecord()
{
    Handle record = NewHandle(kAutoRatioRecordLength);
    if (record)
        std::memcpy(*record, kDefaults, sizeof kDefaults);
    return record;
}

bool UpgradeAutoRatioRecord(Handle record, bool forRun)
{
    if (!record)
        return false;
    const Size had = GetHandleSize(record);
    if (had < kAutoRatioRecordLength) {
        SetHandleSize(record, kAutoRatioRecordLength);
        if (MemError() != noErr || GetHandleSize(record) < kAutoRatioRecordLength)
            return false;
        std::memset(*record + had, 0, size_t(kAutoRatioRecordLength - had));
    }
    // Taken only after the resize, because SetHandleSize can move the block and leave an earlier
    // pointer stale.
    UInt8* bytes = reinterpret_cast<UInt8*>(*record);
    SInt32 version = toolbox::LoadSignedBE32(bytes);
    if (forRun && version < 0) {
        const UInt8 mapping = bytes[kLinearMapping];
        std::memcpy(bytes, kDefaults, sizeof kDefaults);
        bytes[kLinearMapping] = mapping;
        version = 2;
    }
    // Without forRun a negative version is treated like version 0; with forRun the reset above has
    // already made it 2.
    if (forRun ? version == 0 : version < 1) {
        bytes[kColourChoice] = 0;
        version = 1;
    }
    if (version < 2) {
        bytes[kModulationChoice] = 0;
        version = 2;
    }
    toolbox::StoreBE32(bytes, UInt32(version));
    return true;
}
