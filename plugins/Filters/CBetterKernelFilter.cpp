/*
 * Keeps a kernel of doubles as one row-by-row array and edits it by building a changed copy and
 * handing that to SetKernel. Cell edits and resizing both pass through the override, which also
 * sets valuesSet; the constructor and LoadFrom take care to leave that flag as it was. The
 * resizing methods give Rebuild a small function that maps each new cell to an old one or to zero.
 * SaveTo and LoadFrom share one byte layout, whose length StoredSize gives, so the three have to
 * change together.
 */
#include "CBetterKernelFilter.h"

#include "FiltersResources.h"

#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "toolbox/base/BigEndian.h"

#include <bit>
#include <new>
#include <vector>

namespace {

constexpr long kHeaderBytes = 8;
constexpr long kReservedWords = 10;

// A negative odd number leaves the remainder -1, so it fails the first test as even numbers do.
bool GoodSize(long n)
{
    return n % 2 == 1 && n >= CBetterKernelFilter::kSmallest && n <= CBetterKernelFilter::kLargest;
}

} // namespace

// The base's SetKernel is called by name so that valuesSet stays false: a new filter does not
// count as edited. Index 4 of the nine values is the centre cell.
CBetterKernelFilter::CBetterKernelFilter()
{
    double identity[9] = { 0, 0, 0, 0, 1, 0, 0, 0, 0 };
    CKernelFilter::SetKernel(identity, 3, 3);
}

void CBetterKernelFilter::SetKernel(double* values, long columns, long rows)
{
    CKernelFilter::SetKernel(values, columns, rows);
    valuesSet = true;
}

// Turns a column and row counted from 1 into an array index. In a kernel 3 columns wide, x = 2 and
// y = 3 give (3 - 1) * 3 + (2 - 1) = 7.
size_t CBetterKernelFilter::IndexOf(long x, long y) const
{
    if (GetKernel().empty())
        Failure(memFullErr, 0);
    return size_t((y - 1) * GetColumns() + (x - 1));
}

double CBetterKernelFilter::GetValue(long x, long y) const
{
    const long kernelCols = GetColumns(), kernelRows = GetRows();
    if (GetKernel().empty())
        Failure(memFullErr, 0);
    QX_ASSERT(x <= kernelCols);
    QX_ASSERT(y <= kernelRows);
    QX_ASSERT(x >= 1 && y >= 1);
    return GetKernel()[IndexOf(x, y)];
}

// Changes one cell in a copy and sets the whole kernel again, so a single cell edit also marks the
// values as set.
void CBetterKernelFilter::SetValue(long x, long y, double value)
{
    const long kernelCols = GetColumns(), kernelRows = GetRows();
    if (GetKernel().empty())
        Failure(memFullErr, 0);
    QX_ASSERT(x <= kernelCols);
    QX_ASSERT(y <= kernelRows);
    QX_ASSERT(x >= 1 && y >= 1);
    std::vector<double> values = GetKernel();
    values[IndexOf(x, y)] = value;
    SetKernel(values.data(), kernelCols, kernelRows);
}

// The new array is complete before SetKernel sees it, so running out of memory here leaves the old
// kernel in place. The allocation error is turned into the memFullErr failure that the rest of the
// class uses.
template <typename Value> void CBetterKernelFilter::Rebuild(long rows, long columns, Value value)
{
    std::vector<double> values;
    try {
        values.resize(size_t(rows * columns));
    } catch (const std::bad_alloc&) {
        Failure(memFullErr, 0);
    }
    for (long r = 0; r < rows; ++r)
        for (long c = 0; c < columns; ++c)
            values[size_t(r * columns + c)] = value(r, c);
    SetKernel(values.data(), columns, rows);
}

// Rows are settled first, then columns. Old and new sizes are odd, so each difference is even and
// splits equally between two sides. From 3 x 3 to 5 rows by 7 columns, AddRows(2) runs and then
// AddCols(4); a size that already matches causes no call.
void CBetterKernelFilter::ChangeSize(long rows, long cols)
{
    QX_ASSERT((rows % 2 ==1) && (cols %2 == 1));
    QX_ASSERT((rows >= 3 ) && (cols >= 3));
    QX_ASSERT((rows <= 21 ) && (cols <= 21));
    if (GetKernel().empty())
        Failure(memFullErr, 0);
    if (rows > GetRows())
        AddRows(rows - GetRows());
    else if (rows < GetRows())
        RemoveRows(GetRows() - rows);
    if (cols > GetColumns())
        AddCols(cols - GetColumns());
    else if (cols < GetColumns())
        RemoveCols(GetColumns() - cols);
}

