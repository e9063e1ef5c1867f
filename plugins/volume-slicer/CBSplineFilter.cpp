/*
 * Evaluates an even, piecewise cubic function of distance; its two pieces meet at 1/6 where the
 * distance is 1.
 */
#include "CBSplineFilter.h"

#include <cmath>

double CBSplineFilter::GetSize() const
{
    return 2.0;
}

double CBSplineFilter::GetValue(double x) const
{
    const double t = std::fabs(x);
    if (t < 1.0)
        return 0.5 * t * t * t - t * t + 0.6666666666666666;
    if (t < 2.0)
        return (2.0 - t) * (2.0 - t) * (2.0 - t) * 0.16666666666666666;
    return 0.0;
}
