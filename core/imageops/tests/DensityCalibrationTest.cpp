/*
 * Checks how raw pixel values become calibrated ones. A step maps x by interpolating samples, by a
 * fitted polynomial or by a formula, and reports the range of its results; a calibration is a
 * chain in which the output of one step is the input of the next. The tests map values, write the
 * chain to a handle, read it back, also through a separate Python reader, and feed in damaged
 * handles. The last ones cover step limits taken from the image depth, undo by exchanging the
 * steps, and the picture of the colour bar. FailureOf turns raised failures into the numbers
 * compared here.
 */
#include "image/CDensityCalibration.h"
#include "imageops/CDensityCalibrationEditTask.h"

#include "../../image/tests/LayerTestSupport.h"
#include "files/OwnedHandle.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "support/CoreResources.h"
#include "support/ExternalTools.h"
#include "support/FailureOf.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/quickdraw/QuickDrawText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>

using layer_test::Document;
using quorvex_test::FailureOf;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Degree -1 interpolates between the samples; 0 and above fit a polynomial of that degree. The x
// range of 0 to 255 at interval 1 covers the values of an 8-bit image.
CDensityCalibrationStep SampleStep(int degree, const CDoublePointList& points, double offset = 0)
{
    CDensityCalibrationStep step;
    step.SetXRange(0, 255, 1);
    step.SetDegree(degree);
    step.SetSampleList(points);
    step.SetOffset(offset);
    return step;
}

CDensityCalibrationStep FormulaStep(const char* formula)
{
    CDensityCalibrationStep step;
    step.SetXRange(0, 255, 1);
    step.SetFormulaOn(true);
    EXPECT_TRUE(step.SetFunctionStr(CBetterString(formula)));
    return step;
}

std::string BytesOf(Handle h)
{
    return std::string(*h, size_t(GetHandleSize(h)));
}

OwnedHandle HandleOf(const std::string& bytes)
{
    OwnedHandle h(NewHandle(Size(bytes.size())));
    std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

// Writes the highest byte first whatever the machine's own order is: 3000, or 0x0BB8, becomes 00
// 00 0B B8. The four bytes starting at the given position must already exist, since nothing is
// appended.
void PutBE32(std::string& bytes, size_t at, UInt32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = char(value >> (24 - 8 * i));
}

// A calibration of one formula step and one fitted step with texts, as a user would build it.
CDensityCalibration TwoStepCalibration()
{
    CDensityCalibration calibration;
    calibration.push_back(FormulaStep("x/2"));
    calibration.back().SetOutputUnits(CBetterString("half"));
    CDensityCalibrationStep fitted;
    // Takes the x range from the results of the step before: x/2 over 0 to 255 gives 0 to 127.5,
    // and the interval 1 becomes 0.5. The formula step must therefore be in place first.
    fitted.SetXRangeFromYRange(&calibration.back());
    fitted.SetDegree(2);
    fitted.SetSampleList({ { 0, 0.1 }, { 50, 0.9 }, { 127.5, 2.2 } });
    fitted.SetOffset(0.25);
    fitted.SetNotes(CBetterString("fitted to a step wedge"));
    fitted.SetOutputUnits(CBetterString("OD"));
    fitted.SetRatioCalibration(true);
    calibration.push_back(fitted);
    return calibration;
}

} // namespace

