#pragma once

#include <vector>

// One sample of a curve: x then y.
struct CDoublePoint {
    double x;
    double y;
};

using CDoublePointList = std::vector<CDoublePoint>;
