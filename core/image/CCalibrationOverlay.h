#pragma once

// Draws the calibration's current measurement over the image view. The calibration makes, shows, hides and
// owns it; showing it asks the view for its double buffer.

#include "image/COverlay.h"

class CCalibration;

class CCalibrationOverlay : public COverlay {
public:
    CCalibrationOverlay(CLayerPanorama* view, CCalibration* calibration);

    CCalibration* GetCalibration() const { return itsCalibration; }

private:
    CCalibration* itsCalibration;
};
