// The numerical pieces under the haze removal: Bessel J0 and the defocus pupil integral against scipy, the
// integrator's evaluation points and stop rules, the interpolated profile and the profile text reader.

#include "CComplexIntegrator.h"
#include "CDeconvolver.h"
#include "CInterpolatedArray.h"
#include "HazeTestSupport.h"

#include "foundation/Failure.h"
#include "support/FailureOf.h"
#include "support/NumpyScript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

using quorvex_test::FailureOf;

namespace {

// The x of each call to Recording or Zero, in call order. The integrator takes a plain function
// and one long, so the points are kept in a global. A test has to clear it before the run it wants
// to check.
std::vector<double> gPoints;

// Returns x + i. The trapezoid rule is exact for a linear real part and a constant imaginary part,
// so each level's sum can be checked along with its points.
std::complex<double> Recording(double x, long)
{
    gPoints.push_back(x);
    return { x, 1.0 };
}

std::complex<double> Zero(double x, long)
{
    gPoints.push_back(x);
    return 0.0;
}

std::complex<double> One(double, long)
{
    return 1.0;
}

// Turns about 64 times over [0, 1], roughly two turns for each of the 33 points that levels 1 to 6
// take.
std::complex<double> Wiggle(double x, long)
{
    return std::exp(std::complex<double>(0, 400.0 * x));
}

TEST(PSFIntegration, BesselJ0MatchesScipy)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is not available to /usr/bin/python3";
    // The values include both signs, both sides of 8 and a point close to the first zero at
    // 2.4048. Near a zero a relative error means little, so the tolerance is absolute.
    const std::vector<double> xs = { 0.0, 0.3, -1.7, 2.4048, 5.0, 7.999, 8.0, -8.0, 12.5, 40.0, 333.3 };
    std::istringstream j0(quorvex_test::NumpyOutput(
        "import scipy.special\nfor v in scipy.special.j0(xs): print(repr(float(v)))\n",
        { quorvex_test::ArrayOf("xs", "float64", xs) }));
    for (double x : xs) {
        double expected = 0;
        // The script prints one value per x in the order of xs. Output that ends early stops the
        // test here instead of being compared with 0.
        ASSERT_TRUE(j0 >> expected);
        EXPECT_NEAR(CDeconvolver::BessJ0(x), expected, 2e-8) << x;
    }
}

// The engine's integrand over the pupil, real and imaginary parts, against scipy.integrate.quad, with and without
// the sample-depth term; and PSF as the squared modulus within the engine's tolerance.
TEST(PSFIntegration, PupilIntegralMatchesQuad)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is not available to /usr/bin/python3";
    // (r, z, depth) triples, metres.
    const std::vector<double> points = { 0, 0, 0, 1.5e-7, -5e-7, 0, 4e-7, 1e-6, 0, 2e-7, -1.5e-6, 0, 1e-7, 5e-7, 3e-6 };
    std::ostringstream script;
    // The indices 1.515 and 1.33 are not set on the engine below, so the comparison relies on its
    // defaults being the same. The -0.0 imaginary part picks the branch of the root: once p * NA
    // exceeds ns, from p = 1.33 / 1.4 = 0.95, cs becomes negative imaginary. With a positive depth
    // the exponential then grows with p, where +0.0 would make it decay.
    script << "import scipy.integrate, scipy.special\n"
              "no, ns, M, NA, lam = 1.515, 1.33, 63.0, 1.4, 5.2e-7\n"
              "t = NA / np.sqrt(M * M - NA * NA)\n"
              "k = 2 * np.pi / lam\n"
              "for r, z, d in points.reshape(-1, 3):\n"
              "    b = k * t * r\n"
              "    def f(p):\n"
              "        co = np.sqrt(complex(1 - (p * NA / no) ** 2, -0.0))\n"
              "        w = no * z * co\n"
              "        if d != 0:\n"
              "            cs = np.sqrt(complex(1 - (p * NA / ns) ** 2, -0.0))\n"
              "            w += ns * d * (cs - (no / ns) ** 2 * co)\n"
              "        return p * scipy.special.j0(b * p) * np.exp(1j * k * w)\n"
              "    re = scipy.integrate.quad(lambda p: f(p).real, 0, 1, epsabs=1e-13, limit=200)[0]\n"
              "    im = scipy.integrate.quad(lambda p: f(p).imag, 0, 1, epsabs=1e-13, limit=200)[0]\n"
              "    print(repr(re), repr(im))\n";
    std::istringstream quad(
        quorvex_test::NumpyOutput(script.str(), { quorvex_test::ArrayOf("points", "float64", points) }));
    for (size_t i = 0; i < points.size(); i += 3) {
        double re = 0, im = 0;
        ASSERT_TRUE(quad >> re >> im);
        CDeconvolver engine;
        engine.SetLensMagnification(63.0);
        engine.SetNumericalAperture(1.4);
        engine.SetWavelength(5.2e-7);
        engine.SetSampleDepth(points[i + 2]);
        const double psf = engine.PSF(points[i], points[i + 1]);
        // The relative part allows for the engine's own stop tolerance; the 1e-9 keeps the check
        // meaningful where the intensity is almost zero.
        EXPECT_NEAR(psf, re * re + im * im, 2e-3 * (re * re + im * im) + 1e-9) << i / 3;
        // The working values PSF left behind drive the integrand; integrated tightly it is scipy's integral.
        CComplexIntegrator tight;
        // The engine's address travels through the integrand's long argument, so a long must be as
        // wide as a pointer and the engine must stay alive while the integrator runs.
        tight.SetFunction(CDeconvolver::IntegrateAllComplex, reinterpret_cast<long>(&engine));
        tight.SetTermError(1e-11);
        tight.SetMaxIter(22);
        const std::complex<double> value = tight.Integrate(0.0, 1.0);
        // The error bound is absolute for parts below 1 and relative above, since the depth term
        // can make the integral large.
        EXPECT_NEAR(value.real(), re, 1e-8 * std::max(1.0, std::abs(re))) << i / 3;
        EXPECT_NEAR(value.imag(), im, 1e-8 * std::max(1.0, std::abs(im))) << i / 3;
    }
}

