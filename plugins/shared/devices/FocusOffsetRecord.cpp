/*
 * Keeps one signed focus offset in a fixed-size preference record, written and read in the same
 * byte order, so that -2 is the bytes FF FF FF FE on any machine.
 */
#include "shared/devices/FocusOffsetRecord.h"

#include "foundation/Preferences.h"
#include "shared/devices/DeviceManagers.h"
#include "toolbox/base/BigEndian.h"

namespace {

enum : Size { kOffsetRecordSize = 44 };

} // namespace

std::optional<SInt32> StoredFocusOffset(OSType type, SInt16 id)
{
    Handle record = GetPrefResource(type, id, kUserPrefLevel);
    if (!record)
        return std::nullopt;
    ManagerRecord keep(record);
    if (GetHandleSize(record) != kOffsetRecordSize)
        return std::nullopt;
    return SInt32(toolbox::LoadBE32(reinterpret_cast<const UInt8*>(*record)));
}

void StoreFocusOffset(OSType type, SInt16 id, SInt32 offset)
{
    Handle record = NewHandleClear(kOffsetRecordSize);
    // Without memory nothing is written, and an earlier record stays as it was.
    if (!record)
        return;
    toolbox::StoreBE32(reinterpret_cast<UInt8*>(*record), UInt32(offset));
    StoreManagerRecord(type, id, record);
}
