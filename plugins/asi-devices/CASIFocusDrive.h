#pragma once

// The focus drive of the ASI controller: its Z axis, in tenths of a micrometre as the controller counts them. Its
// position is unknown until the controller has told it, which it is asked at set-up; a move changes the position,
// and tells it, once the controller has taken the move, so a failed move leaves the position as it was.

#include "shared/devices/CFocusDrive.h"

class CASIFocusDrive : public CFocusDrive {
public:
    enum : SInt32 { kPositionID = 1, kMoveToID = 3, kMoveByID = 4, kMoveToTimeout = 500, kMoveByTimeout = 300 };
    enum : UInt32 { kPositionPoll = 60 };

    CASIFocusDrive();

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void InitialiseSerialComms() override;
    void Idle() override;
    void MoveToZPos(long position, unsigned char async) override;
    void MoveByZPos(long distance, unsigned char async) override;
    void ResetZPos(unsigned char async) override;
    long GetZPosition() override;
    long GetAbsoluteZPosition() override;
    void UpdateZPosition(unsigned char async) override;

    // Whether the controller has told the position yet.
    bool PositionKnown() const { return itsPositionKnown; }

private:
    // Stores and tells a position the controller took or reported, when it is new.
    void TakePosition(long position);

    Boolean itsPositionKnown = false;
    UInt32 itsLastUpdate = 0;
};
