#pragma once

// A lamp shutter of an older Olympus stand (slot 1 the transmitted-light side, slot 2 the reflected), moved with
// "SLD ON" (closed) and "SLD OFF" (open) and read with "SLD?". It is the base of the filter units' shutters, which
// use their own command.

#include "shared/devices/CFilterwheel.h"

class COlympusCommand;

class COlympusShutter : public CFilterwheel {
public:
    enum : SInt32 { kQueryID = 1, kOpenID = 2, kCloseID = 3 };

    explicit COlympusShutter(SInt32 slot);

    void InitialiseSerialComms() override;
    bool CheckComms() override;
    void Idle() override;
    bool GetDeviceBusy() override;
    void SetShutterState(ShutterState state, long mode) override;
    ShutterState GetShutterState() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    virtual void UpdateShutterState(long type);

protected:
    // The command of this completion when it is one of this device's, executed.
    static COlympusCommand* Executed(CCollaborator* provider, long reason);
    // Posts the command text with the id.
    void PostCommand(const CBetterString& text, long type, SInt32 id);
    // Takes the state told by the stand and broadcasts it.
    void TakeState(ShutterState state);

    CBetterString itsSide;
    SInt32 itsState = kShutterClosed;
    SInt32 itsSlot;
};
