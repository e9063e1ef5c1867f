// The transform in batches against FFTW's own 3-D plans of the same volume: shapes whose units leave a shorter
// last one, whose planes or rows hold an odd count of complex values (so that groups of rows go in pairs and
// every other plane has plans of its own, to keep their alignment), and single planes.

#include "XSplitTransform.h"

#include "foundation/CWorkerJob.h"
#include "toolbox/base/ParallelFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

struct FFTWFree {
    void operator()(float* p) const { fftwf_free(p); }
};
using Buffer = std::unique_ptr<float[], FFTWFree>;

Buffer Allocate(std::size_t count)
{
    return Buffer(fftwf_alloc_real(count));
}

struct Shape {
    std::size_t w, h, d, batchValues, batches;
};

class SplitTransformTest : public ::testing::TestWithParam<Shape> {
protected:
    std::size_t Count() const { return (GetParam().w + 2) * GetParam().h * GetParam().d; }

    Buffer RandomVolume() const
    {
        Buffer volume = Allocate(Count());
        std::mt19937 random(5);
        std::uniform_real_distribution<float> value(-2.0f, 5.0f);
        std::generate_n(volume.get(), Count(), [&] { return value(random); });
        return volume;
    }

    // FFTW's 3-D transform of the same in-place layout.
    void Reference(XSplitTransform::Direction direction, float* values) const
    {
        const Shape& s = GetParam();
        auto* spectrum = reinterpret_cast<fftwf_complex*>(values);
        fftwf_plan plan = direction == XSplitTransform::Direction::kForward
            ? fftwf_plan_dft_r2c_3d(int(s.d), int(s.h), int(s.w), values, spectrum, FFTW_ESTIMATE)
            : fftwf_plan_dft_c2r_3d(int(s.d), int(s.h), int(s.w), spectrum, values, FFTW_ESTIMATE);
        ASSERT_NE(plan, nullptr);
        fftwf_execute(plan);
        fftwf_destroy_plan(plan);
    }

    // Our result against the reference's, relative to the largest value; the reserved values of image rows are
    // left out.
    void ExpectClose(const float* ours, const float* theirs, bool image) const
    {
        const std::size_t stride = GetParam().w + 2;
        float largest = 0;
        for (std::size_t i = 0; i < Count(); ++i)
            largest = std::max(largest, std::abs(theirs[i]));
        for (std::size_t i = 0; i < Count(); ++i) {
            if (image && i % stride >= GetParam().w)
                continue;
            ASSERT_NEAR(ours[i], theirs[i], 1e-5f * largest) << "at " << i;
        }
    }
};

