/*
 * Edits and searches a list of values held as {count, value} runs. An index is found by walking
 * the runs from the front, so a lookup costs time by the number of runs, not of values. Edits mute
 * the array's own broadcasts while runs and numValues disagree, and send their own code after the
 * mute ends. FindRun reports runs from 0 while the other helpers take positions from 1, hence the
 * run + 1 in its callers.
 */
#include "views/CRunArray.h"

#include "foundation/ByteOrder.h"
#include "foundation/CStream.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/base/BigEndian.h"

#include <algorithm>
#include <cstring>
#include <utility>

TCL_DEFINE_CLASS_INFO_AS(CRunArray, CRunArray(3))

namespace {

// Keeps an object's broadcasts back for the length of a scope: the run-level steps of one value operation.
class Quiet {
public:
    explicit Quiet(CCollaborator& object)
        : itsObject(object)
    {
        // A count rather than a flag, so the Quiet in DeleteRun can end inside the one in SetValue
        // without lifting the outer mute.
        ++itsObject.itsMuteCount;
    }
    ~Quiet() { --itsObject.itsMuteCount; }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    CCollaborator& itsObject;
};

} // namespace

CRunArray::CRunArray(short blockSize)
    : CArray(sizeof(Run), blockSize > 0 ? blockSize : short(kDefaultBlockSize))
    , numValues(0)
{
}

CRunArray::CRunArray(const CRunArray& other)
    : CArray(other)
    , numValues(other.numValues)
{
}

CCollaborator* CRunArray::Copy() const
{
    return new CRunArray(*this);
}

long CRunArray::GetNumItems() const
{
    return numValues;
}

// Gives a copy of the run; a change to it takes effect only through SetRun.
CRunArray::Run CRunArray::RunAt(long position) const
{
    Run run;
    std::memcpy(&run, ItemAddress(position), sizeof run);
    return run;
}

void CRunArray::SetRun(long position, const Run& run)
{
    std::memcpy(ItemAddress(position), &run, sizeof run);
}

void CRunArray::AddToRun(long position, long delta)
{
    Run run = RunAt(position);
    run.count = SInt32(run.count + delta);
    SetRun(position, run);
}

// Grows by at least one block: with 4 slots, all in use, and a block size of 3, a request for 2
// more makes 7 slots.
void CRunArray::ReserveRuns(long extra)
{
    long needed = numItems + extra;
    if (slots < needed)
        Resize(std::max(needed, long(slots) + blockSize));
}

void CRunArray::BroadcastLong(long reason, long value)
{
    BroadcastChange(reason, &value);
}

// With runs {3, 10} and {2, 20}, index 4 passes the first run, whose next index is 4, and stops in
// the second: run 1, start 4.
void CRunArray::FindRun(long index, long* run, long* start) const
{
    *run = -1;
    *start = -1;
    if (index < 1 || index > numValues)
        return;
    long first = 1;
    for (long position = 1; position <= numItems; ++position) {
        long next = first + RunAt(position).count;
        if (next > index) {
            *run = position - 1;
            *start = first;
            return;
        }
        first = next;
    }
}

long CRunArray::GetValue(long index) const
{
    long run, start;
    FindRun(index, &run, &start);
    return run < 0 ? 0 : RunAt(run + 1).value;
}

void CRunArray::SetValue(long index, long value)
{
    long run, start;
    FindRun(index, &run, &start);
    if (run < 0)
        return;
    long position = run + 1;
    Run current = RunAt(position);
    // Equal neighbours take the value over before a split is considered, which keeps the runs few.
    // From {3, 10}, {2, 20}, setting index 4 to 10 gives {4, 10}, {1, 20}; setting index 2 to 20
    // instead gives {1, 10}, {1, 20}, {1, 10}, {2, 20}.
    if (current.value != value) {
        Quiet quiet(*this);
        long last = start + current.count - 1;
        if (index == start && position > 1 && RunAt(position - 1).value == value)
            MoveValueToNeighbour(position, position - 1);
        else if (index == last && position < numItems && RunAt(position + 1).value == value)
            MoveValueToNeighbour(position, position + 1);
        else if (current.count == 1)
            SetRun(position, Run { 1, SInt32(value) });
        else
            SplitRun(position, start, index, value);
    }
    // Sent even when the value was already the same, but not for an index out of range.
    BroadcastLong(kRunArrayValueSet, index);
}

void CRunArray::MoveValueToNeighbour(long position, long neighbour)
{
    // The neighbour grows first, while its position still holds: DeleteRun can shift it down or
    // merge it with the run on the other side.
    AddToRun(neighbour, 1);
    if (RunAt(position).count == 1)
        DeleteRun(position);
    else
        AddToRun(position, -1);
}

void CRunArray::SplitRun(long position, long start, long index, long value)
{
    ReserveRuns(2);
    Run old = RunAt(position);
    long last = start + old.count - 1;
    // The part before index goes in ahead of the old run, which moves up by one; position follows
    // it, so the last SetRun hits the old run.
    if (index > start)
        InsertRun(position++, index - start, old.value);
    if (index < last)
        InsertRun(position + 1, last - index, old.value);
    SetRun(position, Run { 1, SInt32(value) });
}

