/*
 * Sets up an overlay tied to a calibration and double-buffered.
 */
#include "image/CCalibrationOverlay.h"

CCalibrationOverlay::CCalibrationOverlay(CLayerPanorama* view, CCalibration* calibration)
    : COverlay(view)
    , itsCalibration(calibration)
{
    needsDoubleBuffer = true;
}
