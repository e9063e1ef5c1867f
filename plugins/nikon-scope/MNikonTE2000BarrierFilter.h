#pragma once

// The TE2000's barrier filter turret (eight places): moved with cBDM, read with rBAR, mounted when rBCR answers 1.

#include "MNikonTE2000Filterwheel.h"

class MNikonTE2000BarrierFilter : public MNikonTE2000Filterwheel {
public:
    MNikonTE2000BarrierFilter();

    CBetterString GetSetFilterPositionString() override { return "cBDM"; }
    CBetterString GetGetFilterPositionString() override { return "rBAR"; }
    CBetterString GetDeviceMountStatusString() override { return "rBCR"; }
    SInt32 GetGetFilterPositionCmdID() override { return 'rBAR'; }
};
