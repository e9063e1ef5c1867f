#pragma once

#include "app/MEndianFlipper.h"

// The flipper of the user log-in list (resource 128 only): a 16-bit count, then as many entries of 58 bytes, each
// 48 single bytes, a 16-bit value and two 32-bit values. A list too short for its count is corrupt: it is left as it
// came and the flip fails with -50.
class MUserLoginPrefsFlipper : public MEndianFlipper {
public:
    void FlipDataSelf(OSType dataDomain, OSType dataType, SInt16 id, void* dataPtr, ByteCount dataSize,
        Boolean currentlyNative) override;
};
