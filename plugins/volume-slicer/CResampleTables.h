#pragma once

// The tables of both passes of one resize as the passes at once read them: each pass's contribution table in its
// flat form and its fixed shares. A tool keeps the last ones for the next resize of the same sizes where its own
// calculations with a kernel of its own made them.

#include "FixedShares.h"
#include "ResampleRows.h"

class CImageResampleTool;

class CResampleTables {
public:
    // The tables of a resize of sourceWidth x sourceHeight into width x height, asked of tool. ownCalculations: the
    // tool is no subclass (which may make either table otherwise), so that a square made a square takes the row
    // table for both passes.
    CResampleTables(
        CImageResampleTool& tool, long sourceWidth, long sourceHeight, long width, long height, bool ownCalculations);
    CResampleTables(const CResampleTables&) = delete;
    CResampleTables& operator=(const CResampleTables&) = delete;

    bool IsFor(long sourceWidth, long sourceHeight, long width, long height) const;

    const FlatContributions& RowTable() const { return itsRowTable; }
    const FlatContributions& ColumnTable() const { return itsSquare ? itsRowTable : itsColumnTable; }
    // The row pass may add its pair weights.
    FixedShares& RowShares() { return itsRowShares; }
    const FixedShares& ColumnShares() const { return itsSquare ? itsRowShares : itsColumnShares; }

private:
    long itsSourceWidth, itsSourceHeight, itsWidth, itsHeight;
    bool itsSquare;
    FlatContributions itsRowTable, itsColumnTable;
    FixedShares itsRowShares, itsColumnShares;
};
