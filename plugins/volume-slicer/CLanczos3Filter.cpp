/*
 * Evaluates the kernel on |x|, which makes it symmetric.
 */
#include "CLanczos3Filter.h"

#include <cmath>

#include <numbers>

namespace {

double Sinc(double u)
{
    // The quotient below would be 0 / 0, a NaN, at the centre.
    if (u == 0.0)
        return 1.0;
    const double a = std::numbers::pi * u;
    return std::sin(a) / a;
}

} // namespace

double CLanczos3Filter::GetSize() const
{
    return 3.0;
}

double CLanczos3Filter::GetValue(double x) const
{
    const double t = std::fabs(x);
    return t < 3.0 ? Sinc(t) * Sinc(t / 3.0) : 0.0;
}
