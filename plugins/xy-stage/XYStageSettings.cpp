/*
 * Converts the stage settings to and from a record of fixed size, field by field at the same
 * offsets in both directions, so a change to one side has to be matched in the other.
 */
#include "XYStageSettings.h"

#include "toolbox/base/BigEndian.h"

namespace {

enum : UInt16 { kVersion = 1 };

} // namespace

bool XYStageSettings::Decode(Handle record)
{
    if (!record || GetHandleSize(record) != kRecordSize)
        return false;
    // The pointer goes straight into the handle's block, so nothing that can move memory may come
    // between here and the last load.
    const auto* bytes = reinterpret_cast<const UInt8*>(*record);
    stageID = toolbox::LoadBE32(bytes + 2);
    const UInt16 flags = toolbox::LoadBE16(bytes + 6);
    safeMoves = (flags & kSafeMovesBit) != 0;
    restrict = (flags & kRestrictBit) != 0;
    top = toolbox::LoadSignedBE32(bytes + 8);
    left = toolbox::LoadSignedBE32(bytes + 12);
    bottom = toolbox::LoadSignedBE32(bytes + 16);
    right = toolbox::LoadSignedBE32(bytes + 20);
    return true;
}

Handle XYStageSettings::Encode() const
{
    // Cleared memory supplies the zero bytes from offset 24 to the end, which no line below
    // stores.
    Handle record = NewHandleClear(kRecordSize);
    if (!record)
        return nullptr;
    auto* bytes = reinterpret_cast<UInt8*>(*record);
    toolbox::StoreBE16(bytes, kVersion);
    toolbox::StoreBE32(bytes + 2, stageID);
    toolbox::StoreBE16(bytes + 6, UInt16((safeMoves ? kSafeMovesBit : 0) | (restrict ? kRestrictBit : 0)));
    toolbox::StoreBE32(bytes + 8, UInt32(top));
    toolbox::StoreBE32(bytes + 12, UInt32(left));
    toolbox::StoreBE32(bytes + 16, UInt32(bottom));
    toolbox::StoreBE32(bytes + 20, UInt32(right));
    return record;
}
