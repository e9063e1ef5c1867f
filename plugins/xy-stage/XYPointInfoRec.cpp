/*
 * Converts a point record to and from its fixed 58-byte form, field by field, at offsets that
 * Decode and Encode must keep in step.
 */
#include "XYPointInfoRec.h"

#include "toolbox/base/BigEndian.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

enum : int { kNameOffset = 26, kNameLimit = 31 };

double LoadDouble(const UInt8* at)
{
    return std::bit_cast<double>(toolbox::LoadBE64(at));
}

void StoreDouble(UInt8* at, double value)
{
    toolbox::StoreBE64(at, std::bit_cast<UInt64>(value));
}

} // namespace

XYPointInfoRec XYPointInfoRec::Decode(const UInt8* bytes)
{
    XYPointInfoRec point;
    point.x = LoadDouble(bytes);
    point.y = LoadDouble(bytes + 8);
    point.style = bytes[16];
    point.flags = bytes[17];
    point.pathOrder = toolbox::LoadSignedBE16(bytes + 18);
    point.colour = { toolbox::LoadBE16(bytes + 20), toolbox::LoadBE16(bytes + 22), toolbox::LoadBE16(bytes + 24) };
    // The length is cut before the copy: a stored length of 200 reads 31 characters, ending at
    // byte 57, the record's last, and still fits the Str31.
    point.name[0] = std::min<UInt8>(bytes[kNameOffset], kNameLimit);
    std::memcpy(point.name + 1, bytes + kNameOffset + 1, point.name[0]);
    return point;
}

void XYPointInfoRec::Encode(UInt8* bytes) const
{
    // Encode sets only the name's used characters, so this is what makes the bytes after a short
    // name zero.
    std::memset(bytes, 0, kStoredSize);
    StoreDouble(bytes, x);
    StoreDouble(bytes + 8, y);
    bytes[16] = style;
    bytes[17] = flags;
    toolbox::StoreBE16(bytes + 18, UInt16(pathOrder));
    toolbox::StoreBE16(bytes + 20, colour.red);
    toolbox::StoreBE16(bytes + 22, colour.green);
    toolbox::StoreBE16(bytes + 24, colour.blue);
    const UInt8 length = std::min<UInt8>(name[0], kNameLimit);
    bytes[kNameOffset] = length;
    std::memcpy(bytes + kNameOffset + 1, name + 1, length);
}
