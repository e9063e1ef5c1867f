#pragma once

// The TE2000's Z drive for the focus manager. Positions are drive units; the stand counts two steps a unit, from 0
// to 200000 (moved with cSMV, cSUC and cSDC, read with rSPR). The managers see the position less the zero offset
// (initially 0), which ResetZPos moves to where the drive stands and which is kept across runs in the 44-byte
// record 'NT2f'. A target beyond the travel is refused, nothing sent; a move is stored and broadcast only once the
// stand took it, and one it refused fails with the module's error for the stand's number.

#include "shared/devices/CFocusDrive.h"

class MNikonTE2000FocusDrive : public CFocusDrive {
public:
    enum : SInt32 { kPositionID = 'rSPR', kMoveID = 'rDSS', kStepID = 'cSxC', kMaxSteps = 200000 };
    enum : OSType { kOffsetRecord = 'NT2f' };

    MNikonTE2000FocusDrive();
    // Keeps the zero offset for the next run.
    ~MNikonTE2000FocusDrive() override;

    void InitialiseSerialComms() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void Idle() override;
    long GetZPosition() override;
    long GetAbsoluteZPosition() override;
    void MoveToZPos(long position, unsigned char async) override;
    void MoveByZPos(long distance, unsigned char async) override;
    void ResetZPos(unsigned char async) override;
    void SetZUpperLimit(long limit) override;
    void SetZLowerLimit(long limit) override;
    void UpdateZPosition(unsigned char async) override;

    SInt32 GetZeroOffset() const { return itsZeroOffset; }

private:
    void TakePosition(SInt32 absolute);

    UInt32 itsNextPoll = 0;
    SInt32 itsZeroOffset = 0;
};