TEST(DensityCalibrationStep, InterpolatesThroughItsSamplesAndAddsTheOffset)
{
    struct Case {
        const char* what;
        CDoublePointList points;
        double offset, in, out;
    } cases[] = {
        { "inside", { { 0, 0 }, { 10, 100 } }, 0, 5, 50 },
        { "below the first", { { 0, 0 }, { 10, 100 } }, 0, -3, 0 },
        { "above the last", { { 0, 0 }, { 10, 100 } }, 0, 20, 100 },
        { "with an offset", { { 0, 0 }, { 10, 100 } }, 2, 5, 52 },
        { "on a middle sample", { { 0, 0 }, { 4, 7 }, { 10, 100 } }, 1, 4, 8 },
        { "a single sample", { { 3, 9 } }, 1, 200, 10 },
        { "unsorted samples", { { 10, 100 }, { 0, 0 } }, 0, 2.5, 25 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Halfway between (0, 0) and (10, 100) an input of 5 gives 50, or 52 with an offset of 2.
        // Outside the samples the nearest end value holds: -3 gives 0 and 20 gives 100, without
        // extrapolation.
        EXPECT_DOUBLE_EQ(SampleStep(-1, c.points, c.offset).GetMappedValueFor(c.in), c.out);
    }
    // A NaN compares false with each sample, so it must come out as NaN and not as one of the end
    // values.
    EXPECT_TRUE(std::isnan(SampleStep(-1, { { 0, 0 }, { 10, 100 } }).GetMappedValueFor(kNaN)));
    // No samples: the value passes unchanged.
    CDensityCalibrationStep empty;
    EXPECT_EQ(empty.GetMappedValueFor(42), 42);
    EXPECT_FALSE(empty.IsValid());
}

TEST(DensityCalibrationStep, FitsPolynomialsAndKeepsTheCoefficientsItCannotFitZero)
{
    // Degree 3 through two points is a straight line.
    CDensityCalibrationStep line = SampleStep(3, { { 0, 1 }, { 10, 21 } });
    const double* c = line.GetCoefficients();
    ASSERT_TRUE(c);
    // Slope (21 - 1) / (10 - 0) = 2 and intercept 1; the coefficients beyond the sample count are
    // exactly 0, not merely small.
    EXPECT_NEAR(c[0], 1, 1e-9);
    EXPECT_NEAR(c[1], 2, 1e-9);
    EXPECT_EQ(c[2], 0);
    EXPECT_EQ(c[3], 0);
    // A polynomial does go on past its samples: 1 + 2 * 100 = 201, where interpolation would stay
    // at 21.
    EXPECT_NEAR(line.GetMappedValueFor(100), 201, 1e-7);

    // Equal y values: c0 = y, the rest 0, and the output range y +/- |y|/3 (or -0.5..0.5 for 0).
    for (double y : { -6.0, 0.0, 3.0 }) {
        SCOPED_TRACE(y);
        CDensityCalibrationStep flat = SampleStep(2, { { 0, y }, { 5, y }, { 9, y } });
        EXPECT_EQ(flat.GetCoefficients()[0], y);
        EXPECT_EQ(flat.GetCoefficients()[1], 0);
        EXPECT_EQ(flat.GetCoefficients()[2], 0);
        // For -6 the range is -8 to -4, for 3 it is 2 to 4. Taking |y| keeps the minimum below the
        // maximum when y is negative, and 0 needs its own case because a third of it has no width.
        EXPECT_DOUBLE_EQ(flat.GetMinY(), y == 0 ? -0.5 : y - std::fabs(y) / 3);
        EXPECT_DOUBLE_EQ(flat.GetMaxY(), y == 0 ? 0.5 : y + std::fabs(y) / 3);
    }

    // Degree 0 takes the first sample's y; back to -1 the coefficients go.
    CDensityCalibrationStep step = SampleStep(0, { { 0, 4 }, { 1, 8 } });
    EXPECT_EQ(step.GetMappedValueFor(77), 4);
    step.SetDegree(-1);
    EXPECT_EQ(step.GetCoefficients(), nullptr);
    EXPECT_EQ(FailureOf([&] { step.SetDegree(-2); }), 1037);
}

TEST(DensityCalibrationStep, DropsNaNSamplesAndSortsTheRestStably)
{
    // A NaN in either coordinate drops the sample; left in, it would break the ordering a sort
    // relies on. What remains is (1, 3), (5, 1), (5, 4): the two samples at x = 5 keep their input
    // order.
    CDensityCalibrationStep step = SampleStep(-1, { { 5, 1 }, { kNaN, 2 }, { 1, 3 }, { 5, 4 }, { 2, kNaN } });
    const CDoublePointList& points = step.GetSampleList();
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].x, 1);
    EXPECT_EQ(points[1].y, 1);
    EXPECT_EQ(points[2].y, 4);
}

