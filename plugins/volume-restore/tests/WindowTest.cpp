// Windows, the blend towards the faces and the guard planes of FFT volumes.

#include "VolumeRestoreGlobals.h"
#include "XFFTVolume.h"
#include "memory/XMemoryManager.h"

#include "foundation/Failure.h"
#include "support/FailureOf.h"
#include "support/NumpyScript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

using quorvex_test::FailureOf;

namespace {

class WindowTest : public ::testing::Test {
protected:
    XMemoryManager manager;

    // Returns every stored element, including the two reserved values that end each row: a row 4
    // wide gives 6 floats. The lock is held until the copy is made.
    static std::vector<float> Stored(const XFFTVolume& volume)
    {
        XLock lock(volume, kReadLock);
        return std::vector<float>(volume.Elements(), volume.Elements() + volume.GetCount());
    }
};

TEST_F(WindowTest, ModifiedBesselMatchesScipy)
{
    EXPECT_EQ(XFFTVolume::ModifiedBessel(0), 1.0);
    EXPECT_NEAR(XFFTVolume::ModifiedBessel(1), 1.2660659, 1e-7);
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is not available to /usr/bin/python3";
    // The last value is the beta of the Kaiser windows below, 3.14159265 * 2.75, so the series is
    // checked at the largest argument that test gives it.
    const std::vector<double> xs = { 0.5, 2.0, 4.0, 6.0, 8.639379787500001 };
    std::istringstream scipy(quorvex_test::NumpyOutput(
        "import scipy.special\nfor v in scipy.special.i0(xs): print(repr(float(v)))\n",
        { quorvex_test::ArrayOf("xs", "float64", xs) }));
    for (double x : xs) {
        double expected = 0;
        ASSERT_TRUE(scipy >> expected);
        // The ratio makes the tolerance relative, as the function grows steeply with x.
        EXPECT_NEAR(XFFTVolume::ModifiedBessel(x) / expected, 1.0, 2e-5) << x;
    }
}

TEST_F(WindowTest, KaiserWindowsKeepTheEndsAndCorners)
{
    XFFTVolume row(4, 1, 1);
    row.Fill(1);
    row.KaiserBesselWindow();
    const double beta = 3.14159265 * 2.75;
    // Samples 1 and 2 share one weight by symmetry; 0.75 is 1 - (1/2)^2. The ends keep weight 1,
    // and the two reserved values after them are expected unchanged.
    const float inner = float(XFFTVolume::ModifiedBessel(beta * std::sqrt(0.75)) / XFFTVolume::ModifiedBessel(beta));
    EXPECT_EQ(Stored(row), (std::vector<float> { 1, inner, inner, 1, 1, 1 }));

    XFFTVolume volume(4, 4, 4);
    volume.Fill(2);
    volume.KaiserWindowVolume();
    XLock lock(volume, kReadLock);
    for (std::size_t z = 0; z < 4; ++z)
        for (std::size_t y = 0; y < 4; ++y)
            for (std::size_t x = 0; x < 4; ++x) {
                // Of the indices 0 to 3, only 0 and 3 are multiples of 3, so this picks the eight
                // corners, the only places where the weight is 1 along all three axes.
                const bool corner = (x % 3 == 0) && (y % 3 == 0) && (z % 3 == 0);
                if (corner)
                    EXPECT_EQ(volume(x, y, z), 2.0f);
                else
                    EXPECT_TRUE(volume(x, y, z) > 0 && volume(x, y, z) < 2.0f);
            }
}

TEST_F(WindowTest, KaiserWindowRefusesOddHeightBeforeChangingAnything)
{
    // The failure number expected below, 20008, is 8 above this value, so it has to be set before
    // the call.
    gRB = 20000;
    XFFTVolume volume(4, 3, 2);
    volume.Fill(5);
    EXPECT_EQ(FailureOf([&] { volume.KaiserWindowVolume(); }), 20008);
    // A minimum still at 5 shows that the height was checked before any element was scaled down.
    EXPECT_EQ(volume.FindMin(), 5.0f);

    // The first two profiles match the width 4 and height 2; only the last, 4 long against a depth
    // of 2, is wrong.
    XFFTVolume filter(4, 2, 2), x(4, 1, 1), y(2, 1, 1), wrong(4, 1, 1);
    filter.Fill(5);
    EXPECT_EQ(FailureOf([&] { filter.MakeFilterVolume(x, y, wrong); }), kAssertionFailure);
    EXPECT_EQ(filter.FindMin(), 5.0f);
}

TEST_F(WindowTest, BlendTakesTheSourceWhereProfilesAreZeroAndKeepsItsOwnWhereOne)
{
    XFFTVolume blurred(4, 2, 2), source(4, 2, 2), z(2, 1, 1), y(2, 1, 1), x(4, 1, 1);
    blurred.Fill(1);
    source.Fill(9);
    z.Fill(0);
    y.Fill(0);
    x.Fill(0);
    {
        XLock lock(x, kWriteLock);
        // With z and y all zero, this single one shows that one profile at 1 is enough to keep the
        // volume's own value. The lock ends with the block, before the blend uses the profile.
        x[1] = 1;
    }
    blurred.BlendData(z, y, x, source);
    XLock lock(blurred, kReadLock);
    for (std::size_t row = 0; row < 4; ++row) {
        // Each row takes 6 stored floats, 4 data and 2 reserved, and 2 planes of 2 rows give the 4
        // rows visited.
        EXPECT_EQ(blurred[row * 6 + 0], 9.0f);
        EXPECT_EQ(blurred[row * 6 + 1], 1.0f);
        EXPECT_EQ(blurred[row * 6 + 4], 1.0f); // reserved values stay
    }
}

TEST_F(WindowTest, AutocorrelationOfTheXProjectionMatchesNumpy)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is not available to /usr/bin/python3";
    const std::vector<float> image = { 1, 5, 2, 0, 3, 1, 4, 4, 0, 2, 6, 1, 2, 2, 3, 7 }; // (z 2, y 2, x 4)
    XFFTVolume volume(4, 2, 2), z(2, 1, 1), y(2, 1, 1), x(4, 1, 1);
    for (std::size_t p = 0; p < 2; ++p)
        volume.CopyToPlane(image.data() + 8 * p, 4, 2, 0, 0, 0, 0, long(p));
    // The sums over y and z are 6, 10, 15, 12. Their circular autocorrelation is 505, 462, 420,
    // 462, which scaled to the range 0 to 1 gives 1, 0.494, 0, 0.494.
    volume.CalcAutoCorrellationFunc(z, y, x);
    const std::vector<float> ours = Stored(x);
    std::istringstream numpy(quorvex_test::NumpyOutput(
        "p = image.reshape(2, 2, 4).astype(np.float64).sum(axis=(0, 1))\n"
        "a = np.fft.irfft(np.abs(np.fft.rfft(p)) ** 2, n=4)\n"
        "a = (a - a.min()) / (a.max() - a.min())\n"
        "print(' '.join(repr(float(v)) for v in a))\n",
        { quorvex_test::ArrayOf("image", "float32", image) }));
    // Only the four data values are compared; the stored row also ends in two reserved ones.
    for (std::size_t i = 0; i < 4; ++i) {
        double expected = 0;
        ASSERT_TRUE(numpy >> expected);
        EXPECT_NEAR(ours[i], expected, 1e-5) << i;
    }
    // Lag 0 is the sum of squares, which no other lag exceeds, so the scaling takes it to 1.
    EXPECT_FLOAT_EQ(ours[0], 1.0f);
}

