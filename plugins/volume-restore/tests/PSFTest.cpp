// The point-spread function: its Bessel function and pupil integral against scipy, the layout of its planes,
// its unit sum and the optics it refuses.

#include "VolumeRestoreGlobals.h"
#include "XCalculatePSF.h"
#include "XComplexIntegrator.h"
#include "XFFTVolume.h"
#include "XInterpolatedArray.h"
#include "memory/XMemoryManager.h"

#include "foundation/Failure.h"
#include "support/FailureOf.h"
#include "support/NumpyScript.h"
#include "toolbox/base/ParallelFor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using quorvex_test::FailureOf;

namespace {

class PSFTest : public ::testing::Test {
protected:
    XMemoryManager manager;
};

// Records the defocus of every profile sample and answers a flat profile.
class RecordingPSF : public XCalculatePSF {
public:
    // The constant profile means that any zero in the volume comes from the layout and not from
    // the optics. The method is const and may be called from several threads at once, hence the
    // mutable set and the mutex around it.
    double PSF(double, double z) const override
    {
        std::lock_guard<std::mutex> hold(guard);
        zs.insert(z);
        return 1.0;
    }
    mutable std::mutex guard;
    mutable std::set<double> zs;
};

TEST_F(PSFTest, BesselJ0AndThePupilIntegralMatchScipy)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is not available to /usr/bin/python3";
    const std::vector<double> xs = { 0.0, 0.5, 2.4048, 5.0, 7.99, 8.0, 12.5, 40.0 };
    std::istringstream j0(
        quorvex_test::NumpyOutput("import scipy.special\nfor v in scipy.special.j0(xs): print(repr(float(v)))\n",
            { quorvex_test::ArrayOf("xs", "float64", xs) }));
    // The script prints one value for each x in the order of xs, so the stream is read in step
    // with this loop.
    for (double x : xs) {
        double expected = 0;
        ASSERT_TRUE(j0 >> expected);
        EXPECT_NEAR(XCalculatePSF::BesselJ0(x), expected, 1e-7) << x;
    }

    // The optics are left at their defaults, which have to agree with n, M, NA and lam in the
    // script below; a changed default needs the same change there.
    XCalculatePSF psf;
    const std::vector<double> points = { 0, 0, 2e-7, 0, 0, 3e-7, 4e-7, -8e-7, 1e-6, 1.2e-6 }; // (r, z) pairs
    std::ostringstream script;
    script << "import scipy.integrate, scipy.special\n"
              "n, M, NA, lam = 1.515, 63.0, 1.4, 5.15e-7\n"
              "t = NA / np.sqrt(M * M - NA * NA)\n"
              "k = 6.2831854 / lam\n"
              "for r, z in points.reshape(-1, 2):\n"
              "    L = k * t * r\n"
              "    def f(rho):\n"
              "        s = rho * NA / n\n"
              "        c = np.sqrt(complex(1 - s * s, -0.0))\n"
              "        return rho * scipy.special.j0(rho * L) * np.exp(1j * k * n * z * c)\n"
              "    re = scipy.integrate.quad(lambda p: f(p).real, 0, 1, epsabs=1e-12)[0]\n"
              "    im = scipy.integrate.quad(lambda p: f(p).imag, 0, 1, epsabs=1e-12)[0]\n"
              "    print(repr(re), repr(im))\n";
    std::istringstream quad(
        quorvex_test::NumpyOutput(script.str(), { quorvex_test::ArrayOf("points", "float64", points) }));
    for (std::size_t i = 0; i < points.size(); i += 2) {
        double re = 0, im = 0;
        ASSERT_TRUE(quad >> re >> im);
        const std::complex<double> ours = psf.PupilIntegral(points[i], points[i + 1]);
        // At the origin the integrand is just rho and the integral is 0.5, so the tolerance is 0.2
        // percent of that peak, or 0.001, at each point.
        EXPECT_NEAR(ours.real(), re, 2e-3 * 0.5) << i;
        EXPECT_NEAR(ours.imag(), im, 2e-3 * 0.5) << i;
    }
    // The function is the squared magnitude of the pupil integral, about 0.5 * 0.5. The tolerance
    // is tighter than the 1.4e-9 by which the expected value differs from 0.25, so an exact 0.25
    // would fail.
    EXPECT_NEAR(psf.PSF(0, 0), 0.2500000014, 5e-11);
}