TEST(DensityCalibrationStep, MapsThroughAFormulaOverX)
{
    CDensityCalibrationStep twice = FormulaStep("2*x");
    EXPECT_EQ(twice.GetMappedValueFor(21), 42);
    EXPECT_EQ(twice.GetMinY(), 0);
    EXPECT_EQ(twice.GetMaxY(), 510);
    // The offset belongs to the sample mapping only.
    twice.SetOffset(5);
    EXPECT_EQ(twice.GetMappedValueFor(21), 42);

    // The infinite value at 0 is left out of the range.
    CDensityCalibrationStep reciprocal = FormulaStep("1/x");
    EXPECT_EQ(reciprocal.GetMaxY(), 1);
    EXPECT_DOUBLE_EQ(reciprocal.GetMinY(), 1.0 / 255);

    CDensityCalibrationStep constant = FormulaStep("3");
    EXPECT_TRUE(constant.IsConstantFormula());
    // A constant gets the same widening as equal samples, a third of 3 on each side, so the range
    // has a height.
    EXPECT_EQ(constant.GetMinY(), 2);
    EXPECT_EQ(constant.GetMaxY(), 4);
}

TEST(DensityCalibrationStep, AFormulaThatDoesNotTokeniseKeepsTheOldOne)
{
    CDensityCalibrationStep step = FormulaStep("x+1");
    EXPECT_FALSE(step.SetFunctionStr(CBetterString("(x+")));
    EXPECT_EQ(step.GetFunctionStr(), "x+1");
    EXPECT_TRUE(step.IsValid());
    EXPECT_EQ(step.GetMappedValueFor(1), 2);

    // Without an old formula the step stays unusable and passes values through.
    CDensityCalibrationStep fresh;
    fresh.SetFormulaOn(true);
    EXPECT_FALSE(fresh.SetFunctionStr(CBetterString("x+)")));
    EXPECT_FALSE(fresh.IsValid());
    EXPECT_EQ(fresh.GetMappedValueFor(7), 7);

    // An empty formula is taken and switches the formula off.
    EXPECT_TRUE(step.SetFunctionStr(CBetterString()));
    EXPECT_FALSE(step.IsValid());
}

TEST(DensityCalibrationStep, EqualityComparesTheSamplesWholeAndNothingOrdersSteps)
{
    CDensityCalibrationStep a = SampleStep(-1, { { 0, 0 }, { 10, 100 } });
    CDensityCalibrationStep b = a;
    EXPECT_TRUE(a == b);
    b.SetSampleList({ { 0, 0 }, { 10, 99 } });
    EXPECT_FALSE(a == b);
    b = a;
    b.SetNotes(CBetterString("changed"));
    EXPECT_FALSE(a == b);
    b = a;
    b.SetXRange(0, 4095, 1); // ranges are not compared
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_FALSE(FormulaStep("x") == FormulaStep("x*1"));
}

TEST(DensityCalibrationStep, RangeScansEndEvenWithoutAUsableInterval)
{
    // A new step has range 0..0 and interval 0: setting samples must not scan forever.
    CDensityCalibrationStep step;
    step.SetSampleList({ { 0, 1 }, { 10, 3 } });
    // With range 0..0 only x = 0 counts, and its y of 1 is both minimum and maximum.
    EXPECT_EQ(step.GetMinY(), 1);
    EXPECT_EQ(step.GetMaxY(), 1);
    // Span over interval would be 1e600, which overflows a double to infinity, and adding 1e-300
    // to a large x does not move it. The scan must still end and find the 3 that holds from x = 10
    // on.
    step.SetXRange(0, 1e300, 1e-300);
    EXPECT_EQ(step.GetMaxY(), 3);
    EXPECT_FALSE(CDensityCalibrationStep().RangeIsOK());
}

