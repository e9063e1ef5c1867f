#pragma once

// The TE2000's analyzer, switched in and out as a shutter: set with cALC, read with rALR, mounted when rACR answers 1.

#include "MNikonTE2000Shutter.h"

class MNikonTE2000Analyzer : public MNikonTE2000Shutter {
public:
    MNikonTE2000Analyzer();

    CBetterString GetSetShutterPositionString() override { return "cALC"; }
    CBetterString GetGetShutterPositionString() override { return "rALR"; }
    CBetterString GetDeviceMountStatusString() override { return "rACR"; }
    SInt32 GetGetFilterPositionCmdID() override { return 'rALR'; }
};
