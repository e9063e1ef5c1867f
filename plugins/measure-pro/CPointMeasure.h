#pragma once

// A click of the point counter: the tool's record and the calibrated position of the point. Points of the same
// count on different layers form one track.

#include "CMeasure.h"

#include "foundation/TCL_CClassInfo.h"
#include "image/MeasureRecords.h"

class CCalibration;

class CPointMeasure : public CMeasure {
public:
    CPointMeasure() = default;
    // Without a calibration the position is not worked out: such a measure serves for its record only.
    CPointMeasure(UInt32 number, SInt16 layer, SInt16 units, const PointMeasureRecord* record,
        const CCalibration* calibration);

    virtual const PointMeasureRecord& GetPointRec() const { return record; }
    virtual double GetHLoc() const { return x; }
    virtual double GetVLoc() const { return y; }

    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

private:
    PointMeasureRecord record {};
    double x = 0;
    double y = 0;
};

TCL_DECLARE_CLASS_INFO(CPointMeasure)
