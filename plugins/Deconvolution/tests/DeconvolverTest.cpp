// The haze-removal engine: kernel sizes and sums from the optics, haze and removal against numpy and
// scipy.ndimage.correlate, the finishing settings, colour runs, the stack edges and the failures.

#include "HazeTestSupport.h"

#include "foundation/Failure.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CFPImage.h"
#include "imageops/CKernelFilter.h"
#include "support/FailureOf.h"
#include "support/NumpyScript.h"
#include "ImageOpsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <sstream>

using haze_test::ImageStack;
using haze_test::ModuleError;
using quorvex_test::FailureOf;

namespace {

// An engine whose point-spread function is scripted, counting its calls and the wavelengths it saw.
class ScriptedEngine : public CDeconvolver {
public:
    // When left empty, the engine's own point-spread function answers, still counted.
    std::function<double(double r, double z)> psf;
    long calls = 0;
    std::set<double> wavelengths;
    std::vector<std::pair<float, float>> stretches; // gain and offset after each removal
    // The wavelength is noted at the moment of the call, which shows what each channel of a colour
    // run was computed with.
    double PSF(double r, double z) override
    {
        ++calls;
        wavelengths.insert(GetWavelength());
        return psf ? psf(r, z) : CDeconvolver::PSF(r, z);
    }
    // Gain and offset are read after the base method returns, because an automatic stretch writes
    // them back during the removal. A removal that throws records nothing.
    void RemoveHaze(CGWorld* destination, long channel) override
    {
        CDeconvolver::RemoveHaze(destination, channel);
        stretches.emplace_back(GetGain(), GetOffset());
    }
};

// Gives each test an engine and a stack of patterned planes. The stack is declared before the
// engine, so the engine is destroyed first, while the list it was given still exists.
class DeconvolverTest : public testing::Test {
protected:
    // Module error codes are numbered from the resource base, so it is set before any test
    // compares them.
    void SetUp() override { gRB = haze_test::kBase; }

    // A deep grey plane of bits with a pattern of its own for each z.
    CGWorld* DeepPlane(short bits, int z) const
    {
        const Rect bounds = imageops_test::Bounds(width, height);
        auto* image = new CDeepGrayGWorld(&bounds, bits, nullptr, 0);
        // The pattern scales with the largest value of the depth, 4095 for 12 bits.
        imageops_test::SetValues(*image, PlaneValues(z, (1 << bits) - 1));
        return image;
    }
    // A Gaussian bead of sigma 3 on a background of a tenth of top, plus a small repeating
    // texture. The bead's centre is at (12 + 2z, 15 - z), so neighbouring planes differ and a
    // mixed-up plane order shows. The values stay within top: for 4095 the peak is at most 0.7 x
    // 4095 + 16 x 4095 / 400, about 3029.
    std::vector<UInt16> PlaneValues(int z, int top) const
    {
        std::vector<UInt16> values;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const double bead = std::exp(-((x - 12 - 2 * z) * (x - 12 - 2 * z) + (y - 15 + z) * (y - 15 + z)) / 18.0);
                values.push_back(UInt16(top * (0.1 + 0.6 * bead) + ((x * 7 + y * 13 + z * 5) % 17) * top / 400));
            }
        return values;
    }
    // Patterns count from 0 but the engine's planes from 1: focus layer 2 is the plane made with z
    // = 1.
    void Stack(int planes, short bits = 12)
    {
        for (int z = 0; z < planes; ++z)
            stack.Add(DeepPlane(bits, z));
        engine.SetGWorldList(&stack.list);
    }
    // The kernels of both sides as flat values with their sizes, for numpy.
    static void KernelsOf(const CPtrArray<CKernelFilter>& kernels, std::vector<double>& values, std::vector<int>& sizes)
    {
        // The array counts from 1. Its order is kept, nearest plane first, because the numpy
        // script pairs kernel i with the plane i + 1 steps from the focus.
        for (long i = 1; i <= kernels.GetNumItems(); ++i) {
            const CKernelFilter* kernel = kernels.NthItem(i);
            values.insert(values.end(), kernel->GetKernel().begin(), kernel->GetKernel().end());
            sizes.push_back(int(kernel->GetWidth()));
        }
    }
    // The sum of one side only; it is the total of both sides that the engine brings to 1.
    static double KernelSum(const CPtrArray<CKernelFilter>& kernels)
    {
        double sum = 0;
        for (long i = 1; i <= kernels.GetNumItems(); ++i)
            for (double v : kernels.NthItem(i)->GetKernel())
                sum += v;
        return sum;
    }
    // The pixels are copied out while the image is locked, so the result stays usable after the
    // engine replaces its haze image.
    static std::vector<float> FloatValues(const CFPImage* image)
    {
        Rect size;
        image->GetSizeRect(&size);
        image->Lock();
        const float* values = image->GetBaseAddress();
        std::vector<float> all(values, values + image->GetPixelCount());
        image->Unlock();
        return all;
    }

