#pragma once

// A shutter of a BX or IX2 controller's unit 1, opened with its command word and "OUT", closed with "IN" and read
// with the word and '?'. It polls its state from its idle handler, so a shutter moved at the stand is reported.

#include "shared/devices/CFilterwheel.h"

class COlympusBXShutter : public CFilterwheel {
public:
    enum : SInt32 { kStateID = 1 };
    enum : UInt32 { kPollTicks = 121 };

    COlympusBXShutter(const CBetterString& prefix, SInt32 index, const CBetterString& name);

    void InitialiseSerialComms() override;
    void Idle() override;
    void SetShutterState(ShutterState state, long mode) override;
    ShutterState GetShutterState() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    void UpdateState(long type);

private:
    CBetterString itsPrefix;
    SInt32 itsState = kShutterOpen;
    UInt32 itsLastPoll = 0;
};
