/*
 * Checks a polynomial least-squares fitter in three ways: against points computed from known
 * coefficients, at the limits of its degree, and against numpy's polyfit on noisy samples.
 * Coefficients are compared lowest power first throughout. The fitter takes its points by address,
 * so each list is declared before the fitter that uses it and outlives it.
 */
#include "image/CPolynomialCurveFitter.h"

#include "support/ExternalTools.h"
#include "support/FailureOf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

using quorvex_test::FailureOf;

namespace {

// Evaluates the polynomial with the lowest power first in c, keeping a running power of x. For {
// 3, -2, 0.5 } at x = 4 the terms are 3, -8 and 8, so y is 3.
CDoublePointList PointsOn(const std::vector<double>& c, std::initializer_list<double> xs)
{
    CDoublePointList points;
    for (double x : xs) {
        double y = 0, power = 1;
        for (double coefficient : c) {
            y += coefficient * power;
            power *= x;
        }
        points.push_back({ x, y });
    }
    return points;
}

} // namespace

TEST(PolynomialCurveFitter, ReproducesExactPolynomialsAndZeroesWhatItCannotFit)
{
    struct Case {
        const char* what;
        int degree;
        CDoublePointList points;
        std::vector<double> expected;
    } cases[] = {
        { "line through three points", 1, PointsOn({ 1, 2 }, { 0, 1, 2 }), { 1, 2 } },
        { "parabola", 2, PointsOn({ 3, -2, 0.5 }, { -2, 0, 1, 3, 4 }), { 3, -2, 0.5 } },
        { "parabola asked as quartic", 4, PointsOn({ 3, -2, 0.5 }, { -2, -1, 0, 1, 3, 4 }), { 3, -2, 0.5, 0, 0 } },
        // Two points hold only a line: the fit drops to degree 1 and the higher coefficients are 0.
        { "cubic through two points", 3, { { 1, 1 }, { 3, 5 } }, { -1, 2, 0, 0 } },
        { "one point, degree 2", 2, { { 4, 7 } }, { 7, 0, 0 } },
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPolynomialCurveFitter fitter(c.degree, &c.points);
        const double* coefficients = fitter.GetCoefficients();
        // Each expected list has degree + 1 entries, so the zeros above a lowered degree are read
        // and compared too.
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(coefficients[i], c.expected[i], 1e-9) << "c" << i;
    }
}

TEST(PolynomialCurveFitter, SetDegreeTruncatesAndIsHeldToThePoints)
{
    CDoublePointList points = PointsOn({ 1, 1 }, { 0, 1, 2 });
    CPolynomialCurveFitter fitter(1, &points);
    // Three points carry at most a parabola, so 5.9 ends as 2.
    fitter.SetDegree(5.9);
    EXPECT_EQ(fitter.GetDegree(), 2);
    // Rounding would give 2, which the points allow, so a result of 1 can only come from
    // truncation.
    fitter.SetDegree(1.7);
    EXPECT_EQ(fitter.GetDegree(), 1);
    EXPECT_NEAR(fitter.GetCoefficients()[1], 1, 1e-12);
}

TEST(PolynomialCurveFitter, WithoutPointsOrWithANegativeDegreeItIsAnAssertionFailure)
{
    CDoublePointList none;
    CPolynomialCurveFitter empty(0, &none); // lowered to degree -1
    EXPECT_EQ(FailureOf([&] { empty.GetCoefficients(); }), 1037);
    CPolynomialCurveFitter unset;
    EXPECT_EQ(FailureOf([&] { unset.GetCoefficients(); }), 1037);
}

// numpy's least-squares fit of the same noisy samples, for degrees 1 to 5.
TEST(PolynomialCurveFitter, AgreesWithNumpyPolyfit)
{
    if (quorvex_test::CommandOutput("/usr/bin/python3 -c 'import numpy; print(1)'") != "1\n")
        GTEST_SKIP() << "python3 with numpy is not installed";
    CDoublePointList points;
    for (int i = 0; i < 40; ++i) {
        // The samples run from -3 to 3.63, and the sine term keeps them off an exact cubic.
        double x = -3 + 0.17 * i;
        points.push_back({ x, 0.7 - 1.3 * x + 0.4 * x * x + 0.05 * x * x * x + 0.3 * std::sin(7.1 * i) });
    }
    std::ostringstream xs, ys;
    // 17 significant digits carry a double through text unchanged, so both fits see the same
    // samples.
    xs.precision(17);
    ys.precision(17);
    for (const CDoublePoint& p : points) {
        xs << p.x << ",";
        ys << p.y << ",";
    }
    // One line of coefficients, lowest first, for each degree 1 to 5.
    std::string script = "import numpy\nfor d in range(1, 6): print(' '.join(repr(float(v)) for v in numpy.polyfit(["
        + xs.str() + "], [" + ys.str() + "], d)[::-1]))";
    std::istringstream reference(quorvex_test::CommandOutput("/usr/bin/python3 -c \"" + script + "\""));
    // The stream is read straight through, so the degrees must come in the order the script prints
    // them.
    for (int degree = 1; degree <= 5; ++degree) {
        SCOPED_TRACE(degree);
        CPolynomialCurveFitter fitter(degree, &points);
        const double* coefficients = fitter.GetCoefficients();
        for (int i = 0; i <= degree; ++i) {
            double expected = NAN;
            // Missing output stops the test here, before the remaining coefficients are compared
            // with nothing.
            ASSERT_TRUE(reference >> expected);
            // The tolerance is absolute near zero and relative for large coefficients.
            EXPECT_NEAR(coefficients[i], expected, 1e-8 * (1 + std::fabs(expected))) << "c" << i;
        }
    }
}