    // Not constant, so that a test can choose smaller planes; it must do so before calling Stack.
    short width = 40, height = 36;
    ImageStack stack;
    ScriptedEngine engine;
};

// Runs the engine's own point-spread function, as no script is set, over four sets of optics.
// Focus 3 of 5 planes with two neighbours each side gives four kernels every time.
TEST_F(DeconvolverTest, KernelsFromTheOpticsAreOddBoundedAndSumToOne)
{
    struct Optics {
        double rStep, zStep, na, magnification;
    };
    const Optics table[] = { { 6e-8, 5e-7, 1.3, 100 }, { 2e-7, 5e-7, 1.3, 100 }, { 1e-7, 2e-6, 1.4, 63 },
        { 3e-7, 1e-6, 0.75, 40 } };
    Stack(5);
    for (const Optics& optics : table) {
        engine.SetRStep(optics.rStep);
        engine.SetZStep(optics.zStep);
        engine.SetNumericalAperture(optics.na);
        engine.SetLensMagnification(optics.magnification);
        engine.SetLayerRange(2, 2);
        engine.SetFocusLayer(3);
        engine.calls = 0;
        engine.MakeFilters();
        ASSERT_EQ(engine.FiltersAbove().GetNumItems(), 2);
        ASSERT_EQ(engine.FiltersBelow().GetNumItems(), 2);
        // Each kernel samples one radial profile of 13 to 49 points, so four kernels need between
        // 52 and 196 calls.
        EXPECT_GE(engine.calls, 4 * 13);
        EXPECT_LE(engine.calls, 4 * 49);
        for (const CPtrArray<CKernelFilter>* side : { &engine.FiltersAbove(), &engine.FiltersBelow() })
            for (long i = 1; i <= side->GetNumItems(); ++i) {
                const long size = side->NthItem(i)->GetWidth();
                // An odd size has a centre pixel, so the kernel reaches equally far on both sides
                // of the pixel it is applied to.
                EXPECT_EQ(size % 2, 1);
                EXPECT_GE(size, 3);
                EXPECT_LE(size, 15);
            }
        // With a total of 1 over both sides, the haze of a flat stack has the brightness of the
        // stack itself, and the removal factor means the same for any optics.
        EXPECT_NEAR(KernelSum(engine.FiltersAbove()) + KernelSum(engine.FiltersBelow()), 1.0, 1e-12);
    }
}

