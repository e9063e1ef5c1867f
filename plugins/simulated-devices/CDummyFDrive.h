#pragma once

// The simulated z drive: moves at once in memory, and by itself from idle time while a velocity is set.

#include "shared/devices/CFocusDrive.h"

class CDummyFDrive : public CFocusDrive {
public:
    CDummyFDrive();

    void GetFirmwareVersion(CBetterString& version) override;
    void MoveToZPos(long position, unsigned char async) override;
    void MoveByZPos(long distance, unsigned char async) override;
    void ResetZPos(unsigned char async) override;
    bool SupportsVelocity() override;
    // Units per second; 0 stops.
    void MoveWithVelocity(long velocity, unsigned char async) override;
    void UpdateZPosition(unsigned char async) override;
    // Steps the position by the velocity over the ticks since the last step, in whole units.
    void Idle() override;

private:
    SInt32 itsVelocity = 0;
    UInt32 itsLastStep = 0;
};