TEST(DensityCalibrationStep, AStoredRangeOfAnySpanIsScannedWholeInABoundedNumberOfValues)
{
    // A damaged or hostile record: a range of 2^30 by a millionth. Reading it scans nothing; the range asked for
    // afterwards covers the whole span, to its end.
    CDensityCalibrationStep wide = FormulaStep("x*2");
    // About 1.07e15 intervals, too many to visit one by one; the maximum of 2 * 2^30 expected
    // below shows that the scan still reaches the end of the range.
    wide.SetXRange(0, 1 << 30, 1e-6);
    OwnedHandle record(NewHandle(0));
    wide.SaveTo(record.get());
    CDensityCalibrationStep read;
    read.LoadFrom(record.get());
    EXPECT_EQ(read.GetMinY(), 0);
    EXPECT_EQ(read.GetMaxY(), 2.0 * (1 << 30));
    EXPECT_EQ(read.GetXInterval(), 1e-6) << "the stored interval stays as it was";
}

TEST(DensityCalibration, ChainsItsStepsAndWithoutStepsMapsNothing)
{
    CDensityCalibration none;
    EXPECT_EQ(none.GetMappedValueFor(17.5), 17.5);
    EXPECT_EQ(none.GetFullHandle(), nullptr);
    EXPECT_FALSE(none.IsCalibrated());
    CoreResources resources("DensityCalibration");
    ASSERT_TRUE(resources.IsOpen());
    EXPECT_EQ(none.GetOutputUnits(), "Pixel value");

    CDensityCalibration calibration = TwoStepCalibration();
    const CDensityCalibrationStep& second = calibration[1];
    EXPECT_EQ(second.GetMinX(), 0);
    EXPECT_EQ(second.GetMaxX(), 127.5);
    EXPECT_DOUBLE_EQ(second.GetXInterval(), 0.5);
    EXPECT_DOUBLE_EQ(calibration.GetMappedValueFor(100), second.GetMappedValueFor(50));
    EXPECT_EQ(calibration.GetOutputUnits(), "OD");

    // A fresh step has neither samples nor a formula and so is invalid; removing it must leave its
    // neighbours in their order.
    calibration.insert(calibration.begin() + 1, CDensityCalibrationStep());
    calibration.RemoveInvalidSteps();
    ASSERT_EQ(calibration.GetNumOfSteps(), 2);
    EXPECT_EQ(calibration[1].GetOutputUnits(), "OD");
}