void CRunArray::InsertValue(long index, long value, long count)
{
    if (count < 1)
        return;
    bool append = index < 1 || index > numValues;
    long newIndex = append ? numValues + 1 : index;
    {
        Quiet quiet(*this);
        // An append adds one run at most, an insert in the middle two (the split in SetValue). The
        // room is made before any count changes.
        ReserveRuns(append ? 1 : 2);
        if (append) {
            if (numItems > 0 && RunAt(numItems).value == value)
                AddToRun(numItems, 1);
            else
                InsertRun(numItems + 1, 1, value);
        } else {
            long run, start;
            FindRun(index, &run, &start);
            // Lengthens the run by a copy of its own value first; SetValue below then turns that
            // one into the new value.
            AddToRun(run + 1, 1);
        }
        ++numValues;
    }
    if (!append)
        SetValue(index, value);
    // Runs may have moved in SetValue, so the run is looked up again and takes the other copies at
    // once. Inserting two 20s at index 2 of {3, 10} goes through {4, 10} and {1, 10}, {1, 20}, {2,
    // 10} to {1, 10}, {2, 20}, {2, 10}.
    if (count > 1) {
        long run, start;
        FindRun(newIndex, &run, &start);
        AddToRun(run + 1, count - 1);
        numValues = SInt32(numValues + count - 1);
    }
    BroadcastLong(kRunArrayCountChanged, numValues);
}

void CRunArray::DeleteValue(long index)
{
    long run, start;
    FindRun(index, &run, &start);
    if (run < 0)
        return;
    {
        Quiet quiet(*this);
        if (RunAt(run + 1).count == 1)
            DeleteRun(run + 1);
        else
            AddToRun(run + 1, -1);
        --numValues;
    }
    BroadcastLong(kRunArrayCountChanged, numValues);
}

// Leaves numValues alone: DeleteValue lowers it itself, and MoveValueToNeighbour has already
// counted the value in the neighbour.
void CRunArray::DeleteRun(long position)
{
    if (position < 1 || position > numItems)
        return;
    Quiet quiet(*this);
    DeleteItem(position);
    // The run that followed the deleted one now sits at position.
    if (position > 1 && position <= numItems && RunAt(position - 1).value == RunAt(position).value) {
        AddToRun(position - 1, RunAt(position).count);
        DeleteItem(position);
    }
}

void CRunArray::InsertRun(long position, long count, long value)
{
    if (count < 1)
        return;
    Quiet quiet(*this);
    Run run = { SInt32(count), SInt32(value) };
    InsertAtIndex(&run, std::clamp(position, 1L, long(numItems) + 1));
}

void CRunArray::DisposeAll()
{
    {
        Quiet quiet(*this);
        Resize(0);
        numValues = 0;
    }
    BroadcastLong(kRunArrayCountChanged, 0);
}

// Adds whole stretches, not single values: for {3, 10}, {2, 20} the range 2 to 4 gives 2 * 10 + 1
// * 20 = 40.
long CRunArray::SumRange(long first, long last) const
{
    first = std::max(first, 1L);
    last = std::min(last, long(numValues));
    long sum = 0;
    long start = 1;
    for (long position = 1; position <= numItems && start <= last; ++position) {
        Run run = RunAt(position);
        long end = start + run.count - 1;
        long from = std::max(first, start);
        long to = std::min(last, end);
        if (from <= to)
            sum += (to - from + 1) * run.value;
        start = end + 1;
    }
    return sum;
}

// Steps back from the end of the run that reaches the sum. For {3, 10}, {2, 20} and a sum of 35,
// the total is 70 at index 5, and (70 - 35) / 20 = 1 step back gives index 4.
long CRunArray::FindSum(long sum) const
{
    long running = 0;
    long start = 1;
    for (long position = 1; position <= numItems; ++position) {
        Run run = RunAt(position);
        long last = start + run.count - 1;
        running += long(run.count) * run.value;
        if (running >= sum) {
            // A run of zeros adds nothing, so it can be the one that reaches the sum only as the
            // first run; this also avoids a division by zero.
            if (run.value == 0)
                return 1;
            // A run of negative values can reach the sum only by having passed it already: its last index.
            return std::min(last, last - (running - sum) / run.value);
        }
        start = last + 1;
    }
    return -1;
}

void CRunArray::SwapRunBytes()
{
    if (!toolbox::kHostIsBigEndian && numItems > 0)
        SwapBuffer32(reinterpret_cast<UInt32*>(ItemAddress(1)), 2 * (unsigned long)numItems);
}

void CRunArray::PutTo(CStream& stream)
{
    stream.PutLong(numValues);
    SwapRunBytes();
    // The runs are swapped in place and unusable until this guard swaps them back, also when
    // writing fails.
    ScopeGuard swapBack([this] { SwapRunBytes(); });
    CArray::PutTo(stream);
}

void CRunArray::GetFrom(CStream& stream)
{
    SInt32 values = stream.GetLong();
    CRunArray incoming(blockSize);
    // The qualified call reads the plain array; the override would come back here.
    incoming.CArray::GetFrom(stream);
    incoming.SwapRunBytes();
    if (values < 0 || !incoming.RunsAddUpTo(values))
        CStream::FailStream(kStreamNoMoreData);
    // Nothing of this array changes before this point; from here the old items belong to incoming.
    std::swap(blockSize, incoming.blockSize);
    std::swap(slots, incoming.slots);
    std::swap(numItems, incoming.numItems);
    std::swap(hItems, incoming.hItems);
    numValues = values;
}

bool CRunArray::RunsAddUpTo(long values) const
{
    long total = 0;
    for (long position = 1; position <= numItems; ++position) {
        Run run = RunAt(position);
        // A total alone would not do: counts of 5 and -2 also add up to 3.
        if (run.count < 1)
            return false;
        total += run.count;
    }
    return total == values;
}
