#pragma once

// The fine-focus (piezo) drive on the Zephra 2 box's DAC 1: 10 micrometres a volt from its lower travel limit,
// within plus and minus 49.9 micrometres. Positions are in metres; one that did not reach the box is not kept.

#include "shared/devices/CMicrofocus.h"

class CZephra2Device;

class CZephraMicrofocus : public CMicrofocus {
public:
    static constexpr double kTravelLimit = 4.99e-05;

    explicit CZephraMicrofocus(CZephra2Device& device);

    void MFGoToPosition(double position, long mode) override;

private:
    CZephra2Device& itsDevice;
};
