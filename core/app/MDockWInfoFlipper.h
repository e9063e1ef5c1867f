#pragma once

#include "app/MEndianFlipper.h"

// The flipper of the palette window saver's record of a dock window: 16-bit values at bytes 0-9 and 12-15, then a
// 16-bit count at byte 48 of the 32-bit values that follow from byte 50. A record too short for its count is
// corrupt: its values are left alone and the flip fails with -50.
class MDockWInfoFlipper : public MEndianFlipper {
public:
    void FlipDataSelf(OSType dataDomain, OSType dataType, SInt16 id, void* dataPtr, ByteCount dataSize,
        Boolean currentlyNative) override;
};
