#pragma once

// Shutter A or B of a Lambda 10 controller: 0xAA/0xAC open and close A, 0xBA/0xBC B. A shutter controller may
// answer with the opposite byte of the pair. Its state changes once the controller has answered; setting the state
// it has sends nothing. Set up, it opens and closes once without waiting, and counts as closed.

#include "shared/devices/CFilterwheel.h"

class CSutterCommand;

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
    // The byte that opens or closes this shutter.
    UInt8 StateByte(ShutterState state) const;
    // A command for the byte, which may be answered by the other byte of the pair.
    CSutterCommand* Command(UInt8 byte) const;

    UInt8 itsShutter;
    ShutterState itsState = kShutterClosed;
    long itsPrefixSetting = 0;
};
