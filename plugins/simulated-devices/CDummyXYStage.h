#pragma once

// The simulated XY stage: 0-100000 on both axes at 0.5 um a unit; moves at once, and by itself from idle time
// while a speed is set. Its calibration only shows its progress.

#include "shared/devices/CStageDevice.h"

class CDummyXYStage : public CStageDevice {
public:
    enum : SInt32 { kReach = 100000 };

    explicit CDummyXYStage(short number);

    void GetMaxStageCoordinates(XYStagePoint* point) override;
    double GetMicronsPerUnit() override;
    // Clamps the point to the stage's reach, in the caller's point too.
    void MoveStageTo(XYStagePoint* point, long mode) override;
    void GetStagePosition(XYStagePoint* point) override;
    // Units per second along x and y; the third is not used.
    void SetVelocity(long x, long y, long z) override;
    void Idle() override;
    void CalibrateStage() override;

private:
    XYStagePoint itsPosition = { 0, 0 };
    SInt32 itsSpeedX = 0;
    SInt32 itsSpeedY = 0;
    UInt32 itsLastStep = 0;
};
