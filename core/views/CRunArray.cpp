#include "views/CRunArray.h"

#include <algorithm>

CRunArray::CRunArray(short blockSize)
    : count(0)
    , blockSize(blockSize > 0 ? blockSize : 1)
{
    runs.reserve(size_t(this->blockSize));
}

size_t CRunArray::FindRun(long index, long* runStart) const
{
    long start = 1;
    size_t run = 0;
    while (run < runs.size() && start + runs[run].length <= index)
        start += runs[run++].length;
    *runStart = start;
    return run;
}

size_t CRunArray::SplitAt(long index)
{
    if (index > count)
        return runs.size();
    long start = 0;
    size_t run = FindRun(index, &start);
    if (start == index)
        return run;
    Run tail = { runs[run].length - (index - start), runs[run].value };
    runs[run].length = index - start;
    runs.insert(runs.begin() + long(run) + 1, tail);
    return run + 1;
}

void CRunArray::MergeAround(size_t run)
{
    size_t first = run > 0 ? run - 1 : 0;
    size_t last = std::min(run + 1, runs.size() - 1);
    for (size_t at = last; at > first; --at) {
        if (at < runs.size() && runs[at - 1].value == runs[at].value) {
            runs[at - 1].length += runs[at].length;
            runs.erase(runs.begin() + long(at));
        }
    }
}

void CRunArray::InsertValue(long index, long value, long items)
{
    if (items <= 0)
        return;
    size_t run = SplitAt(std::max(1L, index));
    runs.insert(runs.begin() + long(run), Run { items, value });
    count += items;
    MergeAround(run);
}

void CRunArray::SetValue(long index, long value)
{
    if (index < 1 || index > count)
        return;
    size_t run = SplitAt(index);
    SplitAt(index + 1);
    runs[run].value = value;
    MergeAround(run);
}

long CRunArray::GetValue(long index) const
{
    if (index < 1 || index > count)
        return 0;
    long start = 0;
    return runs[FindRun(index, &start)].value;
}

void CRunArray::DeleteValue(long index)
{
    if (index < 1 || index > count)
        return;
    long start = 0;
    size_t run = FindRun(index, &start);
    --count;
    if (--runs[run].length > 0)
        return;
    runs.erase(runs.begin() + long(run));
    if (!runs.empty())
        MergeAround(std::min(run, runs.size() - 1));
}

void CRunArray::DisposeAll()
{
    runs.clear();
    count = 0;
}

long CRunArray::SumRange(long first, long last) const
{
    first = std::max(first, 1L);
    last = std::min(last, count);
    long sum = 0;
    long start = 1;
    for (const Run& run : runs) {
        long end = start + run.length - 1;
        long from = std::max(first, start);
        long to = std::min(last, end);
        if (from <= to)
            sum += (to - from + 1) * run.value;
        start = end + 1;
    }
    return sum;
}
