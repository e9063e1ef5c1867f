/*
 * Packs a point list into a new handle and unpacks one again, checking the handle's size against
 * its own count before the first point is appended.
 */
#include "XYPointListRecord.h"

#include "XYPointInfoRec.h"
#include "foundation/CArray.h"
#include "toolbox/base/BigEndian.h"

namespace {

enum : UInt16 { kVersion = 1 };

} // namespace

Handle XYPointListRecord::Encode(const CArray& points)
{
    const long count = points.GetNumItems();
    // The count is stored in 16 bits, so a list of more than 65,535 points also gives null.
    if (count > 0xFFFF)
        return nullptr;
    // Room for the extra entry at the end: two points take 8 + 58 * 3 = 182 bytes. Clearing also
    // supplies the zero words at offsets 2 and 4.
    Handle record = NewHandleClear(Size(kHeaderSize + XYPointInfoRec::kStoredSize * (count + 1)));
    if (!record)
        return nullptr;
    auto* bytes = reinterpret_cast<UInt8*>(*record);
    toolbox::StoreBE16(bytes, kVersion);
    toolbox::StoreBE16(bytes + 6, UInt16(count));
    for (long n = 1; n <= count; ++n) {
        XYPointInfoRec point;
        points.GetArrayItem(&point, n);
        point.Encode(bytes + kHeaderSize + XYPointInfoRec::kStoredSize * (n - 1));
    }
    return record;
}

bool XYPointListRecord::AppendTo(Handle record, CArray& points)
{
    if (!record || GetHandleSize(record) < Size(kHeaderSize))
        return false;
    const UInt16 count = toolbox::LoadBE16(reinterpret_cast<const UInt8*>(*record) + 6);
    // The extra entry is not required here: for two points 124 bytes are enough.
    if (GetHandleSize(record) < Size(kHeaderSize + XYPointInfoRec::kStoredSize * count))
        return false;
    for (UInt16 n = 0; n < count; ++n) {
        // Read afresh each time: appending may move memory, never the record.
        const auto* bytes = reinterpret_cast<const UInt8*>(*record);
        XYPointInfoRec point = XYPointInfoRec::Decode(bytes + kHeaderSize + XYPointInfoRec::kStoredSize * n);
        points.Add(&point);
    }
    return true;
}
