#pragma once

// One source pixel's share in one destination pixel of a resampling pass, and the lists and tables of them: a
// list holds the shares of one destination pixel in increasing source order, a table one list per destination
// pixel along the pass.

#include "toolbox/base/MacTypes.h"

#include <vector>

struct CContribution {
    // The source pixel along the pass, counted from the source rectangle's first pixel.
    UInt32 pixel;
    double weight;
};

using CContributionList = std::vector<CContribution>;
using CContributionTable = std::vector<CContributionList>;