TEST(DensityCalibration, HandleRoundTripsAndAnIndependentReaderReadsIt)
{
    CDensityCalibration written = TwoStepCalibration();
    OwnedHandle h(written.GetFullHandle());
    ASSERT_TRUE(h);
    CDensityCalibration read;
    read.LoadFromHandle(h.get());
    ASSERT_EQ(read.GetNumOfSteps(), 2);
    // Equality ignores the ranges, so the loop below compares them field by field.
    EXPECT_EQ(read, written);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[i].GetMinX(), written[i].GetMinX());
        EXPECT_EQ(read[i].GetMaxX(), written[i].GetMaxX());
        EXPECT_EQ(read[i].GetXInterval(), written[i].GetXInterval());
        EXPECT_EQ(read[i].GetMinY(), written[i].GetMinY());
        EXPECT_EQ(read[i].GetMaxY(), written[i].GetMaxY());
        EXPECT_EQ(read[i].IsRatioCalibration(), written[i].IsRatioCalibration());
        EXPECT_EQ(read[i].IsValid(), written[i].IsValid());
    }
    // Degree 2 has three coefficients, and they must return bit for bit, without the tolerance of
    // a numeric comparison.
    EXPECT_EQ(std::memcmp(read[1].GetCoefficients(), written[1].GetCoefficients(), 3 * sizeof(double)), 0);
    EXPECT_EQ(read.GetMappedValueFor(80), written.GetMappedValueFor(80));

    if (!quorvex_test::HaveTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    std::string file = ::testing::TempDir() + "density-handle.bin";
    // The temporary stream is destroyed at the end of this statement, which writes out and closes
    // the file before Python opens it.
    std::ofstream(file, std::ios::binary) << BytesOf(h.get());
    // Both lines begin with the degree, the offset, the formula switch and the x range. Of the
    // second record just this start and the samples and texts near the end are compared; the
    // fitted y range in between is not.
    std::string first = "-1 0.0 1 0.0 255.0 0.0 127.5 1.0 0  [] [half] [x/2]\n";
    std::string second = "2 0.25 0 0.0 127.5 ";
    std::string out = quorvex_test::CommandOutput(
        "/usr/bin/python3 '" + quorvex_test::TestDataPath("density_handle.py") + "' '" + file + "' 2>&1");
    EXPECT_EQ(out.substr(0, first.size()), first);
    EXPECT_EQ(out.substr(first.size(), second.size()), second);
    EXPECT_NE(out.find("0.0:0.1 50.0:0.9 127.5:2.2 [fitted to a step wedge] [OD] []"), std::string::npos) << out;
    std::remove(file.c_str());
}

TEST(DensityCalibration, ABadHandleFails1027AndLeavesTheStepsAsTheyWere)
{
    CDensityCalibration source = TwoStepCalibration();
    OwnedHandle good(source.GetFullHandle());
    const std::string bytes = BytesOf(good.get());
    const size_t firstRecord = 4;
    // Searching from behind the first magic finds the one of the second record, without needing
    // the first record's length.
    const size_t secondRecord = bytes.find("DCSt", firstRecord + 4);
    const size_t secondCount = secondRecord + 58;
    // Behind the four-byte count come three samples of 16 bytes, two doubles each, and then the
    // length of the notes.
    const size_t secondNotes = secondCount + 4 + 3 * 16;
    size_t notesLength = 0;
    for (size_t i = 0; i < 4; ++i)
        notesLength = notesLength << 8 | UInt8(bytes[secondNotes + i]);
    // The zero that ends the notes sits at this place and is overwritten by one case, so it must
    // lie inside the data.
    ASSERT_LT(secondNotes + 4 + notesLength, bytes.size());
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        { "wrong magic", std::string(bytes).replace(secondRecord, 4, "DCSx") },
        { "cut inside the points", bytes.substr(0, secondCount + 20) },
        { "cut inside a text", bytes.substr(0, bytes.size() - 3) },
        { "count of steps beyond the data",
            [&] {
                std::string b = bytes;
                PutBE32(b, 0, 3000);
                return b;
            }() },
        { "negative count of steps",
            [&] {
                std::string b = bytes;
                PutBE32(b, 0, 0xFFFFFFFF);
                return b;
            }() },
        { "point count beyond the data",
            [&] {
                std::string b = bytes;
                // 0x10000000 samples of 16 bytes make 2^32 bytes, which is 0 in 32 bits; a check
                // on such a product would let the count pass.
                PutBE32(b, secondCount, 0x10000000);
                return b;
            }() },
        { "negative point count",
            [&] {
                std::string b = bytes;
                PutBE32(b, secondCount, 0x80000000);
                return b;
            }() },
        { "text length beyond the data",
            [&] {
                std::string b = bytes;
                // Added to the current position in 32 bits, this length wraps round to a smaller
                // position, so a check on that sum would accept it.
                PutBE32(b, secondNotes, 0xFFFFFFF0);
                return b;
            }() },
        { "text without its zero",
            [&] {
                std::string b = bytes;
                b[secondNotes + 4 + notesLength] = 'x';
                return b;
            }() },
        { "degree above the most",
            [&] {
                std::string b = bytes;
                PutBE32(b, secondRecord + 4, 1000000);
                return b;
            }() },
        { "degree below -1",
            [&] {
                std::string b = bytes;
                PutBE32(b, secondRecord + 4, UInt32(-7));
                return b;
            }() },
        { "empty handle", std::string() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDensityCalibration calibration;
        calibration.push_back(SampleStep(-1, { { 1, 2 } }));
        // The damage is often in the second record, after a good first one. A load that stored
        // steps while reading would already have changed the calibration, so it is compared with
        // this copy.
        const CDensityCalibration before = calibration;
        OwnedHandle h = HandleOf(c.bytes);
        EXPECT_EQ(FailureOf([&] { calibration.LoadFromHandle(h.get()); }), 1027);
        EXPECT_EQ(calibration, before);
    }
    CDensityCalibration calibration;
    EXPECT_EQ(FailureOf([&] { calibration.LoadFromHandle(nullptr); }), -108);
}

