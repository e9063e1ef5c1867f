// The eight-wide kernels against the plain element-by-element arithmetic they stand for: products of spectra
// and combinations of rows to the last bit, Gram sums within double-precision rounding (their partial sums are
// added in another order), for the row counts the deconvolver uses and one more, over stretches that do not
// end on a multiple of eight.

#include "XVolumeKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

namespace {

std::vector<float> Random(std::size_t count, unsigned seed, float low = -1.0f, float high = 3.0f)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(low, high);
    std::vector<float> values(count);
    for (float& v : values)
        v = value(random);
    return values;
}

// Rows of 45 values, of which the kernels see [3, 42): five whole stretches of eight and a shorter one.
constexpr std::size_t kColumns = 45, kBegin = 3, kEnd = 42;

// count rows of random values, seeded from firstSeed on, and their addresses.
struct RandomRows {
    RandomRows(std::size_t count, unsigned firstSeed)
    {
        for (std::size_t r = 0; r < count; ++r)
            values.push_back(Random(kColumns, unsigned(firstSeed + r)));
        for (const auto& row : values)
            pointers.push_back(row.data());
    }
    std::vector<std::vector<float>> values;
    std::vector<const float*> pointers;
};

TEST(VolumeKernelsTest, SpectrumProductsMatchTheComplexProductToTheLastBit)
{
    for (const bool conjugate : { false, true }) {
        const std::vector<float> kernel = Random(2 * kColumns, 2);
        std::vector<float> ours = Random(2 * kColumns, 1), expected = ours;
        volume_kernels::MultiplySpectra(ours.data(), kernel.data(), conjugate, 0.25f, kBegin, kEnd);
        const float sign = conjugate ? -1.0f : 1.0f;
        for (std::size_t i = kBegin; i < kEnd; ++i) {
            float* a = expected.data() + 2 * i;
            const float* b = kernel.data() + 2 * i;
            const float im2 = sign * b[1];
            const float re = a[0] * b[0] - a[1] * im2, im = a[1] * b[0] + a[0] * im2;
            a[0] = re * 0.25f;
            a[1] = im * 0.25f;
        }
        EXPECT_EQ(ours, expected) << "conjugate " << conjugate;
    }
}

// A count of complex values that is not a multiple of the eight taken at once; the powers also a few places apart.
TEST(VolumeKernelsTest, PowerProductsScaleBothPartsByTheKernelsSquaredMagnitudeToTheLastBit)
{
    const std::vector<float> kernel = Random(2 * kColumns, 4);
    std::vector<float> powers(kColumns, -1.0f), spread(3 * kColumns, -1.0f);
    volume_kernels::Powers(kernel.data(), kColumns, powers.data());
    volume_kernels::Powers(kernel.data(), kColumns, spread.data(), 3);
    for (std::size_t i = 0; i < spread.size(); ++i)
        EXPECT_EQ(spread[i], i % 3 == 0 ? powers[i / 3] : -1.0f) << i;
    std::vector<float> ours = Random(2 * kColumns, 3), expected = ours;
    volume_kernels::MultiplyByPowers(ours.data() + 2 * kBegin, powers.data() + kBegin, 0.25f, kEnd - kBegin);
    for (std::size_t i = 0; i < kColumns; ++i) {
        const float* b = kernel.data() + 2 * i;
        EXPECT_EQ(powers[i], b[0] * b[0] + b[1] * b[1]) << i;
        if (i < kBegin || i >= kEnd)
            continue;
        const float power = (b[0] * b[0] + b[1] * b[1]) * 0.25f;
        expected[2 * i] *= power;
        expected[2 * i + 1] *= power;
    }
    EXPECT_EQ(ours, expected);
}

TEST(VolumeKernelsTest, EntropyGradientsAreTheNegatedLogarithmsOfTheValuesOverTheLevel)
{
    // An odd count: the last value goes alone.
    const std::vector<float> values = Random(kColumns, 8, 1e-8f, 5000.0f);
    std::vector<float> gradients(kColumns);
    volume_kernels::EntropyGradients(values.data(), 37.5, kColumns, gradients.data());
    for (std::size_t j = 0; j < kColumns; ++j) {
        const float expected = -float(std::log(double(values[j]) / 37.5));
        EXPECT_NEAR(gradients[j], expected, 1e-6f * std::max(1.0f, std::abs(expected))) << j;
    }
}

