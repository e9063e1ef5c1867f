#pragma once

// A simulated filter wheel: wheel n has 2n + 2 positions and moves at once.

#include "shared/devices/CFilterwheel.h"

class CDummyFilterwheel : public CFilterwheel {
public:
    explicit CDummyFilterwheel(short number);

    void SetFilterPosition(short position, long mode) override;
    short GetFilterPosition() override;
    bool GetDeviceBusy() override;

private:
    SInt16 itsPosition = 0;
};
