// FFT volumes against numpy's rfftn/irfftn: the spectrum layout, products, convolution and correlation; the
// image-state helpers and the plans' life.

#include "VolumeRestoreGlobals.h"
#include "XFFTVolume.h"
#include "XKernelSpectrum.h"
#include "memory/XMemoryManager.h"

#include "support/FailureOf.h"
#include "support/NumpyScript.h"
#include "toolbox/base/ParallelFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

using quorvex_test::FailureOf;

namespace {

constexpr std::size_t kW = 8, kH = 6, kD = 4;

class FFTVolumeTest : public ::testing::Test {
protected:
    XMemoryManager manager;

    // Random image values, logical layout (kD, kH, kW).
    static std::vector<float> RandomImage(unsigned seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> value(-1.0f, 3.0f);
        std::vector<float> image(kW * kH * kD);
        for (float& v : image)
            v = value(random);
        return image;
    }

    static void Load(XFFTVolume& volume, const std::vector<float>& image)
    {
        const std::size_t w = volume.GetLogicalWidth();
        for (std::size_t z = 0; z < volume.GetDepth(); ++z)
            volume.CopyToPlane(image.data() + z * w * volume.GetHeight(), w, volume.GetHeight(), 0, 0, 0, 0, long(z));
        volume.ReplicateEndOfLines();
    }

    static std::vector<float> Stored(const XFFTVolume& volume)
    {
        XLock lock(volume, kReadLock);
        return std::vector<float>(volume.Elements(), volume.Elements() + volume.GetCount());
    }

    // The largest difference numpy finds between its result and ours (both as stored by the volume).
    static double NumpyDifference(const std::string& expression, const std::vector<float>& image,
        const std::vector<float>& kernel, const std::vector<float>& ours)
    {
        const std::string script = "shape = (" + std::to_string(kD) + ", " + std::to_string(kH) + ", "
            + std::to_string(kW)
            + ")\n"
              "a = image.reshape(shape).astype(np.float64)\n"
              "k = kernel.reshape(shape).astype(np.float64)\n"
              "ours = ours.reshape(shape[0], shape[1], shape[2] + 2)\n"
              "expected = "
            + expression
            + "\n"
              "if np.iscomplexobj(expected):\n"
              "    got = ours[..., 0::2] + 1j * ours[..., 1::2]\n"
              "else:\n"
              "    got = ours[..., :shape[2]]\n"
              "print(np.max(np.abs(got - expected)) / max(1.0, np.max(np.abs(expected))))\n";
        const std::string output = quorvex_test::NumpyOutput(script,
            { quorvex_test::ArrayOf("image", "float32", image), quorvex_test::ArrayOf("kernel", "float32", kernel),
                quorvex_test::ArrayOf("ours", "float32", ours) });
        std::istringstream in(output);
        double difference = 1e9;
        in >> difference;
        EXPECT_FALSE(in.fail()) << output;
        return difference;
    }
};

TEST_F(FFTVolumeTest, OddWidthIsRefusedAndRowsCarryTwoReservedValues)
{
    gRB = 20000;
    EXPECT_EQ(FailureOf([] { XFFTVolume odd(5, 2, 2); }), 20008);
    XFFTVolume even(4, 2, 2);
    EXPECT_EQ(even.GetWidth(), 6u);
    EXPECT_EQ(even.GetLogicalWidth(), 4u);
}

TEST_F(FFTVolumeTest, TransformsProductsAndConvolutionsMatchNumpy)
{
    if (!quorvex_test::HaveNumpy())
        GTEST_SKIP() << "numpy is not available to /usr/bin/python3";
    const std::vector<float> image = RandomImage(1), kernel = RandomImage(2);
    XFFTVolume a(kW, kH, kD), k(kW, kH, kD);
    Load(a, image);
    Load(k, kernel);

    struct Case {
        const char* expression;
        void (*run)(XFFTVolume& a, XFFTVolume& k);
    };
    const Case cases[] = {
        { "np.fft.rfftn(a)", [](XFFTVolume& a, XFFTVolume&) { a.FourierTransform(); } },
        { "np.fft.rfftn(a) * np.fft.rfftn(k)",
            [](XFFTVolume& a, XFFTVolume& k) {
                a.FourierTransform();
                a.ComplexMultiply(k);
            } },
        { "np.fft.rfftn(a) * np.conj(np.fft.rfftn(k))",
            [](XFFTVolume& a, XFFTVolume& k) {
                a.FourierTransform();
                a.MultiplyConjugate(k);
            } },
        { "np.fft.irfftn(np.fft.rfftn(a) * np.fft.rfftn(k), s=shape)",
            [](XFFTVolume& a, XFFTVolume& k) { a.FourierConvolution(k); } },
        { "np.fft.irfftn(np.fft.rfftn(a) * np.conj(np.fft.rfftn(k)), s=shape)",
            [](XFFTVolume& a, XFFTVolume& k) { a.TransposeFourierConvolution(k); } },
        // The kernel's spectrum laid out for the transforms along z.
        { "np.fft.irfftn(np.fft.rfftn(a) * np.fft.rfftn(k), s=shape)",
            [](XFFTVolume& a, XFFTVolume& k) { a.FourierConvolution(XKernelSpectrum(k)); } },
        { "np.fft.irfftn(np.fft.rfftn(a) * np.conj(np.fft.rfftn(k)), s=shape)",
            [](XFFTVolume& a, XFFTVolume& k) { a.TransposeFourierConvolution(XKernelSpectrum(k)); } },
    };
    for (const Case& c : cases) {
        XFFTVolume work(a), spectrum(k);
        spectrum.FourierTransform();
        c.run(work, spectrum);
        EXPECT_LT(NumpyDifference(c.expression, image, kernel, Stored(work)), 1e-5) << c.expression;
    }
    // The copies never touched the originals.
    EXPECT_EQ(Stored(a), Stored(XFFTVolume(a)));
    std::vector<float> back;
    {
        XFFTVolume round(a);
        round.FourierTransform();
        round.InverseFourierTransform();
        back = Stored(round);
    }
    const std::vector<float> original = Stored(a);
    for (std::size_t i = 0; i < original.size(); ++i) {
        if (i % (kW + 2) < kW) {
            ASSERT_NEAR(back[i], original[i], 1e-5f) << i;
        }
    }
}

TEST_F(FFTVolumeTest, ConvolutionWithAUnitImpulseReturnsTheImage)
{
    XFFTVolume a(4, 2, 2), impulse(4, 2, 2);
    Load(a, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 });
    impulse.Fill(0);
    {
        XLock lock(impulse, kWriteLock);
        impulse(0, 0, 0) = 1;
    }
    impulse.FourierTransform();
    a.FourierConvolution(impulse);
    XLock lock(a, kReadLock);
    for (std::size_t row = 0; row < 4; ++row) {
        for (std::size_t x = 0; x < 4; ++x)
            EXPECT_NEAR(a[row * 6 + x], float(row * 4 + x + 1), 1e-5f);
        EXPECT_EQ(a[row * 6 + 4], a[row * 6 + 3]);
        EXPECT_EQ(a[row * 6 + 5], a[row * 6 + 3]);
    }
}