// 13 samples at least (3 x 3), 49 at most (15 x 15), and the border the planes above widen by one.
TEST_F(DeconvolverTest, ProfileLengthsKernelSizesAndBorder)
{
    Stack(5);
    struct Case {
        const char* name;
        std::function<double(double, double)> psf;
        long samples, size, border;
    };
    // The border is half the kernel size, rounded down, plus one: 3 gives 2, 5 gives 3 and 15
    // gives 8. In the last case samples lie 1.5e-8 apart, so samples 0 to 19 are 1 and sample 20
    // is the first at 0, which makes 21 calls.
    const Case cases[] = {
        { "falls at once", [](double r, double) { return r == 0 ? 1.0 : 0.001; }, 13, 3, 2 },
        { "never falls", [](double, double) { return 1.0; }, 49, 15, 8 },
        { "falls after 20 samples", [](double r, double) { return r < 19.5 * 1.5e-8 ? 1.0 : 0.0; }, 21, 5, 3 },
    };
    for (const Case& c : cases) {
        engine.psf = c.psf;
        engine.SetLayerRange(2, 2);
        engine.SetFocusLayer(3);
        engine.calls = 0;
        engine.MakeFilters();
        // Two planes above and two below each get a profile of their own. The scripted functions
        // ignore z, so all four have the same length.
        EXPECT_EQ(engine.calls, 4 * c.samples) << c.name;
        EXPECT_EQ(engine.FiltersAbove().NthItem(2)->GetWidth(), c.size) << c.name;
        EXPECT_EQ(engine.GetBorder(), c.border) << c.name;
    }
    // Only planes below: no + 1.
    engine.psf = cases[1].psf;
    // The range of two each side is still set, but the first plane has none above it. The 15 x 15
    // kernels then give a border of 15 / 2 = 7.
    engine.SetFocusLayer(1);
    engine.MakeFilters();
    EXPECT_EQ(engine.FiltersAbove().GetNumItems(), 0);
    EXPECT_EQ(engine.FiltersBelow().GetNumItems(), 2);
    EXPECT_EQ(engine.GetBorder(), 7);
}

// The range asked for is a wish: the counts in use are cut to the planes present on each side of
// the focus.
TEST_F(DeconvolverTest, StackEdgesUseTheNeighboursThatExist)
{
    Stack(3);
    engine.SetLayerRange(3, 3); // no focus yet: stored only
    EXPECT_EQ(engine.GetUsedAbove(), 0);
    // Three neighbours are asked for each side, but from plane 1 of 3 there are none above and two
    // below.
    engine.SetFocusLayer(1);
    EXPECT_EQ(engine.GetUsedAbove(), 0);
    EXPECT_EQ(engine.GetUsedBelow(), 2);
    engine.SetFocusLayer(3);
    EXPECT_EQ(engine.GetUsedAbove(), 2);
    EXPECT_EQ(engine.GetUsedBelow(), 0);
    // Once a focus is set, a new range takes effect at once, without setting the focus again.
    engine.SetLayerRange(1, 1);
    EXPECT_EQ(engine.GetUsedAbove(), 1);

    // One plane: a kernel each side, both applied to the plane itself. On a flat plane the kernels, summing to 1
    // together, give the plane's value inside; the edge, which each kernel leaves unblurred, gets it twice.
    ImageStack one;
    const Rect bounds = imageops_test::Bounds(width, height);
    one.Add(new CDeepGrayGWorld(&bounds, 12, nullptr, 0));
    imageops_test::SetValues(*one.images[0], std::vector<UInt16>(size_t(width * height), 300));
    ScriptedEngine single;
    // The function may weigh the two sides differently. Whatever share s one kernel has, the other
    // has 1 - s, and 300s + 300(1 - s) is still 300.
    single.psf = [](double r, double z) { return std::exp(-r / 5e-8) * (z < 0 ? 1.0 : 2.0); };
    single.SetGWorldList(&one.list);
    single.SetLayerRange(0, 0);
    single.SetFocusLayer(1);
    single.MakeFilters();
    ASSERT_EQ(single.FiltersAbove().GetNumItems(), 1);
    ASSERT_EQ(single.FiltersBelow().GetNumItems(), 1);
    single.CalculateHaze(1);
    const std::vector<float> haze = FloatValues(single.GetHazeImage());
    // Row 18, column 20 is the middle of the plane, out of reach of the edge even for a 15 x 15
    // kernel.
    EXPECT_NEAR(haze[size_t(18 * width + 20)], 300.0f, 1e-3f);
    // Exact, since the corner is 300 + 300 with no kernel arithmetic, and floats hold such whole
    // numbers exactly.
    EXPECT_EQ(haze[0], 600.0f);
}

