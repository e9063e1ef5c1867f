#include "app/MFixedRecordFlipper.h"

#include "foundation/FailureReporting.h"

MFixedRecordFlipper::MFixedRecordFlipper(ByteCount recordSize, ByteCount firstValue, ByteCount valueCount)
    : recordSize(recordSize)
    , firstValue(firstValue)
    , valueCount(valueCount)
{
}

void MFixedRecordFlipper::FlipDataSelf(OSType, OSType, SInt16, void* dataPtr, ByteCount dataSize, Boolean)
{
    QX_ASSERT(dataSize == recordSize);
    for (ByteCount value = 0; value < valueCount; ++value)
        Swap16At(dataPtr, firstValue + 2 * value);
}
