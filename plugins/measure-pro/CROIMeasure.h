#pragma once

// A region of interest measured on a layer: the area record with its own copy of the region, the number it was
// made with, its centre of gravity and the calibration's scales then. Intensities read from an 8-bit layer are
// turned round, since such a layer's index runs from white to black.

#include "CMeasure.h"

#include "foundation/TCL_CClassInfo.h"
#include "image/MeasureRecords.h"

#include <limits>

class CROIStats;

enum : UInt32 { kCentreOfGravityValid = 1, kMadeFromRecord = 2, kNoIntensityStats = 4 };

class CROIMeasure : public CMeasure {
public:
    // An empty measure: no region, no creation number, scales 1.
    CROIMeasure();
    CROIMeasure(
        UInt32 number, SInt16 layer, SInt16 units, const AreaMeasureRecord* record, double xScale, double yScale);
    ~CROIMeasure() override;
    CROIMeasure(const CROIMeasure&) = delete;
    CROIMeasure& operator=(const CROIMeasure&) = delete;

    const AreaMeasureRecord& GetAreaRec() const { return record; }
    AreaMeasureRecord& GetAreaRec() { return record; }
    UInt32 GetCreationNumber() const { return creationNumber; }
    void SetCreationNumber(UInt32 number) { creationNumber = number; }
    Point GetCentreOfGravity() const { return centre; }
    double GetXScale() const { return xScale; }
    double GetYScale() const { return yScale; }
    UInt32 GetFlags() const { return flags; }
    void SetFlags(UInt32 value) { flags = value; }
    // The statistics into the record, and their mean and deviation with their fractions, which the record's fields
    // give as whole numbers.
    void TakeStatistics(CROIStats& stats);
    // The mean as measured: with its fraction while the measure has it, else the record's whole number (which is
    // all a stored measure keeps).
    double GetRawMean() const;

    double GetMaxIntensity(CBenchMainDocument* document) const;
    double GetMinIntensity(CBenchMainDocument* document) const;
    double GetMeanIntensity(CBenchMainDocument* document) const;
    double GetModeIntensity(CBenchMainDocument* document) const;
    // The raw value through the layer's density calibration, when it has one.
    double GetMaxCal(CBenchMainDocument* document) const;
    double GetMinCal(CBenchMainDocument* document) const;
    double GetMeanCal(CBenchMainDocument* document) const;
    double GetModeCal(CBenchMainDocument* document) const;
    // The deviation as measured, like the mean: with its fraction while the measure has it.
    double GetStandardDeviation(CBenchMainDocument* document) const;
    void CalcCOG();
    // The centre of gravity worked out already (as CalcCOG would).
    void SetCentreOfGravity(Point found);

    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;

private:
    double Intensity(double raw, CBenchMainDocument* document) const;
    double Calibrated(double raw, CBenchMainDocument* document) const;

    AreaMeasureRecord record {};
    double exactMean = std::numeric_limits<double>::quiet_NaN();
    double exactDeviation = std::numeric_limits<double>::quiet_NaN();
    UInt32 creationNumber = kNoMeasureNumber;
    Point centre {};
    double xScale = 1.0;
    double yScale = 1.0;
    UInt32 flags = 0;
};

TCL_DECLARE_CLASS_INFO(CROIMeasure)
