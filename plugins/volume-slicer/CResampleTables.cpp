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
    CContributionTable rows, columns;
    tool.CalculateXFilterContributions((unsigned long)sourceWidth, (unsigned long)width, 0, rows);
    if (!itsSquare)
        tool.CalculateYFilterContributions((unsigned long)sourceHeight, (unsigned long)height, 0, columns);
    itsRowTable = FlattenContributions(rows, width);
    itsRowShares = FixedSharesOf(itsRowTable, false);
    if (!itsSquare) {
        itsColumnTable = FlattenContributions(columns, height);
        itsColumnShares = FixedSharesOf(itsColumnTable, false);
    }
}

bool CResampleTables::IsFor(long sourceWidth, long sourceHeight, long width, long height) const
{
    return sourceWidth == itsSourceWidth && sourceHeight == itsSourceHeight && width == itsWidth && height == itsHeight;
}