TEST_F(PSFTest, IntegratorStopsEarlyOnExactAndZeroIntegrands)
{
    // Static, so that the lambdas can count their calls without a capture.
    static int calls;
    XComplexIntegrator integrator;
    integrator.SetMaxIter(30);
    integrator.SetTermError(0.001);
    integrator.SetFunction([](double x, long) { return ++calls, std::complex<double>(x, 0); }, 0);
    calls = 0;
    EXPECT_NEAR(integrator.Integrate(0, 1).real(), 0.5, 1e-15);
    // The two ends come first, then the midpoint, then the two quarter points. A straight line is
    // integrated exactly from the start, so the estimates agree and the work ends after 5 calls.
    EXPECT_EQ(calls, 2 + 1 + 2); // levels 1 to 3
    integrator.SetFunction([](double, long) { return ++calls, std::complex<double>(0, 0); }, 0);
    calls = 0;
    EXPECT_EQ(integrator.Integrate(0, 1), std::complex<double>(0, 0));
    // Each level from the third on doubles the new points, 65 calls in all. A zero integrand thus
    // ends well short of the 30 levels allowed, though later than the straight line does.
    EXPECT_EQ(calls, 2 + 1 + 2 + 4 + 8 + 16 + 32); // levels 1 to 7
}

TEST_F(PSFTest, InterpolatedArrayIsZeroBeyondItsSamples)
{
    XInterpolatedArray profile;
    EXPECT_EQ(profile.GetSamplePoint(0), 0.0);
    const double samples[] = { 4, 2, 1 };
    profile.SetSampleData(samples, 3);
    profile.SetSpacing(0.25);
    // 0.125 / 0.25 is 0.5, halfway between samples 4 and 2, which gives 3. Likewise 0.375 lies
    // halfway between 2 and 1. Position 0.5 falls on the last sample, which has no right
    // neighbour, and already reads as 0.
    EXPECT_EQ(profile.GetSamplePoint(0.125), 3.0);
    EXPECT_EQ(profile.GetSamplePoint(0.375), 1.5);
    EXPECT_EQ(profile.GetSamplePoint(0.5), 0.0);
    EXPECT_EQ(profile.GetSamplePoint(-1), 0.0);
}

// The samples of a plane are shared over the processors; the volume is the same as from one thread.
TEST_F(PSFTest, SamplesTakenInParallelGiveTheSameVolume)
{
    const auto make = [](int workers) {
        toolbox::SetParallelWorkers(workers);
        XFFTVolume volume(48, 32, 4);
        volume.Fill(0);
        XCalculatePSF().MakePSF(volume);
        toolbox::SetParallelWorkers(0);
        XLock lock(volume, kReadLock);
        return std::vector<float>(volume.Elements(), volume.Elements() + volume.GetCount());
    };
    // The floats are compared for exact equality, so neither the samples nor the order in which
    // they are summed may depend on the number of workers.
    const std::vector<float> alone = make(1);
    EXPECT_EQ(make(4), alone);
    EXPECT_EQ(make(0), alone);
}

TEST_F(PSFTest, PlanesAndQuadrantsAreLaidOutAroundTheOrigin)
{
    RecordingPSF psf;
    psf.planeSpacing = 1e-7;
    XFFTVolume volume(64, 32, 4);
    volume.Fill(0);
    psf.MakePSF(volume);
    // Four planes at a spacing of 1e-7 run from -2 to 1 steps around the focus. The set shows
    // which depths were sampled, not which plane holds them.
    EXPECT_EQ(psf.zs, (std::set<double> { -2e-7, -1e-7, 0, 1e-7 }));
    XLock lock(volume, kReadLock);
    for (std::size_t z = 0; z < 4; ++z)
        for (std::size_t y = 0; y < 32; ++y)
            for (std::size_t x = 0; x < 64; ++x) {
                // The function fills a square of the plane's height, 32, split at the origin:
                // columns 0 to 15 and, wrapped round, 48 to 63. The columns between stay zero.
                // Rows 0 and 31 are at most one row from the origin, so their farthest sample is
                // about 16 pixels out, inside the half diagonal of about 22.6.
                if (x >= 16 && x <= 47) {
                    ASSERT_EQ(volume(x, y, z), 0.0f) << x;
                } else if (y == 0 || y == 31) {
                    // Beyond half the diagonal of a 32 by 32 plane the profile has no samples.
                    ASSERT_GT(volume(x, y, z), 0.0f) << x;
                }
            }
}

