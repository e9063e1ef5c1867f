/*
 * Finds the number for a new point by collecting the numbers that names already carry under the
 * prefix into a sorted list, then walking up from the wanted start to the first gap.
 */
#include "XYPointNumbering.h"

#include "XYPointInfoRec.h"
#include "foundation/CArray.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace {

enum : int { kMostDigits = 10 };

// The number a name carries after the prefix: decimal digits only, no leading zero, within 1..SInt32's largest;
// 0 for any other name.
SInt32 NumberAfterPrefix(const XYPointInfoRec& point, ConstStr255Param prefix)
{
    const int length = point.name[0];
    const int start = prefix[0];
    const int digits = length - start;
    // With the prefix "Point ", the name "Point 12" has length 8 and start 6, which leaves 2
    // digits. Ten digits still fit the SInt64 below, so one range test at the end is enough.
    if (digits < 1 || digits > kMostDigits || std::memcmp(point.name + 1, prefix + 1, size_t(start)) != 0
        || point.name[start + 1] == '0')
        return 0;
    SInt64 value = 0;
    for (int i = start + 1; i <= length; ++i) {
        const UInt8 c = point.name[i];
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c - '0');
    }
    return value <= std::numeric_limits<SInt32>::max() ? SInt32(value) : 0;
}

// The numbers in use, ascending, each once.
std::vector<SInt32> NumbersInUse(const CArray& points, ConstStr255Param prefix)
{
    std::vector<SInt32> used;
    const long count = points.GetNumItems();
    for (long i = 1; i <= count; ++i) {
        XYPointInfoRec point;
        points.GetArrayItem(&point, i);
        if (const SInt32 number = NumberAfterPrefix(point, prefix); number > 0)
            used.push_back(number);
    }
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    return used;
}

SInt32 FirstFreeFrom(const std::vector<SInt32>& used, SInt32 from)
{
    SInt32 number = from;
    // Relies on used being sorted without repeats: from 1, {1, 2, 4} gives 3, while {1, 1, 2}
    // would stop the walk at 2, which is taken.
    for (auto at = std::lower_bound(used.begin(), used.end(), from); at != used.end() && *at == number; ++at)
        ++number;
    return number;
}

} // namespace

SInt32 FreePointNumber(const CArray& points, ConstStr255Param prefix, SInt32 next)
{
    const std::vector<SInt32> used = NumbersInUse(points, prefix);
    const SInt32 from = next >= 1 && next <= kLastStoredPointNumber ? next : 1;
    const SInt32 number = FirstFreeFrom(used, from);
    // A search that runs past 32,767 starts over at 1 and so finds the gaps below next.
    return number <= kLastStoredPointNumber ? number : FirstFreeFrom(used, 1);
}

SInt16 StoredPointNumber(SInt32 next)
{
    return SInt16(next >= 1 && next <= kLastStoredPointNumber ? next : 1);
}
