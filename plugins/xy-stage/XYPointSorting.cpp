#include "XYPointSorting.h"

#include "foundation/CArray.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/base/TextUtils.h"

#include <cstring>
#include <vector>

namespace {

template <class T> short Compared(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

short CompareColours(const RGBColor& a, const RGBColor& b)
{
    if (a.red != b.red)
        return Compared(a.red, b.red);
    if (a.green != b.green)
        return Compared(a.green, b.green);
    return Compared(a.blue, b.blue);
}

// The sort works on a copy of the records; the gaps and the swaps are those of the list's own Shell sort.
void ShellSort(std::vector<XYPointInfoRec>& records, long order)
{
    const long n = long(records.size());
    for (long gap = n >> 1; gap > 0; gap >>= 1) {
        for (long i = 0; i < n - gap; ++i) {
            for (long j = i; j >= 0 && PointSortCompFunc(&records[size_t(j)], &records[size_t(j + gap)], order) > 0;
                 j -= gap)
                std::swap(records[size_t(j)], records[size_t(j + gap)]);
        }
    }
}

} // namespace

short PointSortCompFunc(const XYPointInfoRec* a, const XYPointInfoRec* b, long order)
{
    switch (order) {
    case kSortByName:
        return CompareString(a->name, b->name, nullptr);
    case kSortByX:
        return Compared(a->x, b->x);
    case kSortByY:
        return Compared(a->y, b->y);
    case kSortByStyle:
        return Compared(a->style, b->style);
    case kSortByColour:
        return CompareColours(a->colour, b->colour);
    case kSortByRoute:
        return Compared(a->pathOrder, b->pathOrder);
    default:
        return 0;
    }
}

void SortPointList(CArray& points, long order)
{
    const long n = points.GetNumItems();
    std::vector<XYPointInfoRec> records(size_t(n > 0 ? n : 0));
    for (long index = 1; index <= n; ++index)
        points.GetArrayItem(&records[size_t(index - 1)], index);
    const std::vector<XYPointInfoRec> before = records;
    ShellSort(records, order);
    long changed[2] = { 0, 0 };
    {
        ++points.itsMuteCount;
        ScopeGuard unmute([&points] { --points.itsMuteCount; });
        for (long index = 1; index <= n; ++index) {
            XYPointInfoRec& record = records[size_t(index - 1)];
            if (std::memcmp(&record, &before[size_t(index - 1)], sizeof record) == 0)
                continue;
            points.SetArrayItem(&record, index);
            changed[0] = changed[0] ? changed[0] : index;
            changed[1] = index;
        }
    }
    if (changed[0])
        points.BroadcastChange(kArrayItemMoved, changed);
}
