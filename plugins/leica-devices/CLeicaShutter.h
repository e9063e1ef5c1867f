#pragma once

// A shutter of an older Leica stand, on the unit of filter wheel 1 or 2 ("1" opens it, "0" closes it). Its state is
// what the stand last confirmed: a waiting change returns once the stand reports the new state, and fails with
// 12503, the confirmed state kept, when the stand does not confirm it within ten seconds or refuses the change.

#include "CLeicaFilterDevice.h"

class CLeicaShutter : public CLeicaFilterDevice {
public:
    enum : SInt32 { kStateID = 13 };
    enum : UInt32 { kSettleTicks = 10, kConfirmTicks = 600 };

    explicit CLeicaShutter(int index);

    void InitialiseSerialComms() override;
    bool CheckComms() override;
    void SetShutterState(ShutterState state, long type) override;
    ShutterState GetShutterState() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    virtual void UpdateShutterState(long type);

protected:
    void PollState(long type) override { UpdateShutterState(type); }

private:
    void WaitForState(ShutterState wanted);

    ShutterState itsState = kShutterClosed;
};
