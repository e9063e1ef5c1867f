#pragma once

// A shutter of a classic Zeiss stand (component c of the "HPCm" family): 1 on the line is closed, 2 open. Its
// state is what the stand last reported; a waiting change returns once the stand reports it, and fails with
// 12503, the state as it was, when the stand does not. The Axiovert and CAN shutters speak other command words.

#include "shared/devices/CFilterwheel.h"

class CZeissShutter : public CFilterwheel {
public:
    enum : SInt32 { kStateID = 1 };
    enum : UInt32 { kPollTicks = 150, kConfirmTicks = 300, kPollSoonTicks = 120 };

    CZeissShutter(long component, int index);

    void InitialiseSerialComms() override;
    bool CheckComms() override;
    void Idle() override;
    bool GetDeviceBusy() override;
    void SetShutterState(ShutterState state, long type) override;
    ShutterState GetShutterState() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    virtual void UpdateShutterState(long type);

protected:
    // The command of a requested state, as written to the line.
    virtual CBetterString SetCommand(ShutterState state);

    long itsComponent;
    // The query and set words, and the time the state query may take.
    const char* itsQueryWord = "HPCm";
    const char* itsSetWord = "HPCM";
    SInt32 itsQueryTimeout;
    ShutterState itsState = kShutterClosed;
    UInt32 itsLastPoll = 0;
};