// Planes smaller than their kernels: no pixel is within a kernel's reach, so the haze is the neighbours as they
// are, and the border blanks the whole result, with or without the automatic stretch.
TEST_F(DeconvolverTest, PlanesSmallerThanTheKernelsAreBlankedWhole)
{
    // Both sides are shorter than 15, so a 15 x 15 kernel fits nowhere. The sizes must change
    // before Stack makes the planes.
    width = 9;
    height = 11;
    Stack(3, 12);
    engine.psf = [](double, double) { return 1.0; }; // 15 x 15 kernels
    engine.SetFocusLayer(2);
    engine.MakeFilters();
    ASSERT_EQ(engine.FiltersAbove().NthItem(1)->GetWidth(), 15);
    engine.CalculateHaze(1);
    const std::vector<float> haze = FloatValues(engine.GetHazeImage());
    const std::vector<UInt16> above = PlaneValues(0, 4095), below = PlaneValues(2, 4095);
    // Compared exactly: the sum of two 12-bit values is at most 8190, which a float holds without
    // rounding.
    for (size_t i = 0; i < haze.size(); ++i)
        ASSERT_EQ(haze[i], float(above[i]) + float(below[i])) << i;
    const Rect bounds = imageops_test::Bounds(width, height);
    for (bool automatic : { true, false }) {
        engine.SetAutoContrast(automatic);
        CDeepGrayGWorld result(&bounds, 12, nullptr, 0);
        // Filled with 7 first, so that the zeros found later must have been written by the removal
        // and are not left from a new image.
        imageops_test::SetValues(result, std::vector<UInt16>(size_t(width * height), 7));
        engine.RemoveHaze(&result, 1);
        EXPECT_EQ(imageops_test::ValuesOf<UInt16>(result), std::vector<UInt16>(size_t(width * height), 0)) << automatic;
    }
}

