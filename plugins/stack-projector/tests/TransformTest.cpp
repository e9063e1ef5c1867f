/*
 * Checks the matrix that turns, moves and scales points, then the projector's handling of its
 * source slices, depth and visible window. Rotations are compared with hand-worked axes, with
 * separate single-axis turns and with scipy. The projector tests use a small stack of blank
 * slices, since only sizes, positions and locking matter there. Failure tests set the global gRB
 * and put it back afterwards.
 */
#include "C3DMatrix.h"
#include "C3DProjector.h"
#include "ProjectorTestSupport.h"

#include "foundation/CException.h"
#include "image/tests/ImageTestSupport.h"
#include "support/NumpyScript.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>

namespace {

struct Turn {
    long ax, ay, az;
};

// Starts from a fresh matrix each time, so no turn builds on an earlier one.
std::array<double, 3> Turned(const Turn& turn, double x, double y, double z)
{
    C3DMatrix matrix;
    matrix.Rotate(turn.ax, turn.ay, turn.az);
    std::array<double, 3> out {};
    matrix.Transform(x, y, z, out.data());
    return out;
}

TEST(ProjectionTransformTest, QuarterTurnsMoveTheAxes)
{
    // A quarter turn about x takes +y to +z; the one about y below takes +x to -z. The coordinate
    // on the turning axis must stay within 1e-12, while the others get 1e-7 because the shortened
    // degree factor leaves a cosine of about 4.7e-8.
    const auto aboutX = Turned({ 90, 0, 0 }, 0, 1, 0);
    EXPECT_NEAR(aboutX[0], 0, 1e-12);
    EXPECT_NEAR(aboutX[1], 0, 1e-7);
    EXPECT_NEAR(aboutX[2], 1, 1e-7);
    const auto aboutY = Turned({ 0, 90, 0 }, 1, 0, 0);
    EXPECT_NEAR(aboutY[0], 0, 1e-7);
    EXPECT_NEAR(aboutY[1], 0, 1e-12);
    EXPECT_NEAR(aboutY[2], -1, 1e-7);
    // The degree factor is the stored one: cos(90 x 0.017453292) is not quite 0.
    EXPECT_EQ(aboutX[1], std::cos(90 * 0.017453292));
}

TEST(ProjectionTransformTest, OneTurnIsYThenXThenZ)
{
    // Rotate adds to what the matrix already holds, so three single-axis calls build up one turn.
    // Their order matters: y, x, z must match the single call, whose arguments are given as x, y,
    // z.
    C3DMatrix whole, steps;
    whole.Rotate(30, 50, 70);
    steps.Rotate(0, 50, 0);
    steps.Rotate(30, 0, 0);
    steps.Rotate(0, 0, 70);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(whole.At(row, column), steps.At(row, column), 1e-15) << row << column;
}

TEST(ProjectionTransformTest, TranslationAndScaleApplyInTheOrderCalled)
{
    // Translation comes first: (1 - 5) x 2 = -8, (1 + 2) x 3 = 9, (1 + 1) x 4 = 8. Scaling first
    // would give 2 - 5 = -3 for x.
    C3DMatrix matrix;
    matrix.Translate(-5, 2, 1);
    matrix.Scale(2, 3, 4);
    double out[3];
    matrix.Transform(1, 1, 1, out);
    EXPECT_EQ(out[0], -8);
    EXPECT_EQ(out[1], 9);
    EXPECT_EQ(out[2], 8);
    C3DMatrix copy;
    copy.Copy(matrix);
    copy.Transform(1, 1, 1, out);
    EXPECT_EQ(out[1], 9);
    // Init drops the copied transform, so the point comes back unchanged.
    copy.Init();
    copy.Transform(1, 1, 1, out);
    EXPECT_EQ(out[1], 1);
}

// Turned points against scipy: y, then x, then z about the fixed axes is scipy's extrinsic "yxz".
TEST(ProjectionTransformTest, TurnsAgreeWithScipyRotation)
{
    if (std::system("/usr/bin/python3 -c 'import scipy.spatial.transform' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "scipy is not installed";
    const std::vector<Turn> turns = { { 0, 0, 0 }, { 30, 45, 10 }, { 90, 0, 0 }, { 0, 90, 0 }, { 0, 0, 90 },
        { 200, 300, 359 }, { -45, 17, -120 }, { 1, 359, 180 } };
    const std::vector<double> point = { 3.5, -2.0, 7.25 };
    std::vector<double> angles;
    // The angles go in as y, x, z to match the axis letters "yxz", not in the order of Turn's
    // fields.
    for (const Turn& turn : turns)
        angles.insert(angles.end(), { double(turn.ay), double(turn.ax), double(turn.az) });
    // The script uses the same shortened degree factor as the matrix. With an exact one, a turn of
    // 300 degrees would differ by about 1.6e-7 radians, far beyond the 1e-12 allowed.
    const std::string script = "from scipy.spatial.transform import Rotation\n"
                               "for t in a.reshape(-1, 3):\n"
                               "    r = Rotation.from_euler('yxz', t * 0.017453292)\n"
                               "    print(' '.join(repr(float(v)) for v in r.apply(p)))\n";
    std::istringstream reference(quorvex_test::NumpyOutput(
        script, { quorvex_test::ArrayOf("a", "float64", angles), quorvex_test::ArrayOf("p", "float64", point) }));
    for (const Turn& turn : turns) {
        const auto got = Turned(turn, point[0], point[1], point[2]);
        for (double value : got) {
            double expected = 0;
            // Output that ends early or is not a number stops the test here instead of comparing
            // against 0.
            ASSERT_TRUE(reference >> expected);
            EXPECT_NEAR(value, expected, 1e-12) << turn.ax << " " << turn.ay << " " << turn.az;
        }
    }
}

struct SliceCase {
    double spacing;
    long extent;
    std::vector<long> slices; // for z = 0 ... extent - 1
};

TEST(ProjectorBaseTest, DepthPositionsMapToSlices)
{
    // With four slices the extent is 3 x spacing, rounded down, plus 1: for 2.5 that is 7 + 1 = 8.
    // Position z falls in slice z / spacing, rounded down, plus 1: z = 4 gives 1 + 1 = 2. At 0.5
    // the positions step over slices 2 and 4.
    const std::vector<SliceCase> cases = {
        { 1.0, 4, { 1, 2, 3, 4 } },
        { 2.0, 7, { 1, 1, 2, 2, 3, 3, 4 } },
        { 2.5, 8, { 1, 1, 1, 2, 2, 3, 3, 3 } },
        { 0.5, 2, { 1, 3 } },
    };
    projector_test::Stack stack;
    for (int k = 0; k < 4; ++k)
        stack.Add<UInt8>(5, 3, 8, std::vector<UInt8>(15, 0));
    for (const SliceCase& c : cases) {
        // The spacing set before the source and after it gives the same extent.
        C3DProjector before;
        before.SetSliceSpacing(c.spacing);
        before.SetSource(stack.List());
        C3DProjector after;
        after.SetSource(stack.List());
        after.SetSliceSpacing(c.spacing);
        EXPECT_EQ(before.GetDepthExtent(), c.extent) << c.spacing;
        EXPECT_EQ(after.GetDepthExtent(), c.extent) << c.spacing;
        for (long z = 0; z < c.extent; ++z)
            EXPECT_EQ(after.SliceIndexOf(z), c.slices[size_t(z)]) << c.spacing << " z " << z;
        // Positions outside the depth are held to the first and last slice.
        EXPECT_EQ(after.SliceIndexOf(-3), 1);
        EXPECT_EQ(after.SliceIndexOf(100), 4);
    }
    C3DProjector projector;
    projector.SetSource(stack.List());
    EXPECT_EQ(projector.GetLastColumn(), 4);
    EXPECT_EQ(projector.GetLastRow(), 2);
    EXPECT_EQ(projector.GetSliceCount(), 4);
    // Each slice comes locked and goes unlocked again.
    EXPECT_EQ(projector.LockSourceGW(2), stack.List()->NthItem(3));
    projector.UnlockSourceGW(2);
}

TEST(ProjectorBaseTest, AnEmptyOrHeadlessSourceFails)
{
    // The failure code expected from SetSource is the value set here.
    gRB = 21700;
    C3DProjector projector;
    CPtrArray<CGWorld> empty;
    EXPECT_EQ(image_test::ErrorOf([&] { projector.SetSource(&empty); }), 21700);
    CPtrArray<CGWorld> headless;
    // The list is not empty, but its first entry is null.
    headless.Add(static_cast<CGWorld*>(nullptr));
    EXPECT_EQ(image_test::ErrorOf([&] { projector.SetSource(&headless); }), 21700);
    // No slice to lock: -108.
    EXPECT_EQ(image_test::ErrorOf([&] { projector.LockSourceGW(0); }), -108);
    CPtrArray<CLayer> layers;
    EXPECT_EQ(image_test::ErrorOf([&] { projector.SetSource(&layers); }), 21700);
    gRB = 0;
}

TEST(ProjectorBaseTest, WindowingIsOnUnlessTheWindowsAreFull)
{
    C3DProjector projector;
    EXPECT_FALSE(projector.IsWindowing());
    projector.SetVisibleRange(0, 255, 0, 255, 0, 255);
    EXPECT_FALSE(projector.IsWindowing());
    projector.SetVisibleRange(1, 255, 0, 255, 0, 255);
    EXPECT_TRUE(projector.IsWindowing());
    // Each bound packs one byte per channel, the first pair highest: minima 1, 0, 0 give 0x010000.
    // Below, maxima 255, 200, 255 give 0xFFC8FF, as 200 is 0xC8.
    EXPECT_EQ(projector.GetWindowMinimum(), 0x010000u);
    projector.SetVisibleRange(0, 255, 0, 200, 3, 255);
    EXPECT_EQ(projector.GetWindowMinimum(), 0x000003u);
    EXPECT_EQ(projector.GetWindowMaximum(), 0xFFC8FFu);
    EXPECT_TRUE(projector.IsWindowing());
}

} // namespace
