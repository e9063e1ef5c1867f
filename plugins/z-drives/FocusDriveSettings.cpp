/*
 * Converts the focus manager's settings between memory and a fixed big-endian record; Decode and
 * Encode use the same byte offsets and must change together.
 */
#include "FocusDriveSettings.h"

#include "toolbox/base/BigEndian.h"

#include <cstring>

bool FocusDriveSettings::Decode(Handle record)
{
    if (!record || GetHandleSize(record) != kRecordSize)
        return false;
    const auto* bytes = reinterpret_cast<const UInt8*>(*record);
    driveID = toolbox::LoadBE32(bytes);
    upperLimit = toolbox::LoadSignedBE32(bytes + 4);
    lowerLimit = toolbox::LoadSignedBE32(bytes + 8);
    stepSize = toolbox::LoadSignedBE32(bytes + 12);
    safePosition = toolbox::LoadSignedBE32(bytes + 16);
    // A flag counts only when its byte is exactly 1; 2 or 255 read as false.
    hasSafePosition = bytes[20] == 1;
    hasUpperLimit = bytes[21] == 1;
    hasLowerLimit = bytes[22] == 1;
    return true;
}

Handle FocusDriveSettings::Encode() const
{
    // Cleared memory makes the unwritten bytes 23 to 59 zero. The caller owns the handle.
    Handle record = NewHandleClear(kRecordSize);
    if (!record)
        return nullptr;
    auto* bytes = reinterpret_cast<UInt8*>(*record);
    toolbox::StoreBE32(bytes, driveID);
    toolbox::StoreBE32(bytes + 4, UInt32(upperLimit));
    toolbox::StoreBE32(bytes + 8, UInt32(lowerLimit));
    toolbox::StoreBE32(bytes + 12, UInt32(stepSize));
    toolbox::StoreBE32(bytes + 16, UInt32(safePosition));
    bytes[20] = hasSafePosition ? 1 : 0;
    bytes[21] = hasUpperLimit ? 1 : 0;
    bytes[22] = hasLowerLimit ? 1 : 0;
    return record;
}