// Haze and removal on 3- and 5-plane stacks as numpy computes them with scipy.ndimage.correlate inside the
// kernels' reach (pixels nearer the edge keep their unblurred values).
TEST_F(DeconvolverTest, HazeAndRemovalMatchScipy)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is not available to /usr/bin/python3";
    // Focus 2 of 3 uses one plane each side, focus 3 of 5 uses two, so the longer stack also
    // checks that kernels and planes are paired in the right order.
    for (int planes : { 3, 5 }) {
        ImageStack planeStack;
        ScriptedEngine run;
        for (int z = 0; z < planes; ++z)
            planeStack.Add(DeepPlane(12, z));
        run.SetGWorldList(&planeStack.list);
        run.SetRStep(1e-7);
        run.SetLayerRange(2, 2);
        run.SetFocusLayer(planes == 3 ? 2 : 3);
        // The result is (plane - 0.9 x haze + 100) x 1.5: a plane value of 1000 with haze 900
        // gives (1000 - 810 + 100) x 1.5 = 435. The automatic stretch is off because it would
        // replace this gain and offset.
        run.SetRemoval(0.9);
        run.SetAutoContrast(false);
        run.SetGain(1.5f);
        run.SetOffset(100.0f);
        run.MakeFilters();
        run.CalculateHaze(1);
        const Rect bounds = imageops_test::Bounds(width, height);
        CDeepGrayGWorld result(&bounds, 12, nullptr, 0);
        run.RemoveHaze(&result, 1);

        std::vector<UInt16> all;
        for (int z = 0; z < planes; ++z) {
            const std::vector<UInt16> plane = PlaneValues(z, 4095);
            all.insert(all.end(), plane.begin(), plane.end());
        }
        // The kernels are taken from the engine itself, so the script checks the blurring and the
        // finishing, not how the kernels were made.
        std::vector<double> above, below;
        std::vector<int> aboveSizes, belowSizes;
        KernelsOf(run.FiltersAbove(), above, aboveSizes);
        KernelsOf(run.FiltersBelow(), below, belowSizes);
        std::ostringstream script;
        // The focus is passed counted from 0, to index the planes in Python. The padding mode of
        // correlate has no effect on the result, as only pixels whose whole kernel lies inside the
        // plane are copied back. Sums are kept in 32-bit floats like the engine's haze image.
        script << "import scipy.ndimage\n"
                  "w, h, f, border = "
               << width << ", " << height << ", " << run.GetFocusLayer() - 1 << ", " << run.GetBorder()
               << "\n"
                  "P = planes.astype(np.float32).reshape(-1, h, w)\n"
                  "def kernels(flat, sizes):\n"
                  "    out, at = [], 0\n"
                  "    for s in sizes:\n"
                  "        out.append(flat[at:at + s * s].reshape(s, s)); at += s * s\n"
                  "    return out\n"
                  "def blur(p, k):\n"
                  "    r = k.shape[0] // 2\n"
                  "    out = p.astype(np.float64)\n"
                  "    c = scipy.ndimage.correlate(p.astype(np.float64), k, mode='constant')\n"
                  "    out[r:h - r, r:w - r] = c[r:h - r, r:w - r]\n"
                  "    return out.astype(np.float32)\n"
                  "haze = np.zeros((h, w), np.float32)\n"
                  "for i, k in enumerate(kernels(above, aboveSizes)): haze += blur(P[f - 1 - i], k)\n"
                  "for i, k in enumerate(kernels(below, belowSizes)): haze += blur(P[f + 1 + i], k)\n"
                  "out = (P[f] - np.float32(0.9) * haze + np.float32(100)) * np.float32(1.5)\n"
                  "out[:border, :] = 0; out[h - border:, :] = 0; out[:, :border] = 0; out[:, w - border:] = 0\n"
                  "out = np.clip(np.trunc(out), 0, 4095)\n"
                  "print(' '.join(repr(float(v)) for v in haze.ravel()))\n"
                  "print(' '.join(str(int(v)) for v in out.ravel()))\n";
        // The script prints the whole haze first and then the result, so the two loops below must
        // read from the stream in that order.
        std::istringstream reference(quorvex_test::NumpyOutput(script.str(),
            { quorvex_test::ArrayOf("planes", "uint16", all), quorvex_test::ArrayOf("above", "float64", above),
                quorvex_test::ArrayOf("below", "float64", below),
                quorvex_test::ArrayOf("aboveSizes", "int32", aboveSizes),
                quorvex_test::ArrayOf("belowSizes", "int32", belowSizes) }));
        const std::vector<float> haze = FloatValues(run.GetHazeImage());
        for (size_t i = 0; i < haze.size(); ++i) {
            double expected = 0;
            ASSERT_TRUE(reference >> expected);
            // A relative tolerance with a small absolute one: at a haze of 3000 it allows 0.031,
            // near zero still 0.001.
            ASSERT_NEAR(haze[i], expected, 1e-5 * std::fabs(expected) + 1e-3) << planes << " planes, pixel " << i;
        }
        const std::vector<UInt16> values = imageops_test::ValuesOf<UInt16>(result);
        int off = 0;
        for (size_t i = 0; i < values.size(); ++i) {
            int expected = 0;
            ASSERT_TRUE(reference >> expected);
            // The result is cut to whole numbers, so a tiny float difference can move a pixel by
            // one: 434.999 becomes 434 where 435.001 becomes 435.
            ASSERT_LE(std::abs(int(values[i]) - expected), 1) << planes << " planes, pixel " << i;
            off += values[i] != expected;
        }
        // At most 3 of the 40 x 36 = 1440 pixels may differ even by one, so a steady offset of one
        // grey step still fails.
        EXPECT_LE(off, 3) << planes << " planes: values one apart from rounding";
    }
}

