#pragma once

// A line measured with the straight or free-hand line tool: the tool's record with its own copy of the path, and
// the line's bearing in degrees clockwise from the top of the image.

#include "CMeasure.h"

#include "foundation/TCL_CClassInfo.h"
#include "image/MeasureRecords.h"

class CLineMeasure : public CMeasure {
public:
    // An empty line: no path, bearing NaN.
    CLineMeasure();
    CLineMeasure(UInt32 number, SInt16 layer, SInt16 units, const LineMeasureRecord* record);
    ~CLineMeasure() override;
    CLineMeasure(const CLineMeasure&) = delete;
    CLineMeasure& operator=(const CLineMeasure&) = delete;

    virtual float GetLength() const { return record.length; }
    virtual const LineMeasureRecord& GetLineRec() const { return record; }
    virtual double GetAngle() const { return angle; }

    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

    // 0 up, 90 right, 180 down, 270 left; a line of no length points right.
    static double BearingOf(Point from, Point to);

private:
    LineMeasureRecord record {};
    double angle;
};

TCL_DECLARE_CLASS_INFO(CLineMeasure)
