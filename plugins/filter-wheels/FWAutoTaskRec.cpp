/*
 * Builds, checks and patches the task settings record as raw bytes at fixed offsets, so its layout
 * does not depend on the machine's byte order or struct padding. Readers go through Read, which
 * copies the fields out.
 */
#include "FWAutoTaskRec.h"

#include "foundation/Failure.h"
#include "toolbox/base/BigEndian.h"

namespace {

// The version fills only bytes 4 and 5; bytes 6 and 7 stay zero, and the id starts at 8.
enum : size_t { kMagicAt = 0, kVersionAt = 4, kIDAt = 8, kKindAt = 12 };

const UInt8* Bytes(Handle record)
{
    return reinterpret_cast<const UInt8*>(*record);
}

} // namespace

Handle FWAutoTaskRec::NewRecord(FWDeviceType kind)
{
    Handle record = NewHandleClear(kSize);
    if (!record)
        Failure(memFullErr, 0);
    UInt8* bytes = reinterpret_cast<UInt8*>(*record);
    toolbox::StoreBE32(bytes + kMagicAt, kMagic);
    toolbox::StoreBE16(bytes + kVersionAt, kVersion);
    toolbox::StoreBE32(bytes + kKindAt, kind);
    return record;
}

bool FWAutoTaskRec::Read(Handle record, FWAutoTaskRec* out)
{
    if (!record || !*record || GetHandleSize(record) < kSize)
        return false;
    // Filled apart from the caller's record, so out is untouched when the check fails. Null out
    // merely tests the record.
    FWAutoTaskRec read;
    read.magic = toolbox::LoadBE32(Bytes(record) + kMagicAt);
    read.version = toolbox::LoadBE16(Bytes(record) + kVersionAt);
    read.deviceID = toolbox::LoadBE32(Bytes(record) + kIDAt);
    read.kind = toolbox::LoadBE32(Bytes(record) + kKindAt);
    if (read.magic != kMagic || read.version != kVersion)
        return false;
    if (out)
        *out = read;
    return true;
}

bool FWAutoTaskRec::IsOld(Handle record)
{
    if (!record || !*record)
        return false;
    // The length is tested first, so the magic is never read past the end. A record with the right
    // magic but another version is neither old nor readable.
    return GetHandleSize(record) < 4 || toolbox::LoadBE32(Bytes(record) + kMagicAt) != kMagic;
}

void FWAutoTaskRec::StoreDeviceID(Handle record, UInt32 id)
{
    if (record && *record && GetHandleSize(record) >= kSize)
        toolbox::StoreBE32(reinterpret_cast<UInt8*>(*record) + kIDAt, id);
}
