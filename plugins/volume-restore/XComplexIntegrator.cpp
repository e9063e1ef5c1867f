/*
 * Integrates a complex function by halving the trapezoid step level by level. Integrate clears the
 * running sum, calls Trapzd for levels 1, 2, 3 and so on, and combines each pair of neighbouring
 * sums into a Simpson estimate.
 */
#include "XComplexIntegrator.h"

#include <cmath>

void XComplexIntegrator::SetFunction(Function newFunction, long newUserData)
{
    function = newFunction;
    userData = newUserData;
}

// Levels must be called in order from 1 with the same limits, as each adds only the new midpoints
// to s. For x squared on 0 to 1, level 1 gives 0.5 and level 2 gives 0.375.
std::complex<double> XComplexIntegrator::Trapzd(double a, double b, long n)
{
    if (n == 1) {
        s = (b - a) / 2.0 * (function(a, userData) + function(b, userData));
        return s;
    }
    const long m = 1L << (n - 2);
    const double panel = (b - a) / double(m);
    std::complex<double> sum;
    for (long j = 1; j <= m; ++j)
        sum += function(a + (double(j) - 0.5) * panel, userData);
    s = 0.5 * (s + (b - a) * sum / double(m));
    return s;
}

std::complex<double> XComplexIntegrator::Integrate(double a, double b)
{
    std::complex<double> result;
    s = 0.0;
    if (maxIter < 2)
        return result;
    // These huge start values keep the first two levels from passing as agreement when the
    // termination error is small.
    std::complex<double> previousSimpson(-1e30), previousTrapezoid(-1e30);
    for (long j = 1;;) {
        const std::complex<double> trapezoid = Trapzd(a, b, j);
        const std::complex<double> simpson = (4.0 * trapezoid - previousTrapezoid) / 3.0;
        result = simpson;
        if (termError * std::abs(previousSimpson) > std::abs(simpson - previousSimpson))
            break;
        // Two zero estimates never pass the strict test above; waiting for level 7 means 65 points
        // have been sampled.
        if (simpson == 0.0 && previousSimpson == 0.0 && j > 6)
            break;
        if (++j >= maxIter)
            break;
        previousTrapezoid = trapezoid;
        previousSimpson = simpson;
    }
    return result;
}
