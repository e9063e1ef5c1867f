/*
 * Evaluates an even, piecewise quadratic function of distance; both pieces give 0.5 at distance
 * 0.5.
 */
#include "CBellFilter.h"

#include <cmath>

double CBellFilter::GetSize() const
{
    return 1.5;
}

double CBellFilter::GetValue(double x) const
{
    const double t = std::fabs(x);
    if (t < 0.5)
        return 0.75 - t * t;
    if (t < 1.5)
        return 0.5 * (t - 1.5) * (t - 1.5);
    return 0.0;
}
