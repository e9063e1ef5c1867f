#pragma once

// The TE2000's condenser turret (five places): moved with cCDM, read with rCAR, mounted when rCCR answers 1.

#include "MNikonTE2000Filterwheel.h"

class MNikonTE2000Condensor : public MNikonTE2000Filterwheel {
public:
    MNikonTE2000Condensor();

    CBetterString GetSetFilterPositionString() override { return "cCDM"; }
    CBetterString GetGetFilterPositionString() override { return "rCAR"; }
    CBetterString GetDeviceMountStatusString() override { return "rCCR"; }
    SInt32 GetGetFilterPositionCmdID() override { return 'rCAR'; }
};