TEST_F(WindowTest, GuardPlanesRunLinearlyFromTheLastDataPlaneToTheFirstAcrossTheWrap)
{
    XFFTVolume volume(2, 1, 8);
    volume.Fill(-1);
    {
        XLock lock(volume, kWriteLock);
        for (std::size_t x = 0; x < 2; ++x) {
            // Planes 2 to 5 are the data; 0, 1, 6 and 7 stay at -1 as the guards to be filled.
            volume(x, 0, 2) = 10;
            volume(x, 0, 3) = 20;
            volume(x, 0, 4) = 40;
            volume(x, 0, 5) = 50;
        }
    }
    XFFTVolume untouched(volume);
    // With no guard planes asked for, nothing may change, so the -1 planes remain.
    untouched.InterpolateNewLayers(0);
    EXPECT_EQ(untouched.FindMin(), -1.0f);

    volume.InterpolateNewLayers(2);
    // From plane 5 (50) across the wrap to plane 2 (10) there are five steps of -8: planes 6, 7, 0
    // and 1 become 42, 34, 26 and 18.
    const float expected[8] = { 26, 18, 10, 20, 40, 50, 42, 34 };
    XLock lock(volume, kReadLock);
    for (std::size_t z = 0; z < 8; ++z) {
        EXPECT_FLOAT_EQ(volume(0, 0, z), expected[z]) << z;
        // Index 3 is a reserved value past the width of 2; it must match column 1 on the data
        // planes as well as the guards.
        EXPECT_EQ(volume(3, 0, z), volume(1, 0, z));
    }
}

TEST_F(WindowTest, GuardColumnsRunLinearlyFromTheLastDataColumnToTheFirstAcrossTheWrap)
{
    XFFTVolume volume(8, 2, 2);
    volume.Fill(-1);
    {
        XLock lock(volume, kWriteLock);
        for (std::size_t z = 0; z < 2; ++z)
            for (std::size_t y = 0; y < 2; ++y) {
                // The rows start at 10, 20, 30 and 40, so a value interpolated from a neighbouring
                // row would show.
                const float row = float(10 * (1 + y + 2 * z));
                for (std::size_t x = 0; x < 5; ++x)
                    volume(x, y, z) = row + float(x);
            }
    }
    XFFTVolume untouched(volume);
    // The argument is the number of data columns, not of guards as for the layers; 8 equals the
    // width and leaves none to fill.
    untouched.InterpolateNewColumns(8);
    EXPECT_EQ(untouched.FindMin(), -1.0f);

    // Columns 5 to 7 of each row step from its column 4 back to its column 0 in four equal steps.
    volume.InterpolateNewColumns(5);
    XLock lock(volume, kReadLock);
    for (std::size_t z = 0; z < 2; ++z)
        for (std::size_t y = 0; y < 2; ++y) {
            const float row = float(10 * (1 + y + 2 * z));
            EXPECT_FLOAT_EQ(volume(5, y, z), row + 3) << y << "," << z;
            EXPECT_FLOAT_EQ(volume(6, y, z), row + 2) << y << "," << z;
            EXPECT_FLOAT_EQ(volume(7, y, z), row + 1) << y << "," << z;
            // The reserved values, unlike those in the layer test, are left as they were.
            EXPECT_EQ(volume(8, y, z), -1.0f);
            EXPECT_EQ(volume(3, y, z), row + 3);
        }
}

} // namespace
