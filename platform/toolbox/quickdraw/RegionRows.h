#pragma once

// Operations on one row of a region, held as its inversion points in ascending order: the pixels from
// the first point up to the second are inside, from the third up to the fourth, and so on.

#include "toolbox/base/MacTypes.h"

#include <cstddef>
#include <vector>

namespace toolbox {

enum class RegionOp { Union, Sect, Diff, Xor };

// out = the points found in exactly one of a and b (the exclusive-or of the two rows).
void XorPoints(const SInt16* a, size_t aCount, const SInt16* b, size_t bCount, std::vector<SInt16>& out);
// The same written to out, which has room for aCount + bCount points; answers the end of those written.
SInt16* XorPoints(const SInt16* a, size_t aCount, const SInt16* b, size_t bCount, SInt16* out);

// out = the inversion points of the row a op b.
void CombineRows(const std::vector<SInt16>& a, const std::vector<SInt16>& b, RegionOp op, std::vector<SInt16>& out);

} // namespace toolbox
