#pragma once

// The E1000's Z drive for the focus manager. Positions are whole drive units; the stand counts two steps a unit,
// in six hexadecimal digits (moved with S0C, S0D and S0E, read with SR0). The managers see the position less the
// zero offset (initially 458752, the middle of the travel), which ResetZPos moves to where the drive stands and
// which is kept across runs in the 44-byte record 'NIKf'. A target beyond the travel is refused, nothing sent.

#include "shared/devices/CFocusDrive.h"

class CNikonFocusDrive : public CFocusDrive {
public:
    static constexpr SInt32 kPositionID = SInt32(('N' << 24) | ('I' << 16) | ('K' << 8) | 0x80);
    enum : SInt32 { kMoveID = 'NIK|', kDefaultZeroOffset = 458752, kMaxSteps = 0xFFFFFF };
    enum : OSType { kOffsetRecord = 'NIKf' };

    CNikonFocusDrive();
    // Keeps the zero offset for the next run.
    ~CNikonFocusDrive() override;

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
    // Posts a move of the drive to the absolute position, then stores and broadcasts it.
    void Move(const CBetterString& text, long absolute, unsigned char async, SInt32 id, SInt32 timeout);

    UInt32 itsNextPoll = 0;
    SInt32 itsZeroOffset = kDefaultZeroOffset;
};
