#pragma once

// The TE2000's epi-fluorescence shutter: opened with cSHC1, closed with cSHC2, read with rSSR, mounted when rSCR
// answers 1. It shares the id 'NTe0' with the excitation filter, as the settings stored for it do.

#include "MNikonTE2000Shutter.h"

class MNikonTE2000EpiShutter : public MNikonTE2000Shutter {
public:
    MNikonTE2000EpiShutter();

    CBetterString GetSetShutterPositionString() override { return "cSHC"; }
    CBetterString GetGetShutterPositionString() override { return "rSSR"; }
    CBetterString GetDeviceMountStatusString() override { return "rSCR"; }
    SInt32 GetGetFilterPositionCmdID() override { return 'rSSR'; }
};
