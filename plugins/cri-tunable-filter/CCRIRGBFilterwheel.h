#pragma once

// The CRI RGB colour filter as a wheel of four positions, each chosen by one character ("4", "6", "7", "1"); it
// answers nothing. A position outside 1..4 is refused (12720) and nothing is sent. Set up, it goes to position 1.

#include "shared/devices/CFilterwheel.h"

class CCRIRGBFilterwheel : public CFilterwheel {
public:
    enum : short { kPositions = 4 };

    CCRIRGBFilterwheel();

    void InitialiseSerialComms() override;
    void SetFilterPosition(short position, long mode) override;
    short GetFilterPosition() override;
    bool GetDeviceBusy() override;

private:
    SInt16 itsPosition = 0;
};
