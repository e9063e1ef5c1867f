#pragma once

// The point table's rows: number, name, track, calibrated position, unit, layer, time stamp, and the speed and
// bearing from the track's previous point (the point of the same track on the nearest layer before this one).

#include "CMeasureList.h"

class CPointMeasure;

class CPointMeasureList : public CMeasureList {
public:
    CPointMeasureList(CBenchMainDocument* document, short resourceID, CColDefList* definitions);

    // The previous point of the point's track, or null.
    CPointMeasure* FindPreviousPoint(const CPointMeasure* point) const;
    // Calibration units per second since the previous point; NaN without one.
    double CalculateSpeed(const CPointMeasure* current, const CPointMeasure* previous) const;
    // Bearing from the previous point in degrees, 0 up and 90 right; NaN without one.
    double CalculateAngle(const CPointMeasure* current, const CPointMeasure* previous) const;

protected:
    void MeasureToVars(CMeasure* measure) override;
};
