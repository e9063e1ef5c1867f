#include "XInterpolatedArray.h"

#include <cmath>

void XInterpolatedArray::SetSampleData(const double* samples, long count)
{
    data.assign(samples, samples + (count > 0 ? count : 0));
}

double XInterpolatedArray::GetSamplePoint(double position) const
{
    const double offset = (position - start) / spacing;
    if (!(offset >= 0.0))
        return 0.0;
    const double index = std::floor(offset);
    if (index + 1.0 >= double(data.size()))
        return 0.0;
    const std::size_t i = std::size_t(index);
    return data[i] + (data[i + 1] - data[i]) * (position - (start + double(i) * spacing)) / spacing;
}
