/*
 * Turns a stage's position and travel into stored bytes and back. Load and Save share one layout,
 * so a change to one must be matched in the other.
 */
#include "shared/devices/StageRecord.h"

#include "foundation/Preferences.h"
#include "shared/devices/DeviceManagers.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/storage/MacMemory.h"

std::optional<StageRecord> StageRecord::Load(ResType type, SInt16 id)
{
    Handle record = GetPrefResource(type, id, kUserPrefLevel);
    if (!record)
        return std::nullopt;
    ManagerRecord keep(record);
    if (GetHandleSize(record) != kSize)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const UInt8*>(*record);
    // Field n starts at byte 4 * n: field(3), the maximum's y, is read from bytes 12 to 15.
    auto field = [bytes](int n) { return SInt32(toolbox::LoadBE32(bytes + 4 * n)); };
    return StageRecord { { field(0), field(1) }, { field(2), field(3) } };
}

void StageRecord::Save(ResType type, SInt16 id) const
{
    // Clearing the handle supplies the zeros of bytes 16 to 55, which the loop below never writes.
    Handle record = NewHandleClear(kSize);
    if (!record)
        return;
    auto* bytes = reinterpret_cast<UInt8*>(*record);
    const SInt32 fields[] = { position.x, position.y, maximum.x, maximum.y };
    for (int n = 0; n < 4; ++n)
        toolbox::StoreBE32(bytes + 4 * n, UInt32(fields[n]));
    StoreManagerRecord(type, id, record);
}