// Where there are at least as many planes as threads every plane is transformed whole; on more threads the
// planes are shared out unit by unit, on the same plans: the bits are the same.
TEST_P(SplitTransformTest, ForwardAndInverseMatchFFTWsThreeDimensionalPlansOnAnyCountOfThreads)
{
    const Shape& s = GetParam();
    Buffer volume = RandomVolume();
    XSplitTransform forward(XSplitTransform::Direction::kForward, s.w, s.h, s.d, volume.get(), s.batchValues);
    XSplitTransform inverse(XSplitTransform::Direction::kInverse, s.w, s.h, s.d, volume.get(), s.batchValues);
    EXPECT_EQ(forward.BatchCount(), s.batches);
    // FFTW measures its plans on the arrays it plans for: the volume planned for keeps its values.
    const Buffer unplanned = RandomVolume();
    EXPECT_TRUE(std::equal(volume.get(), volume.get() + Count(), unplanned.get()));
    std::vector<float> spectrumAlone, imageAlone;
    for (const int workers : { 1, 3, 8 }) {
        Buffer ours = RandomVolume(), theirs = RandomVolume();
        toolbox::SetParallelWorkers(workers);
        const std::size_t before = XSplitTransform::ExecutedCount();
        forward.Execute(ours.get());
        toolbox::SetParallelWorkers(0);
        Reference(XSplitTransform::Direction::kForward, theirs.get());
        ExpectClose(ours.get(), theirs.get(), false);
        const std::vector<float> spectrum(ours.get(), ours.get() + Count());

        // Both inverses start from the same spectrum. The work on the rows sees every row once, as the transform
        // leaves it.
        std::copy_n(ours.get(), Count(), theirs.get());
        std::vector<float> worked(Count(), 0.0f);
        std::vector<int> seen(s.h * s.d, 0);
        const std::size_t stride = s.w + 2;
        toolbox::SetParallelWorkers(workers);
        inverse.Execute(ours.get(), [&](std::size_t first, std::size_t count) {
            std::copy_n(ours.get() + first * stride, count * stride, worked.begin() + std::ptrdiff_t(first * stride));
            std::for_each(seen.begin() + std::ptrdiff_t(first), seen.begin() + std::ptrdiff_t(first + count),
                [](int& n) { ++n; });
        });
        toolbox::SetParallelWorkers(0);
        Reference(XSplitTransform::Direction::kInverse, theirs.get());
        ExpectClose(ours.get(), theirs.get(), true);
        EXPECT_EQ(XSplitTransform::ExecutedCount() - before, 2u);
        const std::vector<float> image(ours.get(), ours.get() + Count());
        EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int n) { return n == 1; })) << workers << " threads";
        EXPECT_EQ(worked, image) << workers << " threads";
        if (workers == 1) {
            spectrumAlone = spectrum;
            imageAlone = image;
        }
        EXPECT_EQ(spectrum, spectrumAlone) << workers << " threads";
        EXPECT_EQ(image, imageAlone) << workers << " threads";
    }
}

// Batches on one thread: of planes, then of groups of rows along z, where a unit is no larger than a batch.
INSTANTIATE_TEST_SUITE_P(Shapes, SplitTransformTest,
    ::testing::Values(
        Shape { 8, 6, 4, 1 << 20,
            2 }, // one batch of planes, one of rows
                 // A plane a batch; groups of 4 rows along z and a last of 2. Blocks of 4 columns and a last of 1.
        Shape { 8, 6, 4, 60, 4 + 2 },
        Shape { 8, 3, 5, 40, 5 + 1 }, // 15 complex values a plane: every other plane on plans of its own
        // 5 complex values a row: groups of an even count of rows, 4 and a last of 1; blocks of 2, 2 and 1
        // columns; 25 complex values a plane; groups of 4 rows along z and a last of 1.
        Shape { 8, 5, 4, 30, 4 + 2 },
        Shape { 12, 4, 7, 200, 3 + 1 }, // three planes a batch, the last alone; one group along z
        Shape { 16, 8, 1, 64, 1 })); // one plane: no transforms along z

