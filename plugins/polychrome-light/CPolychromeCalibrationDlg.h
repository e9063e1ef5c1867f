#pragma once

// The calibration dialog of a monochromator: the user types the wavelength actually seen for the device's present
// one, which makes a calibration point; the reset button removes both points.

#include "controls/CQuorvexDLOGDirector.h"
#include "shared/devices/CPolychromDevice.h"

class CPolychromeCalibrationDlg : public CQuorvexDLOGDirector {
public:
    enum : long { kOK = 100, kReset = 10400 };
    enum : short { kWavelengthItem = 3 };

    explicit CPolychromeCalibrationDlg(CPolychromDevice* device);

    void DoCommand(long command) override;

private:
    CPolychromDevice* itsDevice;
};
