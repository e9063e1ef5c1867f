/*
 * Converts between a document's units per pixel and TIFF's pixels per unit, held as fractions of
 * 32-bit terms. Writing looks the unit up in kUnits, divides by the scale and lets RationalOf find
 * the fraction; reading takes the reciprocal. A numerator of 1 in centimetres is reserved for an
 * older form read as metres, so the writing side steers round it.
 */
#include "TiffResolution.h"

#include <cmath>
#include <cstdint>
#include <iterator>

namespace {

// These codes are 1-based positions in kUnits and must stay in step with its order.
constexpr short kMicrons = 1;
constexpr short kMetres = 6;
constexpr short kInches = 8;
constexpr short kOtherUnit = 15;
constexpr double kMostTerm = 4294967295.0;

struct UnitInTiff {
    UInt16 unit;
    double perTiffUnit; // how many of the calibration's unit make one TIFF unit
};

// By unit code 1 to 15: microns, pixels, nm, mm, cm, m, km, inches, feet, yards, miles, angstroms, mils, points,
// the document's own.
constexpr UnitInTiff kUnits[] = {
    { kTiffUnitCentimetre, 1e4 },
    { kTiffUnitNone, 1 },
    { kTiffUnitCentimetre, 1e7 },
    { kTiffUnitCentimetre, 10 },
    { kTiffUnitCentimetre, 1 },
    { kTiffUnitCentimetre, 0.01 },
    { kTiffUnitCentimetre, 1e-5 },
    { kTiffUnitInch, 1 },
    { kTiffUnitInch, 1.0 / 12 },
    { kTiffUnitInch, 1.0 / 36 },
    { kTiffUnitInch, 1.0 / 63360 },
    { kTiffUnitCentimetre, 1e8 },
    { kTiffUnitInch, 1000 },
    { kTiffUnitInch, 72 },
    { kTiffUnitNone, 1 },
};

bool Usable(double scale)
{
    return std::isfinite(scale) && scale > 0;
}

// Never 1 / n in centimetres: that is the first writer's form.
TiffRational NotFirstForm(TiffRational r)
{
    // 1/4 becomes 2/8, the same value. The limit on the denominator keeps its doubling within 32
    // bits.
    if (r.numerator == 1 && r.denominator <= 0x7FFFFFFFu) {
        r.numerator = 2;
        r.denominator *= 2;
    }
    return r;
}

double ValueOf(const TiffRational& r)
{
    return double(r.numerator) / double(r.denominator);
}

} // namespace

TiffRational RationalOf(double value)
{
    // Written as a negation so that NaN also ends here.
    if (!(value > 0))
        return { 0, 1 };
    if (value >= kMostTerm)
        return { UInt32(kMostTerm), 1 };
    if (value <= 1 / kMostTerm)
        return { 1, UInt32(kMostTerm) };
    // Continued fraction convergents while both terms fit in 32 bits.
    double h0 = 0, h1 = 1, k0 = 1, k1 = 0;
    double rest = value;
    TiffRational best = { UInt32(std::lround(value) > 0 ? std::lround(value) : 1), 1 };
    for (int step = 0; step < 64; ++step) {
        const double a = std::floor(rest);
        const double h = a * h1 + h0;
        const double k = a * k1 + k0;
        // The convergent before this one still fits and stays the answer.
        if (h > kMostTerm || k > kMostTerm)
            break;
        best = { UInt32(h), UInt32(k) };
        if (h / k == value)
            break;
        h0 = h1;
        h1 = h;
        k0 = k1;
        k1 = k;
        const double fraction = rest - a;
        // Nothing is left to expand, and the reciprocal below would divide by zero.
        if (fraction <= 0)
            break;
        rest = 1 / fraction;
    }
    return best;
}

TiffResolution ResolutionOfCalibration(bool calibrated, double unitsPerPixelX, double unitsPerPixelY, short unitCode)
{
    TiffResolution resolution;
    if (!calibrated || !Usable(unitsPerPixelX) || !Usable(unitsPerPixelY) || unitCode < 1
        || unitCode > short(std::size(kUnits)))
        return resolution;
    // Code 1 at 0.5 microns per pixel gives 1e4 / 0.5 = 20000 pixels per centimetre, held as
    // 20000/1.
    const UnitInTiff& unit = kUnits[unitCode - 1];
    resolution.unit = unit.unit;
    resolution.x = RationalOf(unit.perTiffUnit / unitsPerPixelX);
    resolution.y = RationalOf(unit.perTiffUnit / unitsPerPixelY);
    if (unit.unit == kTiffUnitCentimetre) {
        resolution.x = NotFirstForm(resolution.x);
        resolution.y = NotFirstForm(resolution.y);
    }
    return resolution;
}

bool CalibrationOfResolution(const TiffResolution& r, TiffCalibration* calibration)
{
    // A zero in any term would make a scale of zero or a division by zero.
    if (r.x.numerator == 0 || r.x.denominator == 0 || r.y.numerator == 0 || r.y.denominator == 0)
        return false;
    switch (r.unit) {
    case kTiffUnitCentimetre:
        // Both axes must have the older form: 1/50 is then 0.02 metres per pixel. Otherwise
        // 20000/1 gives 1e4 / 20000 = 0.5 microns.
        if (r.x.numerator == 1 && r.y.numerator == 1) {
            *calibration = { ValueOf(r.x), ValueOf(r.y), kMetres };
            return true;
        }
        *calibration = { 1e4 / ValueOf(r.x), 1e4 / ValueOf(r.y), kMicrons };
        return true;
    case kTiffUnitInch:
        *calibration = { 1 / ValueOf(r.x), 1 / ValueOf(r.y), kInches };
        return true;
    case kTiffUnitNone:
        // Compared by value, so 2/2 counts as no calibration just as 1/1 does.
        if (ValueOf(r.x) == 1 && ValueOf(r.y) == 1)
            return false;
        *calibration = { 1 / ValueOf(r.x), 1 / ValueOf(r.y), kOtherUnit };
        return true;
    default:
        return false;
    }
}