// A convolution's column stage, the columns of a few rows at a time: work on the spectrum between the
// transforms along z gives what the whole transforms with the same work between them give, for groups of rows
// that divide the height and that leave a shorter last group, with an odd count of complex values in a row
// (groups of an even count of rows) and with one plane (no transforms along z).
TEST(SplitTransformColumnsTest, WorkBetweenTheColumnsTransformsMatchesWholeTransforms)
{
    struct Case {
        std::size_t w, h, d;
    };
    for (const Case& c : { Case { 62, 30, 64 }, Case { 64, 30, 64 }, Case { 8, 6, 4 }, Case { 8, 6, 6 },
             Case { 16, 8, 1 } }) {
        const std::size_t count = (c.w + 2) * c.h * c.d;
        Buffer ours = Allocate(count), theirs = Allocate(count);
        std::mt19937 random(9);
        std::uniform_real_distribution<float> value(-2.0f, 5.0f);
        std::generate_n(ours.get(), count, [&] { return value(random); });
        std::copy_n(ours.get(), count, theirs.get());
        XSplitTransform forward(XSplitTransform::Direction::kForward, c.w, c.h, c.d, ours.get());
        XSplitTransform inverse(XSplitTransform::Direction::kInverse, c.w, c.h, c.d, ours.get());
        // Each complex value times its index, so that a value worked on at the wrong place shows.
        std::vector<int> seen(count / 2, 0);
        auto work = [](float* values, std::vector<int>& counts) {
            return [values, &counts](std::size_t begin, std::size_t end) {
                for (std::size_t i = begin; i < end; ++i) {
                    values[2 * i] *= float(i % 7);
                    values[2 * i + 1] *= float(i % 7);
                    ++counts[i];
                }
            };
        };
        const std::size_t before = XSplitTransform::ExecutedCount();
        forward.ExecutePlanes(ours.get());
        XSplitTransform::ExecuteColumnsThrough(forward, inverse, ours.get(), work(ours.get(), seen));
        inverse.ExecutePlanes(ours.get());
        EXPECT_EQ(XSplitTransform::ExecutedCount() - before, 2u);
        EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int n) { return n == 1; })) << c.w << " " << c.h;

        std::vector<int> unused(count / 2, 0);
        forward.Execute(theirs.get());
        work(theirs.get(), unused)(0, count / 2);
        inverse.Execute(theirs.get());
        float largest = 0;
        for (std::size_t i = 0; i < count; ++i)
            largest = std::max(largest, std::abs(theirs[i]));
        for (std::size_t i = 0; i < count; ++i) {
            if (i % (c.w + 2) >= c.w)
                continue;
            ASSERT_NEAR(ours[i], theirs[i], 1e-5f * largest) << c.w << " " << c.h << " at " << i;
        }
    }
}

// The columns' stage through a group's buffer, where the work sees the group's values column by column: work on
// each value at its place in that layout gives what the same work on the spectrum in place gives, for groups that
// divide the height and a shorter last one, an odd count of complex values a row, a depth of four planes and two
// more, and one plane.
TEST(SplitTransformColumnsTest, WorkOnTheGroupsBuffersMatchesWorkOnTheSpectrum)
{
    struct Case {
        std::size_t w, h, d;
    };
    for (const Case& c : { Case { 62, 30, 64 }, Case { 64, 30, 64 }, Case { 8, 6, 4 }, Case { 8, 6, 6 },
             Case { 16, 8, 1 } }) {
        const std::size_t count = (c.w + 2) * c.h * c.d;
        Buffer ours = Allocate(count), theirs = Allocate(count);
        std::mt19937 random(11);
        std::uniform_real_distribution<float> value(-2.0f, 5.0f);
        std::generate_n(ours.get(), count, [&] { return value(random); });
        std::copy_n(ours.get(), count, theirs.get());
        XSplitTransform forward(XSplitTransform::Direction::kForward, c.w, c.h, c.d, ours.get());
        XSplitTransform inverse(XSplitTransform::Direction::kInverse, c.w, c.h, c.d, ours.get());
        // A factor for each complex value of the spectrum, and the same laid out as the buffers hold the values.
        std::vector<float> factors(count / 2), laidOut(count / 2, -1.0f);
        for (std::size_t i = 0; i < factors.size(); ++i)
            factors[i] = float(i % 7) + 0.5f;
        forward.VisitColumns([&](std::size_t begin, std::size_t end, std::size_t at, std::size_t step) {
            for (std::size_t i = begin; i < end; ++i) {
                float& place = laidOut.at(at + (i - begin) * step);
                EXPECT_EQ(place, -1.0f) << "place " << at + (i - begin) * step << " taken twice";
                place = factors[i];
            }
        });
        ASSERT_EQ(std::count(laidOut.begin(), laidOut.end(), -1.0f), 0) << c.w << " " << c.h << " " << c.d;

        const std::size_t before = XSplitTransform::ExecutedCount();
        forward.ExecutePlanes(ours.get());
        XSplitTransform::ExecuteColumnsThroughBuffer(
            forward, inverse, ours.get(), [&](float* values, std::size_t n, std::size_t at) {
                for (std::size_t j = 0; j < n; ++j) {
                    values[2 * j] *= laidOut[at + j];
                    values[2 * j + 1] *= laidOut[at + j];
                }
            });
        inverse.ExecutePlanes(ours.get());
        EXPECT_EQ(XSplitTransform::ExecutedCount() - before, 2u);

        forward.ExecutePlanes(theirs.get());
        XSplitTransform::ExecuteColumnsThrough(forward, inverse, theirs.get(), [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                theirs[2 * i] *= factors[i];
                theirs[2 * i + 1] *= factors[i];
            }
        });
        inverse.ExecutePlanes(theirs.get());
        float largest = 0;
        for (std::size_t i = 0; i < count; ++i)
            largest = std::max(largest, std::abs(theirs[i]));
        for (std::size_t i = 0; i < count; ++i)
            ASSERT_NEAR(ours[i], theirs[i], 1e-5f * largest) << c.w << " " << c.h << " " << c.d << " at " << i;
    }
}