// The convolution of another volume into new storage: what a copy convolved in place gives, and the source
// keeps its values; of the volume itself, the convolution in place.
TEST_F(FFTVolumeTest, ConvolutionOfAnotherVolumeLeavesItAsItWas)
{
    XFFTVolume source(kW, kH, kD), kernel(kW, kH, kD), into(kW, kH, kD);
    Load(source, RandomImage(31));
    Load(kernel, RandomImage(32));
    kernel.FourierTransform();
    const std::vector<float> before = Stored(source);
    XFFTVolume copy(source);
    copy.FourierConvolution(kernel);
    into.ConvolutionOf(source, kernel);
    EXPECT_EQ(Stored(source), before);
    const std::vector<float> ours = Stored(into), expected = Stored(copy);
    for (std::size_t i = 0; i < ours.size(); ++i)
        ASSERT_NEAR(ours[i], expected[i], 1e-5f) << "at " << i;
    source.ConvolutionOf(source, kernel);
    EXPECT_EQ(Stored(source), expected);
}

TEST_F(FFTVolumeTest, ImageRangeIgnoresReservedValuesAndAutoScaleMapsIt)
{
    XFFTVolume a(2, 2, 1);
    Load(a, { 10, 12, 15, 20 });
    {
        XLock lock(a, kWriteLock);
        a[2] = 99;
    }
    float lo = 0, hi = 0;
    a.FindImageMinMax(lo, hi);
    EXPECT_EQ(lo, 10.0f);
    EXPECT_EQ(hi, 20.0f);
    a.AutoScaleIgnoringFFTWFilter(0, 255);
    a.FindImageMinMax(lo, hi);
    EXPECT_FLOAT_EQ(lo, 0.0f);
    EXPECT_FLOAT_EQ(hi, 255.0f);

    XFFTVolume flat(2, 1, 1);
    flat.Fill(7);
    flat.AutoScaleIgnoringFFTWFilter(3, 255);
    EXPECT_EQ(flat.FindMin(), 3.0f);
    EXPECT_EQ(flat.FindMax(), 3.0f);

    XFFTVolume none(0, 2, 1);
    none.Fill(5);
    none.ReplicateEndOfLines();
    EXPECT_EQ(none.FindSum(), 20.0f);
}

