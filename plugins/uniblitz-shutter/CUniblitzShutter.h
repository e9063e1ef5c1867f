#pragma once

// One shutter (1..3) of the shutter controller: one byte opens it and one closes it, and the controller answers
// nothing, so a command is done once its byte is written. The bytes are those of the three-channel controllers
// ('@'/'A', 'B'/'C', 'D'/'E'); on a single-channel controller 'B' and 'C' trigger and reset the one shutter, so
// only shutter 1 fits it. Every shutter is closed when its line is set up.

#include "shared/devices/CFilterwheel.h"

class CUniblitzShutter : public CFilterwheel {
public:
    enum : SInt32 { kTimeout = 30 };

    CUniblitzShutter(UInt8 openByte, UInt8 closeByte, long shutter);

    void InitialiseSerialComms() override;
    void SetShutterState(ShutterState state, long mode) override;
    ShutterState GetShutterState() override;

private:
    UInt8 itsOpenByte;
    UInt8 itsCloseByte;
    ShutterState itsState = kShutterClosed;
};
