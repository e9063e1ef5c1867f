#pragma once

// A motorised turret or filter wheel of a classic Zeiss stand (component c of the "HPCr" family), polled while
// the stand is online. A wheel of two positions is offered as a shutter: position 1 closed, 2 open.

#include "shared/devices/CFilterwheel.h"

class CZeissFilterwheel : public CFilterwheel {
public:
    enum : SInt32 { kPositionID = 10, kReadID = 19 };
    enum : UInt32 { kPollTicks = 120, kStaggerTicks = 5, kMoveWaitTicks = 1800, kSettleTicks = 15 };

    CZeissFilterwheel(long component, int index);

    void InitialiseSerialComms() override;
    bool CheckComms() override;
    void Idle() override;
    void SetFilterPosition(short position, long type) override;
    short GetFilterPosition() override;
    bool GetDeviceBusy() override;
    void SetShutterState(ShutterState state, long type) override;
    ShutterState GetShutterState() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    virtual void WaitUntilFilterAt(int position);
    virtual long GetDeviceActualPosn();
    virtual void UpdateFilterPos();

    void SetDeviceType(FWDeviceType type) { itsDeviceType = type; }
    bool PollPending() const { return itsPollPending; }

private:
    long itsComponent;
    long itsPosition = 0;
    UInt32 itsNextPoll;
    Boolean itsPollPending = false;
    Boolean itsMoving = false;
};
