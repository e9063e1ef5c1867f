#pragma once

// The order of a table sort on a number column.

#include "toolbox/base/MacTypes.h"

#include <vector>

namespace measure_sort {

// The positions (from 0) of the values in ascending order, or descending with reverse; equal values (0 and -0
// among them) keep their order. No value may be NaN. A stable radix sort on the values' bits: linear time.
std::vector<UInt32> NumberOrder(const std::vector<double>& values, bool reverse);

} // namespace measure_sort
