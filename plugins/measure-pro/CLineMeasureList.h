#pragma once

// The line table's rows: number, name, length, unit, layer, time stamp, bearing and time in seconds.

#include "CMeasureList.h"

class CLineMeasureList : public CMeasureList {
public:
    CLineMeasureList(CBenchMainDocument* document, short resourceID, CColDefList* definitions);

protected:
    void MeasureToVars(CMeasure* measure) override;
};
