#pragma once

// The TE2000's filter block turret (six places): moved with cHDM, the digit 1 and the place, read with rHAR, mounted
// when rHCR answers 1.

#include "MNikonTE2000Filterwheel.h"

class MNikonTE2000FilterBlock : public MNikonTE2000Filterwheel {
public:
    MNikonTE2000FilterBlock();

    CBetterString GetSetFilterPositionString() override { return "cHDM1"; }
    CBetterString GetGetFilterPositionString() override { return "rHAR"; }
    CBetterString GetDeviceMountStatusString() override { return "rHCR"; }
    SInt32 GetGetFilterPositionCmdID() override { return 'rHAR'; }
};
