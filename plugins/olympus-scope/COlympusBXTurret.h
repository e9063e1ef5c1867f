#pragma once

// A filter turret of a BX or IX2 controller's unit 1 (the cube turret, a filter wheel, the condenser), moved with
// its command word and a position and read with the word and '?'. It polls its position from its idle handler,
// so a turret turned by hand at the stand is reported too.

#include "shared/devices/CFilterwheel.h"

class COlympusBXTurret : public CFilterwheel {
public:
    enum : SInt32 { kPositionID = 10 };
    enum : UInt32 { kPollTicks = 121 };

    COlympusBXTurret(const CBetterString& prefix, short positions, SInt32 index, const CBetterString& name);

    void InitialiseSerialComms() override;
    void Idle() override;
    void SetFilterPosition(short position, long mode) override;
    short GetFilterPosition() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    void UpdatePosition(long type);

private:
    CBetterString itsPrefix;
    SInt16 itsPosition = 1;
    UInt32 itsLastPoll = 0;
};