TEST(PSFIntegration, TrapzdEvaluatesLevelsInOrderAtTheirPoints)
{
    CComplexIntegrator integrator;
    integrator.SetFunction(Recording, 0);
    const double a = 2.0, b = 6.0;
    // Level 1 takes the two ends, the upper one first; each later level takes only the new
    // midpoints, in rising order. All of them are exact in binary, so they can be compared with
    // ==.
    const std::vector<std::vector<double>> levels = { { 6.0, 2.0 }, { 4.0 }, { 3.0, 5.0 }, { 2.5, 3.5, 4.5, 5.5 } };
    for (size_t n = 0; n < levels.size(); ++n) {
        gPoints.clear();
        // The levels must run from 1 upwards on one integrator, because each call refines the sum
        // before it: level 1 gives 4 / 2 * (6 + 2) = 16 for the real part, and level 2 gives (16 +
        // 4 * 4) / 2 = 16.
        const std::complex<double> sum = integrator.Trapzd(a, b, long(n + 1));
        EXPECT_EQ(gPoints, levels[n]) << "level " << n + 1;
        // x + i integrates to 16 + 4i over [2, 6]; the trapezoid rule is exact for it.
        EXPECT_NEAR(sum.real(), 16.0, 1e-12);
        EXPECT_NEAR(sum.imag(), 4.0, 1e-12);
    }
}

TEST(PSFIntegration, IntegrateStopRules)
{
    CComplexIntegrator integrator;
    EXPECT_EQ(FailureOf([&] { integrator.Integrate(0, 1); }), memFullErr); // no function

    integrator.SetFunction(One, 0);
    EXPECT_NEAR(std::abs(integrator.Integrate(0, 1) - 1.0), 0.0, 1e-5);
    EXPECT_FALSE(integrator.DidntTertminate());

    // Zero everywhere: returns at level 7, the first with j > 6, after 2 + 1 + 2 + 4 + 8 + 16 + 32 points.
    gPoints.clear();
    integrator.SetFunction(Zero, 0);
    EXPECT_EQ(integrator.Integrate(0, 1), std::complex<double>(0.0));
    EXPECT_EQ(gPoints.size(), 65u);

    integrator.SetFunction(One, 0);
    // One level is not enough even for a constant, whose first sum is already exact. The limit
    // stays on the integrator until it is set again below.
    integrator.SetMaxIter(1);
    EXPECT_EQ(FailureOf([&] { integrator.Integrate(0, 1); }), paramErr);

    // A fast oscillation does not settle within a few levels.
    integrator.SetFunction(Wiggle, 0);
    integrator.SetMaxIter(6);
    EXPECT_EQ(FailureOf([&] { integrator.Integrate(0, 1); }), paramErr);
}

