#pragma once

#include "toolbox/base/MacTypes.h"

#include <vector>

// An array of long values numbered from 1, stored as runs of equal values: long stretches of one value (the
// widths of a document's page columns, say) cost one entry.
class CRunArray {
public:
    explicit CRunArray(short blockSize = 3);

    long GetNumItems() const { return count; }
    // Inserts count items of value before index; an index beyond the end appends.
    void InsertValue(long index, long value, long count);
    // Index outside 1..GetNumItems: nothing (Set, Delete) or 0 (Get).
    void SetValue(long index, long value);
    long GetValue(long index) const;
    void DeleteValue(long index);
    void DisposeAll();
    // The sum of items first..last, with first raised to 1 and last cut to the count; 0 when last < first.
    long SumRange(long first, long last) const;

private:
    struct Run {
        long length;
        long value;
    };
    // The run holding index (1-based, in range) and the index of its first item.
    size_t FindRun(long index, long* runStart) const;
    // Splits the runs so that index starts a run of its own; answers that run's position.
    size_t SplitAt(long index);
    void MergeAround(size_t run);

    std::vector<Run> runs;
    long count;
    short blockSize;
};