// Within two units of the last place of the float of the double logarithm, also just beside the level, where
// the logarithm is small and the quotient's rounding to float would be all of it; values whose quotients are
// not positive normal floats (0, negative, not a number, infinite, beyond the float range) give what the double
// logarithm gives, wherever in a run of eight or sixteen they stand.
TEST(VolumeKernelsTest, EntropyGradientsKeepTheDoubleQuotientsPrecision)
{
    const double level = 37.5;
    std::vector<float> values = Random(4096, 10, 1e-8f, 5000.0f);
    float below = float(level), above = float(level);
    for (int i = 1; i <= 2000; ++i) {
        values.push_back(below = std::nextafter(below, 0.0f));
        values.push_back(above = std::nextafter(above, INFINITY));
        values.push_back(float(level * (1 + 1e-3 * std::sin(i))));
    }
    const float specials[] = { 0.0f, -1.0f, std::nanf(""), std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max() };
    for (std::size_t i = 0; i < std::size(specials); ++i)
        values.insert(values.begin() + long(37 * i + i % 8), specials[i]);
    std::vector<float> gradients(values.size());
    volume_kernels::EntropyGradients(values.data(), level, values.size(), gradients.data());
    for (std::size_t j = 0; j < values.size(); ++j) {
        const float expected = -float(std::log(double(values[j]) / level));
        if (!std::isfinite(expected) || expected == 0) {
            EXPECT_TRUE(gradients[j] == expected || (std::isnan(expected) && std::isnan(gradients[j])))
                << values[j] << ": " << gradients[j] << " against " << expected;
            continue;
        }
        const float ulp = std::nextafter(std::abs(expected), INFINITY) - std::abs(expected);
        EXPECT_LE(std::abs(gradients[j] - expected), 2 * ulp) << values[j] << ": " << gradients[j];
    }
}

// The range of a run of values as std::min and std::max take it one by one (a value that is not a number is
// passed over), for runs shorter than a vector and with a tail; the weighted squares' sum of the chi-square.
TEST(VolumeKernelsTest, RangesAndWeightedSquaresMatchTheValueByValueOnes)
{
    std::vector<float> values = Random(kColumns, 12, -50.0f, 80.0f);
    values[5] = std::nanf("");
    values[kColumns - 2] = std::nanf("");
    for (std::size_t count : { std::size_t(0), std::size_t(3), std::size_t(8), std::size_t(kColumns) }) {
        float low = 1.0f, high = 2.0f, expectedLow = 1.0f, expectedHigh = 2.0f;
        volume_kernels::ExtendRange(values.data(), count, low, high);
        for (std::size_t j = 0; j < count; ++j) {
            expectedLow = std::min(expectedLow, values[j]);
            expectedHigh = std::max(expectedHigh, values[j]);
        }
        EXPECT_EQ(low, expectedLow) << count;
        EXPECT_EQ(high, expectedHigh) << count;
    }
    const std::vector<float> residuals = Random(kColumns, 13, -5.0f, 5.0f), variances = Random(kColumns, 14, 0.5f, 9);
    double expected = 0;
    for (std::size_t j = 0; j < kColumns; ++j)
        expected += residuals[j] * residuals[j] / variances[j];
    EXPECT_NEAR(
        volume_kernels::SumOfSquaresOver(residuals.data(), variances.data(), kColumns), expected, 1e-12 * expected);
    EXPECT_TRUE(std::isnan(volume_kernels::SumOfSquaresOver(values.data(), variances.data(), kColumns)));
}

