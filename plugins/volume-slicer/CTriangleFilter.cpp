/*
 * Weighs by distance on |x|: at -0.25 the weight is 0.75.
 */
#include "CTriangleFilter.h"

#include <cmath>

double CTriangleFilter::GetSize() const
{
    return 1.0;
}

double CTriangleFilter::GetValue(double x) const
{
    const double t = std::fabs(x);
    return t < 1.0 ? 1.0 - t : 0.0;
}
