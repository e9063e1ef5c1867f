#pragma once

// Index tables for nearest-neighbour scaling of one rectangle onto another: for each destination column
// (row) the source column (row) it samples, i x source size / destination size, truncated.

#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <vector>

class CScalerHelper {
public:
    CScalerHelper(const Rect* source, const Rect* destination);
    CScalerHelper(int destinationWidth, int destinationHeight, int sourceWidth, int sourceHeight);
    virtual ~CScalerHelper() = default;

    // Rebuilds both tables from the stored sizes; -108 when they cannot be made.
    void Create();
    // Fills count entries of table for a source of sourceSize.
    static void fillarray(int* table, int sourceSize, int destinationSize);

    const std::vector<int>& GetColumns() const { return columns; }
    const std::vector<int>& GetRows() const { return rows; }

private:
    SInt32 destinationWidth;
    SInt32 destinationHeight;
    SInt32 sourceWidth;
    SInt32 sourceHeight;
    std::vector<int> columns;
    std::vector<int> rows;
};