// Quotients scaled and weighted, products and differences, eight at a time and the last few alone: the very values of
// the element-by-element arithmetic.
TEST(VolumeKernelsTest, ScaledQuotientsProductsAndDifferencesMatchTheValueByValueOnesToTheLastBit)
{
    const std::vector<float> values = Random(kColumns, 16, -5.0f, 5.0f), divisors = Random(kColumns, 17, 0.25f, 9.0f),
                             weights = Random(kColumns, 18, 0.5f, 3.0f);
    for (std::size_t count : { std::size_t(0), std::size_t(5), std::size_t(16), kColumns }) {
        std::vector<float> quotients(count), weighted(count), alone(count), products(count), differences(count);
        volume_kernels::ScaledQuotients(
            values.data(), divisors.data(), 2.0f, count, quotients.data(), weights.data(), weighted.data());
        volume_kernels::ScaledQuotients(values.data(), divisors.data(), 0.75f, count, alone.data());
        volume_kernels::Products(values.data(), weights.data(), count, products.data());
        volume_kernels::Differences(values.data(), weights.data(), count, differences.data());
        for (std::size_t j = 0; j < count; ++j) {
            const float quotient = values[j] / divisors[j] * 2.0f;
            EXPECT_EQ(quotients[j], quotient) << count << " at " << j;
            EXPECT_EQ(weighted[j], quotient * weights[j]) << count << " at " << j;
            EXPECT_EQ(alone[j], values[j] / divisors[j] * 0.75f) << count << " at " << j;
            EXPECT_EQ(products[j], values[j] * weights[j]) << count << " at " << j;
            EXPECT_EQ(differences[j], values[j] - weights[j]) << count << " at " << j;
        }
    }
}

// The first value that is not a number, wherever it lies: in the first stretch of thirty-two or of eight, a later
// one, the last shorter one, or not at all; infinities are numbers.
TEST(VolumeKernelsTest, FirstValueThatIsNotANumberIsFoundWhereverItLies)
{
    struct Case {
        std::vector<std::size_t> nans;
        std::size_t count;
        std::size_t expected;
    };
    const Case cases[] = { { {}, kColumns, kColumns }, { { 2, 30 }, kColumns, 2 }, { { 19 }, kColumns, 19 },
        { { 43 }, kColumns, 43 }, { { 43 }, 43, 43 }, { { 7, 8 }, kColumns, 7 }, { { 0 }, 0, 0 },
        { { 31, 33 }, kColumns, 31 }, { { 36 }, kColumns, 36 }, { { 36 }, 36, 36 } };
    for (const Case& c : cases) {
        std::vector<float> values = Random(kColumns, 15);
        values[4] = std::numeric_limits<float>::infinity();
        for (std::size_t at : c.nans)
            values[at] = std::nanf("");
        EXPECT_EQ(volume_kernels::FirstNaN(values.data(), c.count), c.expected) << c.count;
    }
}

TEST(VolumeKernelsTest, StepsMatchTheTermByTermSumsAndFloorToTheLastBit)
{
    std::vector<std::vector<float>> rows;
    std::vector<const float*> pointers;
    for (std::size_t k = 0; k < 3; ++k)
        rows.push_back(Random(kColumns, unsigned(40 + k)));
    for (const auto& row : rows)
        pointers.push_back(row.data());
    const std::vector<double> step { 0.75, -1.25, 1e-3 };
    // Values from below 0 to above: some end below the floor.
    std::vector<float> ours = Random(kColumns, 9, -2.0f, 3.0f), expected = ours;
    volume_kernels::AddStep(3, pointers.data(), step.data(), 1e-8, ours.data(), kBegin, kEnd);
    for (std::size_t j = kBegin; j < kEnd; ++j) {
        float value = expected[j];
        for (std::size_t k = 0; k < 3; ++k)
            value += float(double(rows[k][j]) * step[k]);
        expected[j] = double(value) < 1e-8 ? float(1e-8) : value;
    }
    EXPECT_EQ(ours, expected);
    EXPECT_NE(std::count(ours.begin(), ours.end(), float(1e-8)), 0);
}

// Every count of rows, each combined whole or into fewer rows than it reads (the first ones, the others left as
// they were).
TEST(VolumeKernelsTest, CombinationsMatchTheColumnByColumnSumsToTheLastBit)
{
    for (std::size_t n = 1; n <= 5; ++n)
        for (std::size_t outputs = 1; outputs <= n; ++outputs) {
            std::vector<std::vector<float>> rows, expected;
            std::vector<float*> pointers;
            for (std::size_t r = 0; r < n; ++r)
                rows.push_back(Random(kColumns, unsigned(10 + r)));
            expected = rows;
            for (auto& row : rows)
                pointers.push_back(row.data());
            const std::vector<float> factors = Random(outputs * n, 7);
            volume_kernels::Combine(n, outputs, pointers.data(), factors.data(), kBegin, kEnd);
            for (std::size_t c = kBegin; c < kEnd; ++c) {
                std::vector<double> sums(outputs, 0.0);
                for (std::size_t r = 0; r < outputs; ++r)
                    for (std::size_t i = 0; i < n; ++i)
                        sums[r] += double(float(factors[r * n + i] * expected[i][c]));
                for (std::size_t r = 0; r < outputs; ++r)
                    expected[r][c] = float(sums[r]);
            }
            EXPECT_EQ(rows, expected) << n << " rows into " << outputs;
        }
}