// The kernel the transforms apply is made of the image values alone: they sum to 1, so that a uniform field
// keeps its level through the blur at every width. numpy sums the same values independently.
TEST_F(PSFTest, FunctionHasUnitSumAndItsPeakAtTheOrigin)
{
    // The widths lie below, at and above the height of 32.
    for (std::size_t width : { 16u, 32u, 64u }) {
        XCalculatePSF psf;
        XFFTVolume volume(width, 32, 6);
        volume.Fill(0);
        psf.MakePSF(volume);
        EXPECT_NEAR(volume.FindImageSum(), 1.0, 1e-5) << width;
        // The lambda holds its lock just long enough to read the value at the origin, so no lock
        // is left on the volume for the calls that follow.
        EXPECT_EQ(volume.FindMax(), [&] {
            XLock lock(volume, kReadLock);
            return volume(0, 0, 0);
        }()) << width;
        EXPECT_TRUE(std::isfinite(volume.FindMin()));
        EXPECT_EQ(psf.progress.GetTotalProgress(), 0);

        if (quorvex_test::HaveNumpy()) {
            std::vector<float> stored(volume.GetCount());
            {
                XLock lock(volume, kReadLock);
                std::copy(volume.Elements(), volume.Elements() + stored.size(), stored.begin());
            }
            // Stored rows are width + 2 floats long, so the slice drops the last two columns
            // before summing. The zero-frequency term of the transform is the plain sum of the
            // values.
            const std::string script = "v = stored.reshape(6, 32, " + std::to_string(width + 2) + ")[:, :, :"
                + std::to_string(width) + "].astype(np.float64)\nprint(repr(float(np.fft.rfftn(v)[0, 0, 0].real)))\n";
            EXPECT_NEAR(
                std::stod(quorvex_test::NumpyOutput(script, { quorvex_test::ArrayOf("stored", "float32", stored) })),
                1.0, 1e-5)
                << width;
        }

        // The volume becomes the kernel in the frequency domain, the form handed to
        // FourierConvolution. With a unit sum a field of 100 must stay at 100, and checking both
        // extremes covers every image value.
        volume.FourierTransform();
        XFFTVolume field(width, 32, 6);
        field.Fill(100);
        field.FourierConvolution(volume);
        float lowest = 0, highest = 0;
        field.FindImageMinMax(lowest, highest);
        EXPECT_NEAR(lowest, 100.0f, 0.01f) << width;
        EXPECT_NEAR(highest, 100.0f, 0.01f) << width;
    }

    gRB = 20000;
    XFFTVolume odd(8, 8, 3);
    odd.Fill(0);
    // The three-plane volume is refused with gRB + 8, while the volumes of four and six planes
    // above are accepted. The maximum of 0 shows that nothing was written first.
    EXPECT_EQ(FailureOf([&] { XCalculatePSF().MakePSF(odd); }), 20008);
    EXPECT_EQ(odd.FindMax(), 0.0f);
}

TEST_F(PSFTest, OpticsWithoutAValidFunctionAreRefusedBeforeTheVolumeChanges)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        void (*spoil)(XCalculatePSF&);
    };
    static double spoilt;
    const Case cases[] = {
        { "aperture at the immersion index", [](XCalculatePSF& p) { p.numericalAperture = p.refractiveIndex; } },
        { "no wavelength", [](XCalculatePSF& p) { p.wavelength = 0; } },
        { "no pixel size", [](XCalculatePSF& p) { p.pixelSpacing = 0; } },
        { "not a number", [](XCalculatePSF& p) { p.magnification = spoilt; } },
    };
    // Has to be set before the loop, because the last case reads it when its lambda runs. It is
    // static so that the lambda needs no capture.
    spoilt = nan;
    for (const Case& c : cases) {
        XCalculatePSF psf;
        c.spoil(psf);
        XFFTVolume volume(8, 8, 2);
        volume.Fill(0);
        EXPECT_EQ(FailureOf([&] { psf.MakePSF(volume); }), paramErr) << c.name;
        // The volume was filled with zeros, so a maximum of 0 after the refusal means no positive
        // value reached it.
        EXPECT_EQ(volume.FindMax(), 0.0f) << c.name;
    }
}

} // namespace
