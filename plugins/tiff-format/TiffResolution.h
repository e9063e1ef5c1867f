#pragma once

// A document's spatial calibration as the TIFF resolution tags hold it, both ways: pixels per centimetre for the
// metric units, per inch for the imperial ones, per unnamed unit for pixels and the document's own unit. Read
// back, centimetres give microns and inches inches, so a document in microns or inches gets its scale and unit
// again; other units come back as the same length in those.
//
// Files of the program's first writer held 1 / n per centimetre, n the whole part of 100 over the scale, read as
// n's reciprocal in metres: such a file (numerator 1, unit centimetre) still reads that way.

#include "toolbox/base/MacTypes.h"

struct TiffRational {
    UInt32 numerator = 1;
    UInt32 denominator = 1;
};

enum : UInt16 { kTiffUnitNone = 1, kTiffUnitInch = 2, kTiffUnitCentimetre = 3 };

struct TiffResolution {
    TiffRational x;
    TiffRational y;
    UInt16 unit = kTiffUnitNone;
};

// What the resolution tags say in the calibration's terms.
struct TiffCalibration {
    double unitsPerPixelX = 1;
    double unitsPerPixelY = 1;
    short unitCode = 1;
};

// The tags for a calibration of unit code (the units list, 1-based) in units per pixel; uncalibrated (or a scale
// that is not a positive number): 1 / 1 without a unit.
TiffResolution ResolutionOfCalibration(bool calibrated, double unitsPerPixelX, double unitsPerPixelY, short unitCode);

// The calibration the tags give; false when they give none (a zero term, an unknown unit, or 1 / 1 both ways
// without a unit, what writers put when an image has no calibration).
bool CalibrationOfResolution(const TiffResolution& resolution, TiffCalibration* calibration);

// The closest fraction of 32-bit terms to value (> 0), never with a denominator of 0.
TiffRational RationalOf(double value);