TEST(PSFIntegration, InterpolatedArrayEndsAndBetween)
{
    CInterpolatedArray profile;
    std::vector<double> values(13);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = double(i * i);
    profile.SetSampleData(values.data(), long(values.size()));
    profile.SetStart(0.0);
    profile.SetSpacing(0.25);
    // The end is start + count * spacing = 13 * 0.25, one spacing past the last sample at 3.0.
    // Reading is still refused just above 3.0.
    EXPECT_DOUBLE_EQ(profile.GetEnd(), 3.25);
    EXPECT_DOUBLE_EQ(profile.GetSamplePoint(0.0), 0.0);
    EXPECT_DOUBLE_EQ(profile.GetSamplePoint(3.0), 144.0);
    EXPECT_DOUBLE_EQ(profile.GetSamplePoint(0.375), 2.5); // halfway between 1 and 4
    EXPECT_EQ(FailureOf([&] { profile.GetSamplePoint(3.0 + 1e-9); }), paramErr);
    EXPECT_EQ(FailureOf([&] { profile.GetSamplePoint(-1e-9); }), paramErr);

    // A single sample has no neighbour to interpolate with, so even the start point fails.
    profile.SetSampleData(values.data(), 1);
    EXPECT_EQ(FailureOf([&] { profile.GetSamplePoint(0.0); }), paramErr);
}

struct ProfileCase {
    const char* name;
    std::string text;
    long error; // of the first read
    // Compared only when error is 0; after a failed read the profile must still hold its earlier
    // samples.
    std::vector<double> samples;
};

std::string Numbers(int count, const char* each)
{
    std::string text = "{";
    for (int i = 0; i < count; ++i)
        text += std::string(i ? "," : "") + each;
    return text + "}\n";
}

TEST(PSFIntegration, ProfileTextReader)
{
    // The last number is read and checked but not kept, so 100 numbers give 99 samples. Leading
    // blanks count towards a number's length: 254 spaces and a digit make 255 characters and pass,
    // one more space fails. Text with nothing but white space gives eofErr, which sets the end of
    // the profiles apart from damage.
    const std::vector<ProfileCase> cases = {
        { "last number dropped", "{0.5, 0.25, 0}\n", 0, { 0.5, 0.25 } },
        { "text before the brace skipped", "radial profile\r\n{ 1,2 ,3}\r\n", 0, { 1, 2 } },
        { "closing brace as the last byte", "{1,2,3}", 0, { 1, 2 } },
        { "text after a number ignored", "{4 units,5x,6}\n", 0, { 4, 5 } },
        { "white space only", " \n\t\n", eofErr, {} },
        { "blank number", "{1, ,2}\n", paramErr, {} },
        { "empty number", "{1,,2}\n", paramErr, {} },
        { "no number", "{1,abc,2}\n", paramErr, {} },
        { "missing closing brace", "{1,2,3\n", paramErr, {} },
        { "text after the last profile", "stray text\n", paramErr, {} },
        { "100 numbers", Numbers(100, "1"), 0, std::vector<double>(99, 1.0) },
        { "101 numbers", Numbers(101, "1"), paramErr, {} },
        { "number of 255 characters", "{" + std::string(254, ' ') + "7,8}\n", 0, { 7 } },
        { "number of 256 characters", "{" + std::string(255, ' ') + "7,8}\n", paramErr, {} },
    };
    const double old[] = { 9, 9, 9 };
    for (const ProfileCase& c : cases) {
        haze_test::TextStream stream(c.text);
        CInterpolatedArray profile;
        profile.SetSampleData(old, 3);
        EXPECT_EQ(FailureOf([&] { profile.ReadFromText(*stream); }), c.error) << c.name;
        EXPECT_EQ(profile.GetSamples(), c.error ? std::vector<double>(old, old + 3) : c.samples) << c.name;
    }
    // After a good profile, only white space may follow.
    haze_test::TextStream two("{1,2}\n{3,4,5}\n\n");
    CInterpolatedArray profile;
    profile.ReadFromText(*two);
    // The first read stops after its closing brace, so this one goes on with the second profile
    // and replaces the samples instead of adding to them.
    profile.ReadFromText(*two);
    EXPECT_EQ(profile.GetSamples(), (std::vector<double> { 3, 4 }));
    EXPECT_EQ(FailureOf([&] { profile.ReadFromText(*two); }), eofErr);
}

} // namespace
