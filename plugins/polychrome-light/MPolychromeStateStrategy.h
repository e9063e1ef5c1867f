#pragma once

// Saved states of one monochromator's wavelength, named after the device.

#include "plugin-host/MStateStrategy.h"
#include "shared/devices/CPolychromDevice.h"

class MPolychromeStateStrategy : public MStateStrategy {
public:
    // A null device is an assertion failure.
    explicit MPolychromeStateStrategy(CPolychromDevice* device);

    MState* MakeState() override;
    // Offered while the monochromator is present.
    bool IsStateValidInContext() const override;

protected:
    CPolychromDevice* itsDevice;
};