TEST_F(FFTVolumeTest, RealSumTakesEvenIndices)
{
    XFFTVolume a(2, 1, 1);
    Load(a, { 1, 2 });
    EXPECT_EQ(a.FindRealSum(), 1.0 + 2.0);
}

TEST_F(FFTVolumeTest, AssignmentTakesOtherDimensionsAndNewPlans)
{
    XFFTVolume a(4, 2, 2), b(8, 4, 2);
    a.Fill(1);
    a.FourierTransform();
    a = a;
    Load(b, RandomImage(3));
    const std::vector<float> before = Stored(b);
    a = b;
    EXPECT_EQ(a.GetLogicalWidth(), 8u);
    a.FourierTransform();
    a.InverseFourierTransform();
    const std::vector<float> after = Stored(a);
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (i % 10 < 8) {
            ASSERT_NEAR(after[i], before[i], 1e-5f);
        }
    }
    EXPECT_EQ(Stored(b), before);
}

// The spectrum of a blur over the nearest neighbours along x, y and z.
void MakeBlurSpectrum(XFFTVolume& kernel)
{
    const std::size_t w = kernel.GetLogicalWidth(), d = kernel.GetDepth();
    kernel.Fill(0);
    {
        XLock lock(kernel, kWriteLock);
        kernel(0, 0, 0) = 0.5f;
        kernel(1, 0, 0) = kernel(w - 1, 0, 0) = kernel(0, 1, 0) = kernel(0, 0, d - 1) = 0.125f;
    }
    kernel.FourierTransform();
}

std::vector<float> RandomValues(std::size_t count)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(0.0f, 100.0f);
    std::vector<float> values(count);
    for (float& v : values)
        v = value(random);
    return values;
}

// A volume of several units in every stage of its transforms, convolved and correlated with a blur.
std::vector<float> Convolved()
{
    constexpr std::size_t w = 128, h = 96, d = 16;
    XFFTVolume image(w, h, d), kernel(w, h, d);
    {
        XLock lock(image, kWriteLock);
        const std::vector<float> values = RandomValues(image.GetCount());
        std::copy(values.begin(), values.end(), image.Elements());
    }
    image.ReplicateEndOfLines();
    MakeBlurSpectrum(kernel);
    image.FourierConvolution(kernel);
    image.TransposeFourierConvolution(kernel);
    XLock lock(image, kReadLock);
    return std::vector<float>(image.Elements(), image.Elements() + image.GetCount());
}

std::vector<float> ConvolvedOnWorkers(int workers)
{
    toolbox::SetParallelWorkers(workers);
    std::vector<float> result = Convolved();
    toolbox::SetParallelWorkers(0);
    return result;
}

// The inverse transform of a convolution sets each row's reserved values as it leaves the row.
TEST_F(FFTVolumeTest, ConvolutionsLeaveEveryRowsReservedValuesAtItsLastValue)
{
    constexpr std::size_t stride = 130, w = stride - 2;
    for (int workers : { 1, 3 }) {
        const std::vector<float> values = ConvolvedOnWorkers(workers);
        for (std::size_t row = 0; row < values.size(); row += stride) {
            ASSERT_EQ(values[row + w], values[row + w - 1]) << workers << " threads, row " << row / stride;
            ASSERT_EQ(values[row + w + 1], values[row + w - 1]) << workers << " threads, row " << row / stride;
        }
    }
}

