/*
 * Integrates a complex function by halving the trapezoid step level by level and extrapolating
 * successive levels to a Simpson estimate. Integrate drives Trapzd, which keeps its result in
 * runningSum between calls, so one object can work on only one integral at a time.
 */
#include "CComplexIntegrator.h"

#include "foundation/Failure.h"

#include <cmath>

void CComplexIntegrator::SetFunction(Function newFunction, long newContext)
{
    function = newFunction;
    context = newContext;
}

std::complex<double> CComplexIntegrator::Trapzd(double a, double b, long n)
{
    if (n == 1) {
        const std::complex<double> atB = function(b, context);
        runningSum = (b - a) * 0.5 * (atB + function(a, context));
        return runningSum;
    }
    // Only the new midpoints are sampled: over 0 to 1, level 3 gives m = 2 and d = 0.5, so x is
    // 0.25 and then 0.75.
    const long m = 1L << (n - 2);
    const double d = (b - a) / double(m);
    std::complex<double> sum;
    double x = a + 0.5 * d;
    for (long j = 0; j < m; ++j, x += d)
        sum += function(x, context);
    runningSum = 0.5 * (runningSum + (b - a) * sum / double(m));
    return runningSum;
}

std::complex<double> CComplexIntegrator::Integrate(double a, double b)
{
    if (!function)
        Failure(memFullErr, 0);
    runningSum = 0.0;
    didntTerminate = false;
    std::complex<double> previous(-1e30, 0), previousTrapezoid(-1e30, 0);
    for (long j = 1; j < maxIter; ++j) {
        const std::complex<double> trapezoid = Trapzd(a, b, j);
        const std::complex<double> simpson = (4.0 * trapezoid - previousTrapezoid) / 3.0;
        if (std::abs(simpson - previous) < termError * std::abs(previous))
            return simpson;
        // A zero integral can't pass the relative test, since 0 < 0 is false; two zero estimates
        // count from level 7 on.
        if (simpson == 0.0 && previous == 0.0 && j > 6)
            return simpson;
        previous = simpson;
        previousTrapezoid = trapezoid;
    }
    Failure(paramErr, 0);
}
