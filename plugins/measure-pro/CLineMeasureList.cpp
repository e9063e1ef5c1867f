/*
 * Fills the line table's column variables from one line measure, for showing, sorting or looking
 * up a row.
 */
#include "CLineMeasureList.h"

#include "CLineMeasure.h"

CLineMeasureList::CLineMeasureList(CBenchMainDocument* document, short resourceID, CColDefList* definitions)
    : CMeasureList(document, resourceID, definitions)
{
}

void CLineMeasureList::MeasureToVars(CMeasure* measure)
{
    // Null or another kind of measure loads nothing.
    auto* line = MeasureAs<CLineMeasure>(measure);
    if (!line)
        return;
    CBenchMainDocument* document = GetImageDoc();
    // The first argument is the column's place, counted from 1. Column 8 becomes NaN when the
    // layer or the time base has no stamp.
    LoadNumber(1, [&] { return line->GetNumber(); });
    LoadText(2, [&](CBetterString& text) { text = line->GetName(); });
    LoadNumber(3, [&] { return line->GetLength(); });
    LoadText(4, [&](CBetterString& text) { line->GetUnits(text, document); });
    LoadText(5, [&](CBetterString& text) { line->GetLayerName(text, document); });
    LoadText(6, [&](CBetterString& text) { line->GetLayerTimestamp(text, document); });
    LoadNumber(7, [&] { return line->GetAngle(); });
    LoadNumber(8, [&] { return line->GetLayerTimestampInSeconds(document); });
}
