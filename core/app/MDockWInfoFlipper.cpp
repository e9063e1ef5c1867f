#include "app/MDockWInfoFlipper.h"

#include "foundation/Failure.h"
#include "toolbox/base/MacErrors.h"

namespace {

enum : ByteCount { kCountOffset = 48, kValuesOffset = 50, kValueSize = 4 };
const ByteCount kShortValues[] = { 0, 2, 4, 6, 8, 12, 14 };

} // namespace

void MDockWInfoFlipper::FlipDataSelf(OSType, OSType, SInt16, void* dataPtr, ByteCount dataSize, Boolean currentlyNative)
{
    if (dataSize < kValuesOffset)
        Failure(paramErr, 0);
    UInt16 count = SwapCountAt(dataPtr, kCountOffset, currentlyNative);
    if (count > (dataSize - kValuesOffset) / kValueSize) {
        // Put the count back as it came: nothing of a corrupt record is turned.
        Swap16At(dataPtr, kCountOffset);
        Failure(paramErr, 0);
    }
    for (ByteCount offset : kShortValues)
        Swap16At(dataPtr, offset);
    for (ByteCount value = 0; value < count; ++value)
        Swap32At(dataPtr, kValuesOffset + value * kValueSize);
}
