#pragma once

// The kernel the Filters plug-in edits, stores and applies: a correlation kernel that grows and shrinks about
// its centre, is read and written cell by cell from 1, and keeps a stored form in a handle (big-endian): rows,
// columns, the values row by row, the offset, an extra value and ten reserved words, 60 + 8 x rows x columns
// bytes in all. Rows and columns stay odd, from 3 to 21.

#include "imageops/CKernelFilter.h"
#include "toolbox/storage/MacMemory.h"

class CBetterKernelFilter : public CKernelFilter {
public:
    enum : long { kSmallest = 3, kLargest = 21 };

    // The 3 x 3 identity.
    CBetterKernelFilter();

    // As the base, then records that values were set.
    void SetKernel(double* values, long columns, long rows) override;

    // x the column and y the row, both from 1.
    double GetValue(long x, long y) const;
    void SetValue(long x, long y, double value);
    void ChangeSize(long rows, long cols);
    void AddRows(long toAdd);
    void RemoveRows(long toRemove);
    void AddCols(long toAdd);
    void RemoveCols(long toRemove);
    void SaveTo(Handle handle) const;
    // Refuses a handle that is not exactly the stored form of a kernel of odd sizes from 3 to 21 (the failure
    // gRB + kErrDamagedKernel), keeping the kernel it had.
    void LoadFrom(Handle handle);

    long GetRows() const { return GetHeight(); }
    long GetColumns() const { return GetWidth(); }
    SInt32 GetExtraValue() const { return extraValue; }
    void SetExtraValue(SInt32 value) { extraValue = value; }
    bool ValuesSet() const { return valuesSet; }

    // The stored size of a kernel of that many rows and columns.
    static long StoredSize(long rows, long columns) { return 60 + 8 * rows * columns; }

private:
    size_t IndexOf(long x, long y) const;
    // Replaces the values by rows x columns values made by value (row, column), both from 0.
    template <typename Value> void Rebuild(long rows, long columns, Value value);

    SInt32 extraValue = 0;
    bool valuesSet = false;
};
