#pragma once

// A motorised filter turret of a Leica CTR stand on its unit (78, 79, 82 or 85), offered to the filter manager as
// a wheel. It reads its count of positions at set-up and polls its position. The turret on unit 79 numbers its
// three positions the other way round from the program.

#include "shared/devices/CFilterwheel.h"

class CLeicaCTRFilterwheel : public CFilterwheel {
public:
    enum : UInt32 { kPollInterval = 30 };
    enum : SInt32 { kMoveTimeout = 900 };

    CLeicaCTRFilterwheel(long unitBase, const CBetterString& name);

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void InitialiseSerialComms() override;
    bool CheckComms() override;
    void Idle() override;
    void SetFilterPosition(short position, long mode) override;
    short GetFilterPosition() override;
    bool GetDeviceBusy() override;

    // Dazzle protection of the turret on unit 78: 4 on, 2 off; waits for the stand.
    virtual void SetDazzleProtection(bool on);
    // Asks the position: mode 1 waits (priority 150), 0 posts (priority 100).
    virtual void UpdateFilterPos(long mode);
    virtual void UpdatePositionCount();

    long GetUnitBase() const { return itsUnitBase; }

protected:
    // The query of the count of positions.
    virtual long CountQuery() const;
    // The position of the stand's number for it, or the stand's for a position: the same both ways.
    short StandPosition(short position) const;
    // The stand's number of a position read: kept and told when it is new and not 0.
    void PositionRead(short standPosition);

    long itsUnitBase;
    long itsCurrentPosition = 0;
    UInt32 itsNextPoll = 0;
    long itsReversed;
};
