/*
 * Evaluates the curve on |x| in nested form; halfway, at 0.5, it gives 0.5.
 */
#include "CSimpleFilter.h"

#include <cmath>

double CSimpleFilter::GetSize() const
{
    return 1.0;
}

double CSimpleFilter::GetValue(double x) const
{
    const double t = std::fabs(x);
    return t < 1.0 ? (2.0 * t - 3.0) * t * t + 1.0 : 0.0;
}
