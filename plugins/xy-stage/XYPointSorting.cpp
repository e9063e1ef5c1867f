#include "XYPointSorting.h"

#include "foundation/CArray.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/base/TextUtils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>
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

// The Shell sort over gaps n/2, n/4, ... 1: a record moves down its gap chain while its neighbour compares greater.
template <class Greater> void ShellSort(std::vector<long>& order, Greater greater)
{
    const long n = long(order.size());
    for (long gap = n >> 1; gap > 0; gap >>= 1) {
        for (long i = 0; i < n - gap; ++i) {
            for (long j = i; j >= 0 && greater(order[size_t(j)], order[size_t(j + gap)]); j -= gap)
                std::swap(order[size_t(j)], order[size_t(j + gap)]);
        }
    }
}

// A name's characters as the script's comparison looks at them first: without case and accents.
const std::array<UInt8, 256>& PrimaryLetters()
{
    static const std::array<UInt8, 256> letters = [] {
        std::array<UInt8, 256> table {};
        for (int c = 0; c < 256; ++c)
            table[size_t(c)] = toolbox::MacRomanUpper(toolbox::MacRomanStripDiacritic(UInt8(c)));
        return table;
    }();
    return letters;
}

// Names compared by their primary letters, the shorter first when one begins the other: the first thing the
// script's comparison decides by, so that only names equal in that need the whole comparison.
short ComparePrimaryLetters(const UInt8* a, const UInt8* b)
{
    const std::array<UInt8, 256>& letters = PrimaryLetters();
    const int common = std::min(a[0], b[0]);
    for (int i = 1; i <= common; ++i) {
        if (letters[a[i]] != letters[b[i]])
            return letters[a[i]] < letters[b[i]] ? -1 : 1;
    }
    return Compared(a[0], b[0]);
}

// The first eight primary letters of a name as one number, missing letters as 0: two names whose numbers differ
// are ordered as their numbers are; equal numbers need the letters themselves.
UInt64 LetterPrefix(const UInt8* name)
{
    const std::array<UInt8, 256>& letters = PrimaryLetters();
    UInt64 prefix = 0;
    for (int i = 1; i <= 8; ++i)
        prefix = (prefix << 8) | (i <= name[0] ? letters[name[i]] : 0);
    return prefix;
}

// Two records' places in the order.
class RecordComparison {
public:
    RecordComparison(const std::vector<XYPointInfoRec>& records, long order, std::vector<UInt64>& prefixes)
        : records(records)
        , order(order)
        , prefixes(prefixes)
    {
        prefixes.clear();
        if (order == kSortByName) {
            for (const XYPointInfoRec& record : records)
                prefixes.push_back(LetterPrefix(record.name));
        }
    }
    short operator()(long a, long b) const
    {
        const XYPointInfoRec& first = records[size_t(a)];
        const XYPointInfoRec& second = records[size_t(b)];
        if (order == kSortByName) {
            if (prefixes[size_t(a)] != prefixes[size_t(b)])
                return prefixes[size_t(a)] < prefixes[size_t(b)] ? -1 : 1;
            if (const short letters = ComparePrimaryLetters(first.name, second.name))
                return letters;
        }
        return PointSortCompFunc(&first, &second, order);
    }
    // Whether every pair of records is ordered consistently (a NaN place is not).
    bool Consistent() const
    {
        for (const XYPointInfoRec& record : records) {
            if ((order == kSortByX && std::isnan(record.x)) || (order == kSortByY && std::isnan(record.y)))
                return false;
        }
        return true;
    }

private:
    const std::vector<XYPointInfoRec>& records;
    const long order;
    const std::vector<UInt64>& prefixes;
};

// The working memory of a sort, kept for the next: a long list sorted again needs no new pages.
struct SortScratch {
    std::vector<XYPointInfoRec> records;
    std::vector<long> sorted;
    std::vector<long> rank;
    std::vector<UInt64> prefixes;
};

SortScratch& Scratch()
{
    static thread_local SortScratch scratch;
    return scratch;
}

// The order the Shell sort leaves, as indices into records. Where no two records compare equal, any sort gives
// that order, and a quick one finds it; with ties the Shell sort runs on the records' ranks, which it orders
// exactly as it orders the records.
void SortedOrder(const std::vector<XYPointInfoRec>& records, long order, SortScratch& scratch)
{
    std::vector<long>& sorted = scratch.sorted;
    std::vector<long>& rank = scratch.rank;
    const RecordComparison compare(records, order, scratch.prefixes);
    sorted.resize(records.size());
    std::iota(sorted.begin(), sorted.end(), 0L);
    if (!compare.Consistent()) {
        ShellSort(sorted, [&compare](long a, long b) { return compare(a, b) > 0; });
        return;
    }
    std::sort(sorted.begin(), sorted.end(), [&compare](long a, long b) { return compare(a, b) < 0; });
    rank.assign(records.size(), 0);
    bool ties = false;
    for (size_t k = 1; k < sorted.size(); ++k) {
        const bool tie = compare(sorted[k - 1], sorted[k]) == 0;
        ties = ties || tie;
        rank[size_t(sorted[k])] = rank[size_t(sorted[k - 1])] + (tie ? 0 : 1);
    }
    if (!ties)
        return;
    std::iota(sorted.begin(), sorted.end(), 0L);
    ShellSort(sorted, [&rank](long a, long b) { return rank[size_t(a)] > rank[size_t(b)]; });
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
    SortScratch& scratch = Scratch();
    std::vector<XYPointInfoRec>& records = scratch.records;
    records.resize(static_cast<size_t>(std::max(n, 0L)));
    for (long index = 1; index <= n; ++index)
        points.GetArrayItem(&records[size_t(index - 1)], index);
    std::vector<long>& sorted = scratch.sorted;
    SortedOrder(records, order, scratch);
    long changed[2] = { 0, 0 };
    {
        ++points.itsMuteCount;
        ScopeGuard unmute([&points] { --points.itsMuteCount; });
        for (long index = 1; index <= n; ++index) {
            const long from = sorted[size_t(index - 1)];
            if (from == index - 1)
                continue;
            points.SetArrayItem(&records[size_t(from)], index);
            changed[0] = changed[0] ? changed[0] : index;
            changed[1] = index;
        }
    }
    if (changed[0])
        points.BroadcastChange(kArrayItemMoved, changed);
}
