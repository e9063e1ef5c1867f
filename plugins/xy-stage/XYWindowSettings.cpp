/*
 * Packs the points window's settings into a fixed record and reads them back from the same
 * offsets. Once the size is right, the flags and the colour are taken as they stand, while the
 * number, order, count and style are each checked alone, so one bad field does not cost the
 * others.
 */
#include "XYWindowSettings.h"

#include "XYAutoPlaceRec.h"
#include "XYPointSorting.h"
#include "toolbox/base/BigEndian.h"

namespace {

enum : UInt8 { kLastStyle = 7 };

bool Flag(UInt16 flags, UInt16 bit)
{
    return (flags & bit) != 0;
}

UInt16 Bit(bool on, UInt16 bit)
{
    return on ? bit : 0;
}

} // namespace

bool XYWindowSettings::Decode(Handle record)
{
    if (!record || GetHandleSize(record) != kRecordSize)
        return false;
    const auto* bytes = reinterpret_cast<const UInt8*>(*record);
    const UInt16 flags = toolbox::LoadBE16(bytes);
    gridVisible = Flag(flags, kGridBit);
    random = Flag(flags, kRandomBit);
    inWorkingArea = Flag(flags, kWorkingAreaBit);
    showPath = Flag(flags, kRouteBit);
    followStage = Flag(flags, kFollowBit);
    // Read as signed, so a stored 0xFFFF is -1 and leaves the current number alone.
    if (const SInt16 next = toolbox::LoadSignedBE16(bytes + 2); next >= 1)
        nextPointNumber = next;
    if (const SInt32 order = toolbox::LoadSignedBE32(bytes + 4); order >= kSortNone && order <= kSortByRoute)
        sortOrder = order;
    if (const SInt16 stored = toolbox::LoadSignedBE16(bytes + 8); stored >= 0 && stored <= XYAutoPlaceRec::kMaxCount)
        count = stored;
    // The whole word is checked before it is narrowed: 0x0100 is refused, where its low byte alone
    // would pass as style 0.
    if (const UInt16 stored = toolbox::LoadBE16(bytes + 10); stored <= kLastStyle)
        style = UInt8(stored);
    colour = { toolbox::LoadBE16(bytes + 12), toolbox::LoadBE16(bytes + 14), toolbox::LoadBE16(bytes + 16) };
    return true;
}

Handle XYWindowSettings::Encode() const
{
    // The four bytes after the colour are never stored and stay zero from the clearing.
    Handle record = NewHandleClear(kRecordSize);
    if (!record)
        return nullptr;
    auto* bytes = reinterpret_cast<UInt8*>(*record);
    toolbox::StoreBE16(bytes, UInt16(Bit(gridVisible, kGridBit) | Bit(random, kRandomBit)
            | Bit(inWorkingArea, kWorkingAreaBit) | Bit(showPath, kRouteBit) | Bit(followStage, kFollowBit)));
    toolbox::StoreBE16(bytes + 2, UInt16(nextPointNumber));
    toolbox::StoreBE32(bytes + 4, UInt32(sortOrder));
    toolbox::StoreBE16(bytes + 8, UInt16(count));
    toolbox::StoreBE16(bytes + 10, style);
    toolbox::StoreBE16(bytes + 12, colour.red);
    toolbox::StoreBE16(bytes + 14, colour.green);
    toolbox::StoreBE16(bytes + 16, colour.blue);
    return record;
}
