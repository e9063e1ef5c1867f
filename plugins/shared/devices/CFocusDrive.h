#pragma once

// The base of every motorised z drive. Device plug-ins derive their drives from it, make them when the z-drive
// manager invites them (9000), hand each to it (9002) and delete them when it says so (9001). The base keeps the
// position bookkeeping: soft limits, a safe position to park the objective at and the work position to come back
// to, the motion flag and the idle polling of the position. A derived driver moves the motor and reads its
// position, sets the id and the name, and keeps the position and the motion flag current. Positions and distances
// are in the drive's own steps. A flag passed to a move or an update: true posts the command and returns, false
// waits until it has run.

#include "shared/devices/CSerialDevice.h"

// What drives broadcast to their dependants: the position was read or changed (data: the 32-bit position), the
// upper or the lower limit was set (data: the limit) or deleted (data: null).
enum : long { kZPositionChanged = 'fdrB', kZUpperLimitChanged = 'fdrC', kZLowerLimitChanged = 'fdrD' };

class CFocusDrive : public CSerialDevice {
public:
    enum : short { kErrMotorStillMoving = 12503 };

    CFocusDrive();
    ~CFocusDrive() override;

    virtual CBetterString* GetName();
    virtual UInt32 GetID();
    // Hands the drive to the z-drive manager: its answer, or 0 when none is loaded.
    virtual short RegisterFocusDrive();
    // Refreshes the position, at most every 31 ticks and not while the queue is crowded; never fails.
    virtual void Idle();
    virtual long GetZPosition();
    virtual long GetAbsoluteZPosition();
    virtual bool IsMoving();
    virtual void MoveToZPos(long position, unsigned char async) = 0;
    virtual void MoveByZPos(long distance, unsigned char async) = 0;
    // Makes the current position the zero of the safe and work positions and of the limits in force.
    virtual void ResetZPos(unsigned char async);
    virtual bool SupportsVelocity();
    virtual void MoveWithVelocity(long velocity, unsigned char async);
    virtual long GetZUpperLimit();
    virtual long GetZLowerLimit();
    virtual void SetZUpperLimit(long limit);
    virtual void SetZLowerLimit(long limit);
    // The value stays; only the limit is no longer in force.
    virtual void DeleteZUpperLimit();
    virtual void DeleteZLowerLimit();
    virtual bool HasUpperLimit();
    virtual bool HasLowerLimit();
    virtual long GetZMax();
    virtual long GetZMin();
    virtual void SetSafePositionHere();
    virtual void SetSafePosition(long position);
    virtual long GetSafePosition();
    // Remembers where the drive is as the work position and parks it; nothing when it is parked already.
    virtual void MoveToSafePosition(unsigned char async);
    // Back to the work position, unless the drive has left the safe window since.
    virtual void MoveToWorkPosition(unsigned char async);
    // Within 4 steps of the safe position.
    virtual bool IsInSafePosition();
    virtual bool HasSafePosition();
    // Whether the drive is parked with a work position to return to.
    virtual bool HasWorkPosition();
    virtual void UpdateZPosition(unsigned char async) = 0;
    virtual bool SupportsServoModeControl();
    virtual void SetServoMode(bool on);
    virtual bool GetServoMode();
    virtual void UpdateMotionStatus();
    // Waits, letting the other threads run, until the motor has stopped; after 60 seconds raises 12503.
    virtual void WaitUntilMotorStopped();

protected:
    CBetterString itsName;
    SInt32 itsUpperLimit = 99999;
    SInt32 itsLowerLimit = -99999;
    SInt32 itsZPosition = 0;
    SInt32 itsSafePosition = 0;
    SInt32 itsWorkPosition = 0;
    Boolean itsMoving = false;
    Boolean itsHasSafePosition = false;
    Boolean itsAtSafePosition = false;
    Boolean itsHasUpperLimit = false;
    Boolean itsHasLowerLimit = false;
    UInt32 itsLastIdleTime = 0;
    UInt32 itsID = 0;

private:
    bool itsPollingFailed = false;
};
