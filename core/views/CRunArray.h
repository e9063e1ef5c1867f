#pragma once

#include "foundation/CArray.h"

// Change codes a run array broadcasts to its dependents; the info points at the long value named.
enum : long {
    kRunArrayCountChanged = 'RUN0', // the new number of values
    kRunArrayValueSet = 'RUN1' // the index of the value
};

// 32-bit values numbered from 1, stored as runs of equal values: long stretches of one value (the widths of a
// document's page columns, say) cost one entry. The array's items are the runs, {count, value}; every count is
// at least 1 and the counts add up to the number of values. Dependents hear 'RUN0' and 'RUN1', never the
// array's own change codes, and only once the runs and the number of values agree again.
class CRunArray : public CArray {
public:
    explicit CRunArray(short blockSize = kDefaultBlockSize);
    CRunArray(const CRunArray& other);

    CCollaborator* Copy() const override;
    // The number of values, not of runs.
    long GetNumItems() const override;

    // Inserts count copies of value before the value at index; an index outside 1..GetNumItems appends. A count
    // below 1 inserts nothing.
    virtual void InsertValue(long index, long value, long count);
    // Index outside 1..GetNumItems: nothing (Set, Delete) or 0 (Get).
    virtual void SetValue(long index, long value);
    virtual long GetValue(long index) const;
    virtual void DeleteValue(long index);
    virtual void DisposeAll();
    // The sum of the values first..last, with first raised to 1 and last cut to the count; 0 when last < first.
    virtual long SumRange(long first, long last) const;
    // The first index whose running sum reaches sum (0 or less for a sum of 0 or less); -1 when no index does.
    virtual long FindSum(long sum) const;
    // The run (0-based) holding index and the index of that run's first value; both -1 outside 1..GetNumItems.
    virtual void FindRun(long index, long* run, long* start) const;
    // Inserts one run at position (1-based; past the end appends) without merging and without changing the
    // number of values. A count below 1 inserts nothing.
    virtual void InsertRun(long position, long count, long value);
    // Removes the run at position and merges the runs on both sides of the gap when they hold the same value.
    virtual void DeleteRun(long position);

    // The number of values (4 bytes), then the array with each run as count and value, big-endian.
    void PutTo(CStream& stream) override;
    // Reads what PutTo wrote; runs that do not add up to the number of values fail, keeping the array as it was.
    void GetFrom(CStream& stream) override;

    long GetNumRuns() const { return numItems; }

private:
    struct Run {
        SInt32 count;
        SInt32 value;
    };

    Run RunAt(long position) const;
    void SetRun(long position, const Run& run);
    void AddToRun(long position, long delta);
    // Makes room for extra more runs, so that the steps of an operation that follow cannot run out of memory.
    void ReserveRuns(long extra);
    // Gives one value of the run at position to its neighbour, which holds the value being set.
    void MoveValueToNeighbour(long position, long neighbour);
    // Makes the value at index a run of its own holding value.
    void SplitRun(long position, long start, long index, long value);
    void SwapRunBytes();
    // Whether the runs are all at least 1 long and add up to values.
    bool RunsAddUpTo(long values) const;
    void BroadcastLong(long reason, long value);

    SInt32 numValues;
};

TCL_DECLARE_CLASS_INFO(CRunArray)