// With a removal of 0 the haze has no weight, so the untouched gain and offset must give back the
// focus plane value for value, apart from the blanked frame.
TEST_F(DeconvolverTest, RemovalZeroLeavesThePlaneWithItsBorderBlanked)
{
    Stack(3, 12);
    engine.psf = [](double r, double) { return std::exp(-r / 1e-7); };
    engine.SetFocusLayer(2);
    engine.SetRemoval(0.0);
    engine.SetAutoContrast(false);
    engine.MakeFilters();
    engine.CalculateHaze(1);
    const Rect bounds = imageops_test::Bounds(width, height);
    CDeepGrayGWorld result(&bounds, 12, nullptr, 0);
    engine.RemoveHaze(&result, 1);
    const long border = engine.GetBorder();
    // Without a border the comparison below would not test the blanking at all.
    ASSERT_GT(border, 0);
    // Focus layer 2 is the plane with pattern z = 1.
    const std::vector<UInt16> plane = PlaneValues(1, 4095), values = imageops_test::ValuesOf<UInt16>(result);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool edge = x < border || y < border || x >= width - border || y >= height - border;
            const size_t i = size_t(y * width + x);
            ASSERT_EQ(values[i], edge ? 0 : plane[i]) << x << "," << y;
        }
}

// 2 x centre - upper - left + the constant: on a flat plane the constant itself inside.
TEST_F(DeconvolverTest, ShadowConstantFollowsTheDestination)
{
    struct Case {
        short bits; // 0: 8-bit grey
        int constant;
    };
    // The source is 12 bits deep in all three cases, so only the destination can change the
    // constant. On the flat plane 2 x 300 - 300 - 300 leaves nothing but that constant: half the
    // range for 8 bits, a quarter for 12 and 16.
    for (const Case c : { Case { 0, 128 }, Case { 12, 1024 }, Case { 16, 16384 } }) {
        const Rect bounds = imageops_test::Bounds(width, height);
        ImageStack flat;
        flat.Add(new CDeepGrayGWorld(&bounds, 12, nullptr, 0));
        imageops_test::SetValues(*flat.images[0], std::vector<UInt16>(size_t(width * height), 300));
        ScriptedEngine run;
        run.psf = [](double r, double) { return std::exp(-r / 1e-7); };
        run.SetGWorldList(&flat.list);
        run.SetFocusLayer(1);
        // No haze is taken away and no stretch applied, so the shadow step alone decides the
        // value.
        run.SetRemoval(0.0);
        run.SetAutoContrast(false);
        run.SetShadow(true);
        run.MakeFilters();
        run.CalculateHaze(1);
        std::unique_ptr<CGWorld> destination(c.bits ? new CDeepGrayGWorld(&bounds, c.bits, nullptr, 0)
                                                    : new CGWorld(&bounds, 8 | 0x80, nullptr, 0));
        run.RemoveHaze(destination.get(), 1);
        // The 8-bit grey image is read inverted, as 255 means black there: a stored 127 stands for
        // the brightness 128.
        const int inside = c.bits ? imageops_test::ValuesOf<UInt16>(*destination)[size_t(18 * width + 20)]
                                  : 255 - imageops_test::ValuesOf<UInt8>(*destination)[size_t(18 * width + 20)];
        EXPECT_EQ(inside, c.bits ? c.constant : std::min(c.constant, 255)) << c.bits;
    }
}

