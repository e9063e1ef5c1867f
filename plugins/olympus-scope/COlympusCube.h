#pragma once

// The fluorescence cube turret of an older Olympus stand: four cubes, moved through the stand's observation-method
// command (the caller always waits), so it has no serial link of its own. Without a stand it is at cube 1 and
// does not move.

#include "shared/devices/CFilterwheel.h"

class COlympusMicroscope;

class COlympusCube : public CFilterwheel {
public:
    COlympusCube();

    void SetFilterPosition(short position, long mode) override;
    short GetFilterPosition() override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    virtual void SetMicroscope(COlympusMicroscope* stand);
    // Lets go of the stand before it is deleted.
    void ForgetMicroscope();

private:
    COlympusMicroscope* itsStand = nullptr;
};
