#pragma once

#include "app/MEndianFlipper.h"

// The flipper of a record of fixed size with a run of 16-bit values; the rest of it is single bytes. Data of
// another size is a failed assertion.
class MFixedRecordFlipper : public MEndianFlipper {
public:
    MFixedRecordFlipper(ByteCount recordSize, ByteCount firstValue, ByteCount valueCount);

    void FlipDataSelf(OSType dataDomain, OSType dataType, SInt16 id, void* dataPtr, ByteCount dataSize,
        Boolean currentlyNative) override;

private:
    ByteCount recordSize;
    ByteCount firstValue;
    ByteCount valueCount;
};
