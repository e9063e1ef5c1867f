#pragma once

// The focus drive of a classic Zeiss stand, offered to the focus manager. Positions are in tenths of a micrometre
// from a user zero that is kept from one run to the next ('ZEIf'); the drive counts motor steps. Older drives are
// brought to a target from below with a creeping correction; newer ones ("ZM" focus type) go in one move. On the
// stands of type 4 the stand itself ("HP") addresses the drive, elsewhere the focus unit ("FP").

#include "shared/devices/CFocusDrive.h"

class CZeissCommand;

class CZeissFDrive : public CFocusDrive {
public:
    enum : SInt32 { kPositionID = 7, kSlowMovePriority = 200 };
    enum : OSType { kZeroRecord = 'ZEIf' };
    enum : long { kApproachUnits = 40, kMoveAttempts = 30, kMotorStopTicks = 900 };

    CZeissFDrive();
    // Keeps the user zero and where the drive stands in 'ZEIf', once both have been read from the stand.
    ~CZeissFDrive() override;

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void InitialiseSerialComms() override;
    bool CheckComms() override;
    void Idle() override;
    long GetZPosition() override;
    long GetAbsoluteZPosition() override;
    void MoveToZPos(long position, unsigned char async) override;
    void MoveByZPos(long distance, unsigned char async) override;
    void ResetZPos(unsigned char async) override;
    bool SupportsVelocity() override;
    void MoveWithVelocity(long velocity, unsigned char async) override;
    bool IsInSafePosition() override;
    void UpdateZPosition(unsigned char async) override;
    void UpdateMotionStatus() override;
    void WaitUntilMotorStopped() override;
    virtual void UpdateMotorStatus();

    // Reads the drive's versions, step size and the stored zero; errors end it silently.
    void InitStage();
    void SetEnableLimits(bool on);
    void SetEnableParfocality(bool on);
    void SetPrecisionMove(bool on);

    // The slow-move speed code of a speed in motor steps per tenth of a second.
    static long SlowMoveSpeed(double d);

    const CBetterString& GetAddress() const { return itsAddress; }
    double GetScale() const { return itsScale; }
    long GetZeroOffset() const { return itsZeroOffset; }
    bool IsNewerFocusType() const { return itsNewerFocusType; }
    bool PollPending() const { return itsPositionQueryPending; }
    double GetFirmware() const { return itsFirmware; }

private:
    static long StandType();
    CBetterString Addressed(const char* body) const;
    void UpdateVersion();
    double ReadStepSize();
    double ReadAxioskopStepSize();
    void MoveOlderDrive(long target);
    void SendMoveToZPos(long steps, unsigned char async);
    void SendSlowMove(long direction, unsigned char async);
    void MoveWithZGVelocity(long steps, unsigned char async);
    void MoveWithNormalVelocity(long velocity, unsigned char async);
    void MoveWithSlowVelocity(long steps, unsigned char async);
    void RestoreZero();
    void StoreZero();

    CBetterString itsAddress = "FP";
    long itsZeroOffset = 0;
    double itsScale = 1.0;
    long itsMotorStatus = 0;
    long itsSlowMoveDirection = 0;
    double itsFirmware = 0.0;
    Boolean itsVelocityMove = false;
    Boolean itsPositionQueryPending = false;
    Boolean itsBroadcastPositions = true;
    CBetterString itsFocusType;
    long itsNewerFocusType = 0;
    // The stand has answered a position, and the zero has been settled against the stored record: only then is
    // there a zero worth keeping for the next run.
    Boolean itsPositionRead = false;
    Boolean itsZeroKnown = false;
};
