#pragma once

// The map of a ratio onto the output values 0 .. top of one range: 0 below the range, top above it, and the range
// on 1 .. top - 1, linearly in the ratio or in its logarithm, its low end in the middle of value 1 and its high end
// in the middle of value top - 1. The ratio layers' calibrations are made from the same map as their pixels, so
// that they read value 1 as the low end and top - 1 as the high end.

#include "image/CDoublePoint.h"

#include "toolbox/base/MacTypes.h"

// 0 linear; any other value logarithmic.
typedef SInt32 tMappingType;

class RatioMapping {
public:
    RatioMapping(tMappingType mapping, double lo, double hi, UInt32 top);
    // The working range of the 8-bit lookup table: the ends kept within what a quotient of two levels can be.
    static RatioMapping ForTable(tMappingType mapping, double minimum, double maximum);
    // The working range of deep grey images whose values run up to top.
    static RatioMapping ForDeepGrey(tMappingType mapping, double minimum, double maximum, UInt32 top);

    UInt32 Map(double r) const;
    // The same as Map for r = n / d, with ln n and ln d given: their difference stands for ln r unless the value
    // lies so close to a whole number that the two could round to different sides of it.
    UInt32 MapQuotient(double r, double logN, double logD) const;
    bool IsLogarithmic() const { return logarithmic; }
    double Low() const { return lo; }
    double High() const { return hi; }
    UInt32 Top() const { return top; }
    // The change of the ratio (or of its logarithm) from one value to the next.
    double Step() const { return scale > 0.0 ? 1.0 / scale : 0.0; }
    // The two samples through which a linear calibration reads the mapped pixels back: value 1 as the low end,
    // top - 1 as the high end. An image reversed as an 8-bit ratio layer (white at 0) holds value v at top - v.
    CDoublePointList LinearCalibrationSamples(bool reversed) const;

private:
    double lo;
    double hi;
    UInt32 top;
    bool logarithmic;
    double scale = 0.0;
    double offset = 0.0;
};
