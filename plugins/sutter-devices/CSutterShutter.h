#pragma once

// Shutter A or B of a Lambda 10 controller: 0xAA/0xAC open and close A, 0xBA/0xBC B. A shutter controller may
// answer with the opposite byte of the pair. Its state changes once the controller has answered; setting the state
// it has sends nothing. Set up, it opens and closes once.

#include "shared/devices/CFilterwheel.h"

class CSutterShutter : public CFilterwheel {
public:
    enum : SInt32 { kTimeout = 30 };

    explicit CSutterShutter(short index);

    void InitialiseSerialComms() override;
    void SetShutterState(ShutterState state, long mode) override;
    ShutterState GetShutterState() override;

    void SetPrefixSetting(long setting) { itsPrefixSetting = setting; }
    long GetPrefixSetting() const { return itsPrefixSetting; }

private:
    // Sets the state, a failure swallowed; the state is then as the fallback says.
    void TrySetting(ShutterState state, ShutterState fallback);

    UInt8 itsShutter;
    ShutterState itsState = kShutterClosed;
    long itsPrefixSetting = 0;
};