// Plans measured for a volume off the allocator's alignment run on volumes of that alignment: 4, 8 and 12 bytes
// off, where FFTW's vector code must not be chosen for aligned values.
TEST(SplitTransformAlignmentTest, PlansForAVolumeOffTheAlignmentMatchFFTWsThreeDimensionalPlans)
{
    constexpr std::size_t w = 12, h = 6, d = 5, count = (w + 2) * h * d;
    for (const std::size_t offset : { 1, 2, 3 }) {
        Buffer planned = Allocate(count + offset), ours = Allocate(count + offset), theirs = Allocate(count + offset);
        XSplitTransform forward(XSplitTransform::Direction::kForward, w, h, d, planned.get() + offset);
        float* values = ours.get() + offset;
        float* reference = theirs.get() + offset;
        std::mt19937 random(7);
        std::uniform_real_distribution<float> value(-2.0f, 5.0f);
        std::generate_n(values, count, [&] { return value(random); });
        std::copy_n(values, count, reference);
        forward.Execute(values);
        fftwf_plan plan = fftwf_plan_dft_r2c_3d(
            int(d), int(h), int(w), reference, reinterpret_cast<fftwf_complex*>(reference), FFTW_ESTIMATE);
        ASSERT_NE(plan, nullptr);
        fftwf_execute(plan);
        fftwf_destroy_plan(plan);
        const float largest = std::abs(*std::max_element(
            reference, reference + count, [](float a, float b) { return std::abs(a) < std::abs(b); }));
        for (std::size_t i = 0; i < count; ++i)
            ASSERT_NEAR(values[i], reference[i], 1e-5f * largest) << offset << " floats off, at " << i;
    }
}

// Planning a new shape takes a while at users' sizes: a stop asked meanwhile ends it.
TEST(SplitTransformStopTest, AStopAskedBeforePlanningEndsIt)
{
    constexpr std::size_t w = 8, h = 4, d = 4, count = (w + 2) * h * d;
    Buffer volume = Allocate(count);
    CWorkerJob job;
    std::atomic<bool> asked { false };
    bool planned = false;
    job.Start([&] {
        while (!asked.load())
            std::this_thread::yield();
        XSplitTransform forward(XSplitTransform::Direction::kForward, w, h, d, volume.get());
        planned = true;
    });
    job.RequestStop();
    asked.store(true);
    EXPECT_FALSE(job.Finish());
    EXPECT_FALSE(planned);
}

TEST(SplitTransformStopTest, AStopAskedBeforeATransformLeavesTheVolumeAsItWas)
{
    constexpr std::size_t w = 8, h = 4, d = 4, count = (w + 2) * h * d;
    Buffer volume = Allocate(count);
    std::fill_n(volume.get(), count, 1.0f);
    XSplitTransform forward(XSplitTransform::Direction::kForward, w, h, d, volume.get(), 1);
    CWorkerJob job;
    std::atomic<bool> asked { false };
    job.Start([&] {
        while (!asked.load())
            std::this_thread::yield();
        forward.Execute(volume.get());
    });
    job.RequestStop();
    asked.store(true);
    EXPECT_FALSE(job.Finish());
    EXPECT_TRUE(std::all_of(volume.get(), volume.get() + count, [](float v) { return v == 1.0f; }));
}

} // namespace
