/*
 * Converts the move task's settings between a struct and a fixed-size big-endian record in a
 * handle. Read checks only the size, so callers need IsUsable to judge signature and version.
 */
#include "XYMoveTaskRec.h"

#include "foundation/Failure.h"
#include "toolbox/base/BigEndian.h"

#include <algorithm>
#include <cstring>

namespace {

// The name's length byte follows 10 bytes of fields and 16 zero bytes; 26 + 1 + 31 makes the full
// 58.
enum : int { kNameOffset = 26, kNameLimit = 31 };

} // namespace

Handle XYMoveTaskRec::NewRecord()
{
    Handle record = NewHandleClear(kSize);
    if (!record)
        Failure(memFullErr, 0);
    XYMoveTaskRec().Write(record);
    return record;
}

bool XYMoveTaskRec::Read(Handle record, XYMoveTaskRec* out)
{
    if (!record || GetHandleSize(record) < Size(kSize))
        return false;
    const auto* bytes = reinterpret_cast<const UInt8*>(*record);
    out->signature = toolbox::LoadBE32(bytes);
    out->version = toolbox::LoadBE16(bytes + 4);
    out->mode = toolbox::LoadSignedBE16(bytes + 6);
    out->listItem = toolbox::LoadSignedBE16(bytes + 8);
    // Capping the length before the copy keeps it inside both the record and the Str31.
    out->name[0] = std::min<UInt8>(bytes[kNameOffset], kNameLimit);
    std::memcpy(out->name + 1, bytes + kNameOffset + 1, out->name[0]);
    return true;
}

void XYMoveTaskRec::Write(Handle record) const
{
    auto* bytes = reinterpret_cast<UInt8*>(*record);
    // Clearing first leaves the gap and the unused end of the name as zeros.
    std::memset(bytes, 0, kSize);
    toolbox::StoreBE32(bytes, signature);
    toolbox::StoreBE16(bytes + 4, version);
    toolbox::StoreBE16(bytes + 6, UInt16(mode));
    toolbox::StoreBE16(bytes + 8, UInt16(listItem));
    const UInt8 length = std::min<UInt8>(name[0], kNameLimit);
    bytes[kNameOffset] = length;
    std::memcpy(bytes + kNameOffset + 1, name + 1, length);
}