// A removal above 1 takes most of the plane below zero: the stretch still spreads what is left over the range.
TEST_F(DeconvolverTest, AutoContrastWritesGainAndOffsetBack)
{
    // Kernels and haze are made once and serve both removals, because the removal factor is
    // applied only in RemoveHaze.
    Stack(3, 12);
    engine.psf = [](double r, double) { return std::exp(-r / 1e-7); };
    engine.SetFocusLayer(2);
    engine.MakeFilters();
    engine.CalculateHaze(1);
    const Rect bounds = imageops_test::Bounds(width, height);
    for (const double removal : { 0.5, 3.0 }) {
        SCOPED_TRACE(removal);
        engine.SetRemoval(removal);
        // Set back on each pass, since the pass before left its stretch in the engine, and the
        // checks for a change compare with 1 and 0.
        engine.SetGain(1.0f);
        engine.SetOffset(0.0f);
        engine.SetAutoContrast(true);
        CDeepGrayGWorld result(&bounds, 12, nullptr, 0);
        engine.RemoveHaze(&result, 1);
        EXPECT_NE(engine.GetGain(), 1.0f);
        EXPECT_NE(engine.GetOffset(), 0.0f);
        // The stretch maps the inside onto the 12-bit range.
        const std::vector<UInt16> values = imageops_test::ValuesOf<UInt16>(result);
        EXPECT_GE(*std::max_element(values.begin(), values.end()), 4000);
        const long border = engine.GetBorder();
        long dark = 0, inside = 0;
        // Only the inside is counted; the blanked border is zero anyway and would swell the number
        // of dark pixels.
        for (int y = int(border); y < height - border; ++y)
            for (int x = int(border); x < width - border; ++x, ++inside)
                dark += values[size_t(y * width + x)] == 0;
        EXPECT_LT(dark, inside / 10) << "only the lowest pixels of the inside go black";

        // The same removal again with the written values and no stretch gives the same image.
        engine.SetAutoContrast(false);
        CDeepGrayGWorld again(&bounds, 12, nullptr, 0);
        engine.RemoveHaze(&again, 1);
        const std::vector<UInt16> repeated = imageops_test::ValuesOf<UInt16>(again);
        int apart = 0;
        for (size_t i = 0; i < values.size(); ++i)
            apart = std::max(apart, std::abs(int(values[i]) - int(repeated[i])));
        // One grey step is allowed, because both images are cut to whole numbers.
        EXPECT_LE(apart, 1);
    }
}

// Checks that each colour channel is run with its own wavelength and its own stretch, and what the
// engine holds afterwards.
TEST_F(DeconvolverTest, ColourRunUsesAWavelengthPerChannelAndKeepsTheLowestStretch)
{
    const Rect bounds = imageops_test::Bounds(width, height);
    for (int z = 0; z < 3; ++z) {
        auto* image = new CGWorld(&bounds, 32, nullptr, 0);
        std::vector<UInt32> words;
        const std::vector<UInt16> grey = PlaneValues(z, 255);
        // Red is the grey value, green half of it and blue three quarters plus the pixel index,
        // wrapped at 256: a grey of 100 at index 0 gives 100, 50 and 75. The channels differ so
        // that their stretches come out different.
        for (size_t i = 0; i < grey.size(); ++i)
            words.push_back(UInt32(grey[i]) << 16 | UInt32(grey[i] / 2) << 8 | UInt32((grey[i] * 3 / 4 + i) % 256));
        imageops_test::SetValues(*image, words);
        stack.Add(image);
    }
    engine.SetGWorldList(&stack.list);
    engine.psf = [](double r, double) { return std::exp(-r / 1e-7); };
    engine.SetFocusLayer(2);
    CGWorld result(&bounds, 32, nullptr, 0);
    // No MakeFilters or CalculateHaze comes before this: the colour run does both for each
    // channel, as the kernels depend on the wavelength.
    engine.DeconvolveColour(&result);
    EXPECT_EQ(engine.wavelengths, (std::set<double> { 4.56e-7, 5.2e-7, 6.2e-7 }));
    // The engine is left at this wavelength, so a caller that needs another one for its next
    // kernels has to set it again.
    EXPECT_DOUBLE_EQ(engine.GetWavelength(), 4.56e-7);
    ASSERT_EQ(engine.stretches.size(), 3u);
    // The start values lie far above any real stretch, so the first channel replaces them.
    float lowestGain = 1e30f, lowestOffset = 1e30f;
    for (auto [gain, offset] : engine.stretches) {
        lowestGain = std::min(lowestGain, gain);
        lowestOffset = std::min(lowestOffset, offset);
    }
    // The minimum of gain and offset is taken separately, so the two may come from different
    // channels.
    EXPECT_EQ(engine.GetGain(), lowestGain);
    EXPECT_EQ(engine.GetOffset(), lowestOffset);
    EXPECT_NE(engine.stretches[0].first, engine.stretches[2].first);
    // Grey stages are back after the run.
    EXPECT_EQ(engine.GetStagedProcess()->GetStageEnd(3), 100);

    // A grey destination is refused before anything changes.
    CGWorld grey(&bounds, 8 | 0x80, nullptr, 0);
    // A value the run would hardly produce everywhere, so an untouched image can be told from a
    // written one.
    imageops_test::SetValues(grey, std::vector<UInt8>(size_t(width * height), 77));
    EXPECT_EQ(FailureOf([&] { engine.DeconvolveColour(&grey); }), paramErr);
    EXPECT_EQ(imageops_test::ValuesOf<UInt8>(grey), std::vector<UInt8>(size_t(width * height), 77));
}

