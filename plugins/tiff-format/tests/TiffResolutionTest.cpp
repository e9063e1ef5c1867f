// The calibration as resolution tags and back: every unit keeps its length, microns and inches their unit, and
// the first writer's files still read as they did.

#include "TiffResolution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Length of a unit code in metres, by code 1 to 15 (2 and 15 have none: 1).
double Metres(short code)
{
    // Indexed by code - 1, so a code outside 1 to 15 would read past the table. Code 8, the inch,
    // takes entry 7, 0.0254.
    const double metres[]
        = { 1e-6, 1, 1e-9, 1e-3, 1e-2, 1, 1e3, 0.0254, 0.3048, 0.9144, 1609.344, 1e-10, 2.54e-5, 0.0254 / 72, 1 };
    return metres[code - 1];
}

// Compares lengths in metres, not unit codes, because a unit may come back as another one: 250 of
// code 3 must return as 2.5e-7 m in whatever unit the reader picks.
TEST(TiffResolution, EveryUnitKeepsItsLength)
{
    for (short code = 1; code <= 15; ++code) {
        for (double scale : { 0.0645, 0.5, 3.0, 250.0 }) {
            SCOPED_TRACE(testing::Message() << "unit " << code << " scale " << scale);
            TiffResolution written = ResolutionOfCalibration(true, scale, scale * 2, code);
            EXPECT_NE(written.x.denominator, 0u);
            // One over n in centimetres is the form the reader takes for a first writer's file and
            // reads as metres, so no calibration may be written that way.
            EXPECT_FALSE(written.unit == kTiffUnitCentimetre && written.x.numerator == 1);
            TiffCalibration read;
            ASSERT_TRUE(CalibrationOfResolution(written, &read));
            // The tolerance scales with the expected length, which runs from below 1e-11 m to
            // about 4e5 m.
            EXPECT_NEAR(read.unitsPerPixelX * Metres(read.unitCode), scale * Metres(code), scale * Metres(code) * 1e-9);
            EXPECT_NEAR(read.unitsPerPixelY / read.unitsPerPixelX, 2, 1e-9);
        }
    }
}

// Here the code itself must survive, and the size to within rounding: 0.3225 microns passes
// through about 31007.75 pixels a centimetre and back.
TEST(TiffResolution, MicronsAndInchesComeBackAsThemselves)
{
    for (short code : { short(1), short(8) }) {
        TiffCalibration read;
        ASSERT_TRUE(CalibrationOfResolution(ResolutionOfCalibration(true, 0.3225, 0.3225, code), &read));
        EXPECT_EQ(read.unitCode, code);
        EXPECT_DOUBLE_EQ(read.unitsPerPixelX, 0.3225);
    }
}

TEST(TiffResolution, TagsWithoutACalibration)
{
    TiffResolution none = ResolutionOfCalibration(false, 0.5, 0.5, 1);
    EXPECT_EQ(none.unit, kTiffUnitNone);
    EXPECT_EQ(none.x.numerator, 1u);
    EXPECT_EQ(none.x.denominator, 1u);
    TiffCalibration read;
    EXPECT_FALSE(CalibrationOfResolution(none, &read));
    // One bad x value is enough to refuse the pair, even with a valid y.
    EXPECT_FALSE(CalibrationOfResolution({ { 0, 1 }, { 1, 1 }, kTiffUnitCentimetre }, &read));
    EXPECT_FALSE(CalibrationOfResolution({ { 1, 0 }, { 1, 1 }, kTiffUnitInch }, &read));
    EXPECT_FALSE(CalibrationOfResolution({ { 1, 1 }, { 1, 1 }, 4 }, &read));
    // Not a positive scale: no calibration written.
    EXPECT_EQ(ResolutionOfCalibration(true, 0, 1, 1).unit, kTiffUnitNone);
    // NaN compares false with every number, so a plain test for zero or less would let it through.
    EXPECT_EQ(ResolutionOfCalibration(true, NAN, 1, 1).unit, kTiffUnitNone);
}

TEST(TiffResolution, FirstWritersFilesReadAsBefore)
{
    // 1 / n a centimetre: n's reciprocal in metres (unit 6).
    TiffCalibration read;
    // With numerator 1 the fraction is itself the pixel size: 1/200 gives 0.005 m, not the 200
    // centimetres a pixel that its tag would mean.
    ASSERT_TRUE(CalibrationOfResolution({ { 1, 200 }, { 1, 400 }, kTiffUnitCentimetre }, &read));
    EXPECT_EQ(read.unitCode, 6);
    EXPECT_DOUBLE_EQ(read.unitsPerPixelX, 0.005);
    EXPECT_DOUBLE_EQ(read.unitsPerPixelY, 0.0025);
}

TEST(TiffResolution, RationalsNeverDivideByZero)
{
    // The first and last values lie outside what 32-bit terms can express, so they are expected at
    // the nearest limit, 1/4294967295 or 4294967295.
    for (double value : { 1e-12, 1e-3, 0.75, 1.0, 20000.0, 1e12 }) {
        TiffRational r = RationalOf(value);
        ASSERT_NE(r.denominator, 0u);
        EXPECT_NEAR(double(r.numerator) / r.denominator, std::clamp(value, 1 / 4294967295.0, 4294967295.0),
            value * 1e-9 + 1e-9);
    }
}

} // namespace
