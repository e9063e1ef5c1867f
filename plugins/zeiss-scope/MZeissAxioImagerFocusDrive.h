#pragma once

// The focus of an AxioImager, offered to the focus manager. The stand counts in hundredths of the drive's unit;
// positions given to and returned by the managers are from a user zero that is kept from one run to the next
// ('zAIf'), with the position the drive stood at when it went. The position is polled from the drive's idle time.

#include "shared/devices/CFocusDrive.h"

class MZeissAxioImagerFocusDrive : public CFocusDrive {
public:
    enum : SInt32 { kPositionID = 'AXzp', kPollInterval = 30, kMaxQueued = 15 };
    enum : OSType { kZeroRecord = 'zAIf' };
    enum : UInt8 { kFocusDevice = 15, kAxisByte = 7 };
    // What the position is set to once the stored zero is read, so that the next poll always reports.
    enum : SInt32 { kUnknownPosition = 9999999, kRestartPosition = 999999 };

    MZeissAxioImagerFocusDrive();
    // Keeps the user zero and where the drive stands in 'zAIf', once the stand has told its position.
    ~MZeissAxioImagerFocusDrive() override;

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
    void UpdateZPosition(unsigned char async) override;

    long GetUserZero() const { return itsUserZero; }

private:
    void RestoreZero();
    void StoreZero();
    void SendAxis(UInt8 subCommand, long hundredths, unsigned char async);
    void TellPosition();

    long itsUserZero = 0;
    // The stand has told a position since start-up, so the record may be written.
    bool itsPositionRead = false;
};
