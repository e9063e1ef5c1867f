#include "toolbox/storage/ByteRanges.h"

#include <algorithm>

namespace toolbox {

void ByteRanges::Add(UInt64 begin, UInt64 end)
{
    if (begin < end)
        mRanges.push_back({ begin, end });
}

bool ByteRanges::Disjoint()
{
    std::sort(mRanges.begin(), mRanges.end(), [](const Range& a, const Range& b) { return a.begin < b.begin; });
    for (size_t i = 1; i < mRanges.size(); ++i) {
        if (mRanges[i].begin < mRanges[i - 1].end)
            return false;
    }
    return true;
}

bool ByteRanges::Overlaps(UInt64 begin, UInt64 end) const
{
    if (begin >= end)
        return false;
    // Sorted and disjoint, the ranges end in order too: the first that ends after begin is the only candidate.
    auto first = std::upper_bound(
        mRanges.begin(), mRanges.end(), begin, [](UInt64 value, const Range& range) { return value < range.end; });
    return first != mRanges.end() && first->begin < end;
}

} // namespace toolbox
