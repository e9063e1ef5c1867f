#pragma once

// A simulated aperture: openings 0-100, set at once.

#include "shared/devices/CFilterwheel.h"

class CDummyAperture : public CFilterwheel {
public:
    explicit CDummyAperture(short number);

    void SetAperture(short opening, long mode) override;
    short GetAperture() override;
    bool GetDeviceBusy() override;

private:
    SInt16 itsOpening = 0;
};
