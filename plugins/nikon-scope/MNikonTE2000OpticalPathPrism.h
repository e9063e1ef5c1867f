#pragma once

// The TE2000's optical path prism, switched as a shutter: set with cPPS, read with rPPR, mounted when rPCR answers 1.

#include "MNikonTE2000Shutter.h"

class MNikonTE2000OpticalPathPrism : public MNikonTE2000Shutter {
public:
    MNikonTE2000OpticalPathPrism();

    CBetterString GetSetShutterPositionString() override { return "cPPS"; }
    CBetterString GetGetShutterPositionString() override { return "rPPR"; }
    CBetterString GetDeviceMountStatusString() override { return "rPCR"; }
    SInt32 GetGetFilterPositionCmdID() override { return 'rPPR'; }
};
