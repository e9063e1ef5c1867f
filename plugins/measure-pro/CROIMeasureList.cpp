#include "CROIMeasureList.h"

#include "CROIMeasure.h"

#include <cmath>
#include <limits>

CROIMeasureList::CROIMeasureList(CBenchMainDocument* document, short resourceID, CColDefList* definitions)
    : CMeasureList(document, resourceID, definitions)
{
}

void CROIMeasureList::MeasureToVars(CMeasure* measure)
{
    auto* roi = dynamic_cast<CROIMeasure*>(measure);
    if (!roi)
        return;
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    CBenchMainDocument* document = GetImageDoc();
    const AreaMeasureRecord& record = roi->GetAreaRec();
    const bool stats = !(roi->GetFlags() & kNoIntensityStats);
    auto statistic = [&](double value) { return stats ? value : kNaN; };
    CBetterString text;
    SetNumber(1, roi->GetNumber());
    SetText(2, roi->GetName());
    SetNumber(3, record.area);
    SetNumber(4, record.perimeter);
    SetNumber(5, record.width);
    SetNumber(6, record.height);
    SetNumber(7, statistic(UInt16(record.maxIntensity)));
    SetNumber(8, statistic(UInt16(record.minIntensity)));
    SetNumber(9, statistic(UInt16(record.meanIntensity)));
    SetNumber(10, statistic(UInt16(record.modeIntensity)));
    SetNumber(11, statistic(roi->GetMaxCal(document)));
    SetNumber(12, statistic(roi->GetMinCal(document)));
    SetNumber(13, statistic(roi->GetMeanCal(document)));
    SetNumber(14, statistic(roi->GetModeCal(document)));
    roi->GetUnits(text, document);
    SetText(15, text);
    roi->GetLayerName(text, document);
    SetText(16, text);
    roi->GetLayerTimestamp(text, document);
    SetText(17, text);
    SetNumber(18, roi->GetCreationNumber() == kNoMeasureNumber ? kNaN : double(roi->GetCreationNumber()));
    const bool centre = roi->GetFlags() & kCentreOfGravityValid;
    SetNumber(19, centre ? roi->GetCentreOfGravity().h * roi->GetXScale() : kNaN);
    SetNumber(20, centre ? roi->GetCentreOfGravity().v * roi->GetYScale() : kNaN);
    const short depth = roi->GetLayerDepth(document);
    SetNumber(21, statistic(depth == -1 ? kNaN : depth));
    SetNumber(22, statistic(roi->GetMaxIntensity(document)));
    SetNumber(23, statistic(roi->GetMinIntensity(document)));
    SetNumber(24, statistic(roi->GetMeanIntensity(document)));
    SetNumber(25, statistic(roi->GetModeIntensity(document)));
    SetNumber(26, roi->GetMaxValue(document));
    SetNumber(27, roi->GetLayerTimestampInSeconds(document));
    SetNumber(28, statistic(roi->GetStandardDeviation(document)));
}
