#pragma once

// The focus drive of an older Leica stand ('LEIC'), in the stand's own focus units. It keeps the user's zero as a
// reference position in the stand's units ('LICf'), so that the zero survives restarts, and moves at a constant
// speed when the module's preference allows it. Stands that did not answer the type query speak the older focus
// commands (50001, 50002, 50008) and report no motion.

#include "shared/devices/CFocusDrive.h"

class CLeicaFDrive : public CFocusDrive {
public:
    enum : SInt32 { kPositionID = 60010, kMotionID = 60011 };

    CLeicaFDrive();
    // Keeps the reference position.
    ~CLeicaFDrive() override;

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    void InitialiseSerialComms() override;
    void GetFirmwareVersion(CBetterString& version) override;
    long GetZPosition() override;
    long GetAbsoluteZPosition() override;
    void MoveToZPos(long position, unsigned char async) override;
    void MoveByZPos(long distance, unsigned char async) override;
    void ResetZPos(unsigned char async) override;
    bool SupportsVelocity() override;
    void MoveWithVelocity(long velocity, unsigned char async) override;
    void UpdateZPosition(unsigned char async) override;
    void UpdateMotionStatus() override;

    virtual void SetSmoothMove(bool on);

    // The speed value a velocity is sent as: 0-255 with the velocity's sign.
    static long SpeedValue(long velocity);
    // The wait after a move's reply on the older stands, by the distance to go.
    static SInt32 SettleTicks(long distance);

    long GetReferencePosition() const { return itsReference; }

private:
    bool OlderStand() const;
    void Move(long command, long parameter, long distance, SInt32 timeout, unsigned char async);

    long itsReference = 0;
    Boolean itsSmoothMoves = true;
};
