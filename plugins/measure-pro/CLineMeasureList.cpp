#include "CLineMeasureList.h"

#include "CLineMeasure.h"

CLineMeasureList::CLineMeasureList(CBenchMainDocument* document, short resourceID, CColDefList* definitions)
    : CMeasureList(document, resourceID, definitions)
{
}

void CLineMeasureList::MeasureToVars(CMeasure* measure)
{
    auto* line = dynamic_cast<CLineMeasure*>(measure);
    if (!line)
        return;
    CBenchMainDocument* document = GetImageDoc();
    CBetterString text;
    SetNumber(1, line->GetNumber());
    SetText(2, line->GetName());
    SetNumber(3, line->GetLength());
    line->GetUnits(text, document);
    SetText(4, text);
    line->GetLayerName(text, document);
    SetText(5, text);
    line->GetLayerTimestamp(text, document);
    SetText(6, text);
    SetNumber(7, line->GetAngle());
    SetNumber(8, line->GetLayerTimestampInSeconds(document));
}
