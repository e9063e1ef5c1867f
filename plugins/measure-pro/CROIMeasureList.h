#pragma once

// The area table's rows: number, name, area, perimeter, size, raw and calibrated statistics, unit, layer, time
// stamp, creation number, centre of gravity, depth, intensities, the layer's largest value, time and deviation.
// Statistics read NaN for a measure that carries none.

#include "CMeasureList.h"

class CROIMeasureList : public CMeasureList {
public:
    CROIMeasureList(CBenchMainDocument* document, short resourceID, CColDefList* definitions);

protected:
    void MeasureToVars(CMeasure* measure) override;
};