TEST(DensityCalibrationStep, PassesThroughAHandleAsOneRecord)
{
    CDensityCalibrationStep step = TwoStepCalibration()[1];
    OwnedHandle h(NewHandle(0));
    step.SaveTo(h.get());
    // A single step has no count in front, so the magic is at byte 0 and not at 4.
    EXPECT_EQ(BytesOf(h.get()).substr(0, 4), "DCSt");
    CDensityCalibrationStep back;
    back.LoadFrom(h.get());
    EXPECT_EQ(back, step);
    OwnedHandle bad = HandleOf("DCSx" + BytesOf(h.get()).substr(4));
    EXPECT_EQ(FailureOf([&] { back.LoadFrom(bad.get()); }), 1027);
    EXPECT_EQ(back, step);
}

TEST(DensityCalibration, StepLimitsFollowTheImage)
{
    Document document;
    CLayer* eight = document.Add(new CLayer(document.Manager(), kImageLayer, 8 | kGreyDepthFlag));
    CLayer* deep = document.Add(new CLayer(document.Manager(), kImageLayer, 12));
    CLayer* colour = document.Add(new CLayer(document.Manager(), kImageLayer, 32));
    struct Case {
        CLayer* layer;
        bool index;
        double top;
    } cases[] = { { eight, true, 255 }, { deep, true, 4095 }, { colour, false, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        EXPECT_EQ(CDensityCalibration::IsIndexLayer(c.layer), c.index);
        EXPECT_EQ(CDensityCalibration::IsIndexGWorld(c.layer->GetImage()), c.index);
        CDensityCalibrationStep fromLayer, fromImage;
        long error = FailureOf([&] { CDensityCalibration::SetStepLimits(&fromLayer, c.layer); });
        EXPECT_EQ(FailureOf([&] { CDensityCalibration::SetStepLimits(&fromImage, c.layer->GetImage()); }), error);
        if (!c.index) {
            // A 32-bit colour pixel is no single index into a calibration, so limits are refused
            // with 1037 and the range checks are skipped.
            EXPECT_EQ(error, 1037);
            continue;
        }
        EXPECT_EQ(error, 0);
        for (const CDensityCalibrationStep* step : { &fromLayer, &fromImage }) {
            EXPECT_EQ(step->GetMinX(), 0);
            EXPECT_EQ(step->GetMaxX(), c.top);
            EXPECT_EQ(step->GetXInterval(), 1);
        }
    }
    EXPECT_FALSE(CDensityCalibration::IsIndexLayer(nullptr));
    EXPECT_FALSE(CDensityCalibration::IsIndexGWorld(nullptr));
    EXPECT_EQ(FailureOf([&] { CDensityCalibration::SetStepLimits(nullptr, eight); }), -108);
}

TEST(DensityCalibrationEditTask, UndoAndRedoExchangeTheStepsAndTheTaskDiesWithItsLayer)
{
    Document document;
    CLayer* layer = document.Add(new CLayer(document.Manager(), kImageLayer, 8 | kGreyDepthFlag));
    CDensityCalibration* calibration = layer->GetDensityCalibration();
    calibration->push_back(SampleStep(-1, { { 0, 1 } }));
    const CDensityCalibration before = *calibration;
    Str255 name;
    CopyCStringToPascal("Calibrate", name);
    // The task is made while the layer still has the old steps, as it has to keep them for Undo;
    // made after the assignment below it would have nothing to go back to.
    auto* task = new CDensityCalibrationEditTask(name, layer);
    *calibration = TwoStepCalibration();
    const CDensityCalibration after = *calibration;

    task->Undo();
    EXPECT_EQ(*calibration, before);
    EXPECT_TRUE(task->IsUndone());
    task->Redo();
    EXPECT_EQ(*calibration, after);
    EXPECT_FALSE(task->IsUndone());

    layer_test::CodeRecorder holder;
    // The task pointer must not be used once the layer is gone, so a dependent recorder is the
    // witness: its last code, tskx, tells that the task has ended.
    holder.DependUpon(task);
    document.Manager()->DeleteLayer(layer);
    EXPECT_EQ(holder.codes.back(), "tskx");
}

// The bar runs from the colour of raw value 0 at the bottom to that of the highest value at the top; a calibrated
// chain widens the picture by its labels.
TEST(DensityCalibration, LUTBarShowsTheImagesColoursAndMakesRoomForTheValues)
{
    Rect small = { 0, 0, 4, 4 };
    CGWorld image(&small, 8, nullptr, 0);
    Rect canvasBounds = { 0, 0, 200, 200 };
    CGWorld canvas(&canvasBounds, 32, nullptr, 0);
    CDensityCalibration calibrated;
    calibrated.push_back(SampleStep(-1, { { 0, 0 }, { 255, 1234.5 } }));
    CDensityCalibration none;

    // Makes the canvas the current port, so the font set next is the one measured by GetFontInfo
    // and TextWidth; the expected sizes depend on it.
    CGWLocker port(canvas, true);
    TextFont(3);
    TextSize(9);
    TextFace(0);
    FontInfo font;
    GetFontInfo(&font);
    const short h = short(font.ascent + font.descent);
    PicHandle bars[2] = { nullptr, nullptr };
    none.MakeLUTBar(bars[0], image, true, { 0, 0, 0 });
    calibrated.MakeLUTBar(bars[1], image, false, { 65535, 0, 0 });
    ASSERT_TRUE(bars[0] && bars[1]);
    Rect frames[2];
    for (int i = 0; i < 2; ++i)
        QDGetPictureBounds(bars[i], &frames[i]);
    EXPECT_EQ(frames[0].bottom - frames[0].top, 129 + h);
    EXPECT_EQ(frames[0].right - frames[0].left, 16 + 1 + 9);
    // The extra width is that of 1234.5, the label for the highest raw value, 255.
    EXPECT_EQ(frames[1].right - frames[1].left, 16 + TextWidth("1234.5", 0, 6) + 1 + 9);

    EraseRect(&canvasBounds);
    DrawPicture(bars[0], &frames[0]);
    const short middle = 3 + 8;
    // Raw value 0 is white and the highest one black in this image's colours, so white is expected
    // low in the bar and black high up.
    EXPECT_EQ(layer_test::PixelOf(&canvas, middle, short(h / 2 + 129)), (layer_test::RGB8 { 255, 255, 255 }));
    EXPECT_EQ(layer_test::PixelOf(&canvas, middle, short(h / 2)), (layer_test::RGB8 { 0, 0, 0 }));
    for (PicHandle bar : bars)
        KillPicture(bar);
}
