/*
 * Evaluates one cubic piece on either side of |x| = 1, where both give 1/18 and so join without a
 * step.
 */
#include "CMitchellFilter.h"

#include <cmath>

double CMitchellFilter::GetSize() const
{
    return 2.0;
}

double CMitchellFilter::GetValue(double x) const
{
    const double t = std::fabs(x);
    if (t < 1.0)
        return (7.0 * t * t * t - 12.0 * t * t + 5.333333333333333) / 6.0;
    if (t < 2.0)
        return (-2.3333333333333335 * t * t * t + 12.0 * t * t - 20.0 * t + 10.666666666666666) / 6.0;
    return 0.0;
}
