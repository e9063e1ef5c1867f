#pragma once

// The focus drive of an older Olympus stand for the focus manager. The stand moves to absolute positions in
// millimetres (0 to 20, three decimals) and reads its position back; the drive's unit is 1/10000 of the stand's
// millimetre. The managers see the raw position less the offset, which ResetZPos moves to where the drive stands
// and which is kept across runs in the 44-byte record 'OLYf' gRB. A target beyond the travel is refused.

#include "shared/devices/CFocusDrive.h"

class COlympusFDrive : public CFocusDrive {
public:
    enum : SInt32 { kPositionID = 11, kMoveTimeout = 600 };
    enum : SInt32 { kMaxRaw = 200000, kUnitsPerMillimetre = 10000 };
    enum : OSType { kOffsetRecord = 'OLYf' };

    COlympusFDrive();
    // Keeps the offset for the next run.
    ~COlympusFDrive() override;

    void InitialiseSerialComms() override;
    void Idle() override;
    long GetZPosition() override;
    long GetAbsoluteZPosition() override;
    void MoveToZPos(long position, unsigned char async) override;
    void MoveByZPos(long distance, unsigned char async) override;
    void ResetZPos(unsigned char async) override;
    void UpdateZPosition(unsigned char async) override;
    void UpdateMotionStatus() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    SInt32 GetOffset() const { return itsOffset; }

private:
    void TellPosition();

    SInt32 itsOffset = 0;
    bool itsInitialised = false;
};
