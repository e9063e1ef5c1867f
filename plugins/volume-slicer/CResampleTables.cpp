/*
 * Builds the tables of both passes once, at construction, and derives the fixed shares from them.
 * IsFor compares the four sizes alone, not the kernel that made the tables.
 */
#include "CResampleTables.h"

#include "CImageResampleTool.h"

CResampleTables::CResampleTables(
    CImageResampleTool& tool, long sourceWidth, long sourceHeight, long width, long height, bool ownCalculations)
    : itsSourceWidth(sourceWidth)
    , itsSourceHeight(sourceHeight)
    , itsWidth(width)
    , itsHeight(height)
    , itsSquare(ownCalculations && sourceWidth == sourceHeight && width == height)
{
    if (ownCalculations) {
        // The tool's own tables along either axis, made straight into their flat form.
        itsRowTable = tool.FlatFilterContributions((unsigned long)sourceWidth, (unsigned long)width);
        // For a square the column table stays empty and ColumnTable() hands out the row table: 512
        // x 512 into 256 x 256 computes one table.
        if (!itsSquare)
            itsColumnTable = tool.FlatFilterContributions((unsigned long)sourceHeight, (unsigned long)height);
    } else {
        // Goes through the virtual calculations, so a subclass's overrides take part, and either
        // axis gets its own table.
        CContributionTable rows, columns;
        tool.CalculateXFilterContributions((unsigned long)sourceWidth, (unsigned long)width, 0, rows);
        tool.CalculateYFilterContributions((unsigned long)sourceHeight, (unsigned long)height, 0, columns);
        itsRowTable = FlattenContributions(rows, width);
        itsColumnTable = FlattenContributions(columns, height);
    }
    itsRowShares = FixedSharesOf(itsRowTable, false);
    if (!itsSquare)
        itsColumnShares = FixedSharesOf(itsColumnTable, false);
}

bool CResampleTables::IsFor(long sourceWidth, long sourceHeight, long width, long height) const
{
    return sourceWidth == itsSourceWidth && sourceHeight == itsSourceHeight && width == itsWidth && height == itsHeight;
}
