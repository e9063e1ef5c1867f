/*
 * Loads the numbered column variables of one table row from one measure. Each value is handed over
 * as a small function with its column number, so the numbers 1 to 28 decide which variable
 * receives what, and moving one shifts a column's meaning. Intensity figures and the layer depth
 * pass through one filter that gives NaN for a measure without statistics; geometry, names, units
 * and times go through unfiltered.
 */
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
    auto* roi = MeasureAs<CROIMeasure>(measure);
    // For a null result nothing is loaded, and the variables keep what they held.
    if (!roi)
        return;
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    CBenchMainDocument* document = GetImageDoc();
    const AreaMeasureRecord& record = roi->GetAreaRec();
    const bool stats = !(roi->GetFlags() & kNoIntensityStats);
    // NaN keeps a measure without statistics apart from one whose intensity really is 0.
    auto statistic = [&](double value) { return stats ? value : kNaN; };
    LoadNumber(1, [&] { return roi->GetNumber(); });
    LoadText(2, [&](CBetterString& text) { text = roi->GetName(); });
    LoadNumber(3, [&] { return record.area; });
    LoadNumber(4, [&] { return record.perimeter; });
    LoadNumber(5, [&] { return record.width; });
    LoadNumber(6, [&] { return record.height; });
    // The cast reads the 16 bits as unsigned, so a field holding -1 gives 65535.
    LoadNumber(7, [&] { return statistic(UInt16(record.maxIntensity)); });
    LoadNumber(8, [&] { return statistic(UInt16(record.minIntensity)); });
    LoadNumber(9, [&] { return statistic(roi->GetRawMean()); });
    LoadNumber(10, [&] { return statistic(UInt16(record.modeIntensity)); });
    LoadNumber(11, [&] { return statistic(roi->GetMaxCal(document)); });
    LoadNumber(12, [&] { return statistic(roi->GetMinCal(document)); });
    LoadNumber(13, [&] { return statistic(roi->GetMeanCal(document)); });
    LoadNumber(14, [&] { return statistic(roi->GetModeCal(document)); });
    LoadText(15, [&](CBetterString& text) { roi->GetUnits(text, document); });
    LoadText(16, [&](CBetterString& text) { roi->GetLayerName(text, document); });
    LoadText(17, [&](CBetterString& text) { roi->GetLayerTimestamp(text, document); });
    // The marker for no creation number must not show up as a number, so it becomes NaN.
    LoadNumber(18, [&] {
        return roi->GetCreationNumber() == kNoMeasureNumber ? kNaN : double(roi->GetCreationNumber());
    });
    const bool centre = roi->GetFlags() & kCentreOfGravityValid;
    // The centre is scaled with the scales kept in the measure: h 40 at an x scale of 0.5 gives
    // 20.
    LoadNumber(19, [&] { return centre ? roi->GetCentreOfGravity().h * roi->GetXScale() : kNaN; });
    LoadNumber(20, [&] { return centre ? roi->GetCentreOfGravity().v * roi->GetYScale() : kNaN; });
    LoadNumber(21, [&] {
        // A depth of -1 stands for no depth and becomes NaN.
        const short depth = roi->GetLayerDepth(document);
        return statistic(depth == -1 ? kNaN : depth);
    });
    LoadNumber(22, [&] { return statistic(roi->GetMaxIntensity(document)); });
    LoadNumber(23, [&] { return statistic(roi->GetMinIntensity(document)); });
    LoadNumber(24, [&] { return statistic(roi->GetMeanIntensity(document)); });
    LoadNumber(25, [&] { return statistic(roi->GetModeIntensity(document)); });
    LoadNumber(26, [&] { return roi->GetMaxValue(document); });
    LoadNumber(27, [&] { return roi->GetLayerTimestampInSeconds(document); });
    LoadNumber(28, [&] { return statistic(roi->GetStandardDeviation(document)); });
}