// A correlation can make its input group by group of rows just before its first transform and work on its
// result's rows as its last transform leaves them: the same bits as making the input first and reading the result
// afterwards, every row made once and worked on once. On three threads the two planes are shared out unit by unit.
TEST_F(FFTVolumeTest, ACorrelationMakesItsInputAndWorksOnItsResultGroupByGroupOfRows)
{
    constexpr std::size_t w = 128, h = 96, d = 2, stride = w + 2, rows = h * d;
    const std::vector<float> values = RandomValues(stride * rows);
    for (int workers : { 1, 3 }) {
        toolbox::SetParallelWorkers(workers);
        XFFTVolume kernel(w, h, d), expected(w, h, d), made(w, h, d);
        MakeBlurSpectrum(kernel);
        {
            XLock lock(expected, kWriteLock);
            std::copy(values.begin(), values.end(), expected.Elements());
        }
        expected.TransposeFourierConvolution(kernel);
        std::vector<int> madeCount(rows, 0), workedCount(rows, 0);
        std::vector<float> worked(values.size(), 0.0f);
        {
            XLock lock(made, kWriteLock);
            float* elements = made.Elements();
            made.TransposeFourierConvolution(
                kernel,
                [&](std::size_t first, std::size_t count) {
                    std::copy_n(values.data() + first * stride, count * stride, elements + first * stride);
                    for (std::size_t r = first; r < first + count; ++r)
                        ++madeCount[r];
                },
                [&](std::size_t first, std::size_t count) {
                    std::copy_n(elements + first * stride, count * stride, worked.data() + first * stride);
                    for (std::size_t r = first; r < first + count; ++r)
                        ++workedCount[r];
                });
        }
        toolbox::SetParallelWorkers(0);
        EXPECT_EQ(madeCount, std::vector<int>(rows, 1)) << workers << " threads";
        EXPECT_EQ(workedCount, std::vector<int>(rows, 1)) << workers << " threads";
        EXPECT_EQ(Stored(made), Stored(expected)) << workers << " threads";
        EXPECT_EQ(worked, Stored(expected)) << workers << " threads";
    }
}

// Every unit of a transform has plans of its own shape whatever the count of threads: the bits are the same.
TEST_F(FFTVolumeTest, TransformsOnEveryProcessorAndFromSeveralThreadsMatchOneThread)
{
    const std::vector<float> alone = ConvolvedOnWorkers(1);
    auto matches = [&](const std::vector<float>& other) {
        ASSERT_EQ(other.size(), alone.size());
        for (std::size_t i = 0; i < alone.size(); ++i)
            ASSERT_EQ(other[i], alone[i]) << "at " << i;
    };
    for (int workers : { 3, 4, 15 })
        matches(ConvolvedOnWorkers(workers));
    // Volumes planned and transformed on two threads at once.
    std::vector<float> first, second;
    std::thread other([&] { first = Convolved(); });
    second = Convolved();
    other.join();
    matches(first);
    matches(second);
}


// The kernel's spectrum laid out for the transforms along z, over several groups of rows and a shorter last one
// (rows of 65 complex values, groups of 24 rows, 100 rows): what the kernel in the volume's layout gives, from
// another volume and in place, convolved and correlated, and the same bits on one thread and on three.
TEST_F(FFTVolumeTest, AKernelLaidOutForTheColumnsConvolvesAsInTheVolumesLayout)
{
    constexpr std::size_t w = 128, h = 100, d = 16;
    const std::vector<float> values = RandomValues(w * h * d);
    std::vector<std::vector<float>> results;
    for (int workers : { 1, 3 }) {
        toolbox::SetParallelWorkers(workers);
        XFFTVolume source(w, h, d), kernel(w, h, d), expected(w, h, d), ours(w, h, d), inPlace(w, h, d);
        Load(source, values);
        MakeBlurSpectrum(kernel);
        expected.ConvolutionOf(source, kernel);
        expected.TransposeFourierConvolution(kernel);
        const XKernelSpectrum laidOut(kernel);
        ours.ConvolutionOf(source, laidOut);
        ours.TransposeFourierConvolution(laidOut);
        Load(inPlace, values);
        inPlace.FourierConvolution(laidOut);
        inPlace.ConvolutionOf(inPlace, laidOut);
        toolbox::SetParallelWorkers(0);
        const std::vector<float> want = Stored(expected), got = Stored(ours);
        for (std::size_t i = 0; i < want.size(); ++i)
            ASSERT_NEAR(got[i], want[i], 1e-4f) << workers << " threads, at " << i;
        results.push_back(got);
        results.push_back(Stored(inPlace));
    }
    EXPECT_EQ(results[0], results[2]);
    EXPECT_EQ(results[1], results[3]);
}

} // namespace

