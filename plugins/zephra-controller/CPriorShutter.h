#pragma once

// A shutter (A, B or C) of one Prior controller. Its state follows the controller's answer to the command that set
// it, and goes back when the command failed; the idle poll reads the state the controller has.

#include "shared/devices/CFilterwheel.h"

class CPriorShutter : public CFilterwheel {
public:
    enum : SInt32 { kShutterID = 5 };
    enum : UInt32 { kPollInterval = 121 };

    CPriorShutter(long shutter, long controller);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void InitialiseSerialComms() override;
    bool CheckComms() override;
    void Idle() override;
    bool GetDeviceBusy() override;
    void SetShutterState(ShutterState state, long mode) override;
    ShutterState GetShutterState() override;

    virtual ShutterState GetShutterStateFromDevice();

private:
    // Takes the state and tells the dependants when it changed.
    void TakeState(ShutterState state);
    CBetterString Command(const char* tail) const;

    ShutterState itsState = kShutterClosed;
    // What the shutter was before the command in flight, to go back to when it fails.
    ShutterState itsStateBefore = kShutterClosed;
    long itsController;
    char itsLetter;
    UInt32 itsLastIdleTime = 0;
};
