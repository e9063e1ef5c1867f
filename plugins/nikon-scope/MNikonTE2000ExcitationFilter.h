#pragma once

// The TE2000's excitation filter turret (eight places): moved with cFDM, read with rFAR, mounted when rFCR answers
// 1. It shares the id 'NTe0' with the epi shutter, as the settings stored for it do.

#include "MNikonTE2000Filterwheel.h"

class MNikonTE2000ExcitationFilter : public MNikonTE2000Filterwheel {
public:
    MNikonTE2000ExcitationFilter();

    CBetterString GetSetFilterPositionString() override { return "cFDM"; }
    CBetterString GetGetFilterPositionString() override { return "rFAR"; }
    CBetterString GetDeviceMountStatusString() override { return "rFCR"; }
    SInt32 GetGetFilterPositionCmdID() override { return 'rFAR'; }
};