TEST(VolumeKernelsTest, GramSumsLeaveOutZeroWeightsAndAreSymmetric)
{
    for (std::size_t n = 1; n <= 5; ++n) {
        std::vector<std::vector<float>> rows;
        std::vector<const float*> pointers;
        for (std::size_t r = 0; r < n; ++r)
            rows.push_back(Random(kColumns, unsigned(20 + r)));
        for (const auto& row : rows)
            pointers.push_back(row.data());
        std::vector<float> weights = Random(kColumns, 3, 0.5f, 2.0f);
        weights[kBegin + 5] = weights[kEnd - 1] = 0.0f;
        // Sums already there are added to.
        std::vector<double> sums(n * n, 1.0);
        volume_kernels::AddGramSums(n, pointers.data(), weights.data(), kBegin, kEnd, sums.data());
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j) {
                double expected = 1.0;
                for (std::size_t k = kBegin; k < kEnd; ++k)
                    if (weights[k] != 0)
                        expected += double(rows[j][k]) / weights[k] * rows[i][k];
                EXPECT_NEAR(sums[i * n + j], expected, 1e-13 * std::abs(expected) + 1e-13) << n << ": " << i << j;
                EXPECT_EQ(sums[i * n + j], sums[j * n + i]);
            }
    }
}

// Five rows take the general path, four or fewer the one in registers (with AVX2 where the processor has it): the
// same partial sums either way, to the last bit.
TEST(VolumeKernelsTest, GramSumsOfAnyCountOfRowsAgree)
{
    const RandomRows rows(5, 50);
    const auto& pointers = rows.pointers;
    std::vector<float> weights = Random(kColumns, 6, 0.5f, 2.0f);
    weights[kBegin + 9] = 0.0f;
    std::vector<double> five(25, 0.0);
    volume_kernels::AddGramSums(5, pointers.data(), weights.data(), kBegin, kEnd, five.data());
    for (std::size_t n = 1; n <= 4; ++n) {
        std::vector<double> few(n * n, 0.0);
        volume_kernels::AddGramSums(n, pointers.data(), weights.data(), kBegin, kEnd, few.data());
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j)
                EXPECT_EQ(few[i * n + j], five[i * 5 + j]) << n << ": " << i << j;
    }
}

TEST(VolumeKernelsTest, ProjectionsOfAnyCountOfRowsAgreeAndMatchTheSums)
{
    std::vector<std::vector<float>> rows;
    std::vector<const float*> pointers;
    for (std::size_t r = 0; r < 5; ++r)
        rows.push_back(Random(kColumns, unsigned(30 + r)));
    for (const auto& row : rows)
        pointers.push_back(row.data());
    const std::vector<float> first = Random(kColumns, 4), second = Random(kColumns, 5);
    const float* values[] = { first.data(), second.data() };
    // Five rows take the general path, four the one in registers: the same partial sums either way.
    std::vector<float> five(2 * 5, 0.0f), four(2 * 4, 0.0f);
    volume_kernels::AddProjections(5, pointers.data(), 2, values, kBegin, kEnd, five.data());
    volume_kernels::AddProjections(4, pointers.data(), 2, values, kBegin, kEnd, four.data());
    for (std::size_t a = 0; a < 2; ++a)
        for (std::size_t i = 0; i < 5; ++i) {
            double expected = 0;
            for (std::size_t k = kBegin; k < kEnd; ++k)
                expected += double(rows[i][k]) * values[a][k];
            EXPECT_NEAR(five[a * 5 + i], expected, 1e-5 * std::abs(expected) + 1e-5) << a << " " << i;
            if (i < 4) {
                EXPECT_EQ(four[a * 4 + i], five[a * 5 + i]) << a << " " << i;
            }
        }
}

} // namespace