// Walks through the steps in their required order, stack, focus layer, kernels, haze, and checks
// that each missing one is reported by its own code. The later parts build on the engine state
// left by the earlier ones.
TEST_F(DeconvolverTest, FailuresAndWhatTheyLeave)
{
    EXPECT_EQ(FailureOf([&] { engine.SetFocusLayer(1); }), ModuleError(CDeconvolver::kNoStack));
    Stack(3);
    const Rect bounds = imageops_test::Bounds(width, height);
    CDeepGrayGWorld result(&bounds, 12, nullptr, 0);
    EXPECT_EQ(FailureOf([&] { engine.CalculateHaze(1); }), ModuleError(CDeconvolver::kNoFocusLayer));
    engine.SetFocusLayer(2);
    EXPECT_EQ(FailureOf([&] { engine.CalculateHaze(1); }), ModuleError(CDeconvolver::kNoKernels));
    EXPECT_EQ(FailureOf([&] { engine.RemoveHaze(&result, 1); }), ModuleError(CDeconvolver::kNoHaze));
    // A refused step must not leave the engine marked as busy.
    EXPECT_FALSE(engine.IsBusy());

    // A failure part way through the kernels clears them and the busy flag.
    engine.psf = [&](double r, double) {
        // The count is raised before the script runs, so the 21st call fails. It is always
        // reached: two kernels of at least 13 samples need 26 calls.
        if (engine.calls > 20)
            Failure(ModuleError(CDeconvolver::kNotConverged), 0);
        return std::exp(-r / 1e-7);
    };
    EXPECT_EQ(FailureOf([&] { engine.MakeFilters(); }), ModuleError(CDeconvolver::kNotConverged));
    // Kernels finished before the failure are dropped too, so a later step cannot work with half a
    // set.
    EXPECT_EQ(engine.FiltersAbove().GetNumItems() + engine.FiltersBelow().GetNumItems(), 0);
    EXPECT_EQ(engine.GetBorder(), 0);
    EXPECT_FALSE(engine.IsBusy());

    // An abort asked while nothing runs is cleared by the next step.
    engine.psf = [](double r, double) { return std::exp(-r / 1e-7); };
    // The request is not kept for later: MakeFilters starts afresh and completes, and so do the
    // steps after it.
    engine.Abort();
    engine.MakeFilters();
    engine.CalculateHaze(1);
    EXPECT_NO_THROW(engine.RemoveHaze(&result, 1));
    EXPECT_FALSE(engine.IsBusy());

    // Planes of another size than the haze: refused, the destination untouched.
    ImageStack other;
    const Rect small = imageops_test::Bounds(20, 20);
    for (int z = 0; z < 3; ++z)
        other.Add(new CDeepGrayGWorld(&small, 12, nullptr, 0));
    // Only the planes are exchanged. The haze image is still the 40 x 36 one from the first stack,
    // which no longer fits the 20 x 20 focus plane.
    engine.SetGWorldList(&other.list);
    engine.SetFocusLayer(2);
    // Taken after the successful removal above, so the image holds real values and any partial
    // write would show.
    const std::vector<UInt16> before = imageops_test::ValuesOf<UInt16>(result);
    EXPECT_EQ(FailureOf([&] { engine.RemoveHaze(&result, 1); }), paramErr);
    EXPECT_EQ(imageops_test::ValuesOf<UInt16>(result), before);
    EXPECT_FALSE(engine.IsBusy());
}

} // namespace
