#pragma once

// The focus drive of a BX or IX2 controller (unit 2) for the focus manager. The unit counts tenths of the
// system's focus unit and moves by distances ("2MOV N,40" up, "2MOV F,40" down), each move between its log-in and
// log-out. The managers see the raw position less the offset, which ResetZPos moves to where the drive stands and
// which is kept across runs in the record 'OBXf' gRB, written when the drive goes.

#include "shared/devices/CFocusDrive.h"

class COlympusBXFDrive : public CFocusDrive {
public:
    enum : SInt32 { kPositionID = 11, kStepsPerUnit = 10 };
    enum : OSType { kOffsetRecord = 'OBXf' };

    COlympusBXFDrive();
    // Keeps the offset for the next run.
    ~COlympusBXFDrive() override;

    void InitialiseSerialComms() override;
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
    void MoveBySteps(long steps, unsigned char async);
    void TellPosition();

    SInt32 itsOffset = 0;
};