// Puts half of the new rows, filled with zeros, above the old ones and half below. Adding 4 to 3
// rows gives a margin of 2: new rows 2 to 4 are old rows 0 to 2, and rows 0, 1, 5 and 6 are zero.
void CBetterKernelFilter::AddRows(long toAdd)
{
    QX_ASSERT(toAdd % 2 == 0 && toAdd > 0);
    const std::vector<double> old = GetKernel();
    const long columns = GetColumns(), rows = GetRows(), margin = toAdd / 2;
    Rebuild(rows + toAdd, columns, [&](long r, long c) {
        return r < margin || r >= margin + rows ? 0.0 : old[size_t((r - margin) * columns + c)];
    });
}

// Drops half the rows from each end: 7 rows less 4 keep old rows 2 to 4. The dropped values are
// gone, and a later AddRows brings back zeros.
void CBetterKernelFilter::RemoveRows(long toRemove)
{
    QX_ASSERT(toRemove % 2 == 0 && toRemove > 0);
    const std::vector<double> old = GetKernel();
    const long columns = GetColumns(), margin = toRemove / 2;
    Rebuild(GetRows() - toRemove, columns, [&](long r, long c) { return old[size_t((r + margin) * columns + c)]; });
}

// The index uses the old width as its stride. Going from 3 to 5 columns, the margin is 1 and new
// cell (row 1, column 1) reads old[1 * 3 + 1 - 1], the first value of old row 1.
void CBetterKernelFilter::AddCols(long toAdd)
{
    QX_ASSERT(toAdd % 2 == 0 && toAdd > 0);
    const std::vector<double> old = GetKernel();
    const long columns = GetColumns(), margin = toAdd / 2;
    Rebuild(GetRows(), columns + toAdd, [&](long r, long c) {
        return c < margin || c >= margin + columns ? 0.0 : old[size_t(r * columns + c - margin)];
    });
}

// Here too the stride is the old width: going from 5 to 3 columns, new cell (row 1, column 0)
// reads old[1 * 5 + 0 + 1] = old[6].
void CBetterKernelFilter::RemoveCols(long toRemove)
{
    QX_ASSERT(toRemove % 2 == 0 && toRemove > 0);
    const std::vector<double> old = GetKernel();
    const long columns = GetColumns(), margin = toRemove / 2;
    Rebuild(GetRows(), columns - toRemove, [&](long r, long c) { return old[size_t(r * columns + c + margin)]; });
}

// Resizes the caller's handle to the exact stored size and overwrites it. For 3 x 3 that is 132
// bytes: sizes at 0, values from 8, the bias at 80, the extra value at 88 and the reserved bytes
// from 92.
void CBetterKernelFilter::SaveTo(Handle handle) const
{
    FailIfNull(handle);
    const long rows = GetRows(), columns = GetColumns();
    SetHandleSize(handle, Size(StoredSize(rows, columns)));
    FailIfOSErr(MemError());
    // The handle is dereferenced only after the resize, which may move its block.
    auto* at = reinterpret_cast<UInt8*>(*handle);
    toolbox::StoreBE32(at, UInt32(rows));
    toolbox::StoreBE32(at + 4, UInt32(columns));
    at += kHeaderBytes;
    for (double value : GetKernel()) {
        toolbox::StoreBE64(at, std::bit_cast<UInt64>(value));
        at += 8;
    }
    toolbox::StoreBE64(at, std::bit_cast<UInt64>(GetBias()));
    toolbox::StoreBE32(at + 8, UInt32(extraValue));
    std::fill(at + 12, at + 12 + 4 * kReservedWords, UInt8(0));
}

void CBetterKernelFilter::LoadFrom(Handle handle)
{
    FailIfNull(handle);
    const long size = long(GetHandleSize(handle));
    const auto* at = reinterpret_cast<const UInt8*>(*handle);
    // A handle too short for the two sizes counts as 0 rows and 0 columns, which GoodSize then
    // refuses, so nothing is read past its end.
    const long rows = size >= kHeaderBytes ? long(SInt32(toolbox::LoadBE32(at))) : 0;
    const long columns = size >= kHeaderBytes ? long(SInt32(toolbox::LoadBE32(at + 4))) : 0;
    // The sizes are checked before StoredSize multiplies them, so the product is at most 21 * 21
    // and cannot overflow.
    if (!GoodSize(rows) || !GoodSize(columns) || size != StoredSize(rows, columns))
        Failure(gRB + kErrDamagedKernel, 0);
    std::vector<double> values(static_cast<size_t>(rows * columns));
    at += kHeaderBytes;
    for (double& value : values) {
        value = std::bit_cast<double>(toolbox::LoadBE64(at));
        at += 8;
    }
    // Loading is not an edit: the flag that tells a built-in kernel was loaded stays as it was.
    const bool wasSet = valuesSet;
    SetKernel(values.data(), columns, rows);
    valuesSet = wasSet;
    SetBias(std::bit_cast<double>(toolbox::LoadBE64(at)));
    extraValue = SInt32(toolbox::LoadBE32(at + 8));
}
