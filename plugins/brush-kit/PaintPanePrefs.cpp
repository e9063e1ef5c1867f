#include "PaintPanePrefs.h"

#include "CAirbrushPickerPane.h"
#include "CArrowHeadsPane.h"
#include "CBrushPickerPane.h"
#include "CFillSelectorPane.h"
#include "CLineSelectorPane.h"

#include "views/CView.h"

namespace {

// A gradient the renderer can draw: a stored record from elsewhere may hold any words.
bool UsableGradient(const PaintParamRec& g)
{
    return g.gradType >= kGradientNone && g.gradType <= kGradientLast && g.numColours >= kMinGradientColours
        && g.numColours <= kMaxGradientColours;
}

template <class P> P* Find(CView* container, OSType id)
{
    return container ? dynamic_cast<P*>(container->FindViewByID(long(id))) : nullptr;
}

} // namespace

void SetPanePrefs(CView* container, const PaintPrefs& prefs)
{
    if (auto* sizes = Find<CLineSelectorPane>(container, 'LPIK'))
        sizes->SetLineSizes(prefs.penWidth, prefs.penHeight, prefs.penRow);
    if (auto* brush = Find<CBrushPickerPane>(container, 'BRSH'))
        brush->SetBrush(prefs.brushWidth, prefs.brushHeight, prefs.brushType);
    if (auto* air = Find<CAirbrushPickerPane>(container, 'AIRB'))
        air->SetAirParams(prefs.airRadius, prefs.airFlow, prefs.airMode);
    if (auto* fill = Find<CFillSelectorPane>(container, 'FILL')) {
        if (UsableGradient(prefs.gradient))
            *fill->GetGradient() = prefs.gradient;
        fill->SetPatternIndex(prefs.patternIndex);
        fill->SetColourPattern(prefs.colourPatternID);
        if (prefs.fillType >= CFillSelectorPane::kSolidFill && prefs.fillType <= CFillSelectorPane::kGradientFill)
            fill->SetFillType(prefs.fillType);
    }
    if (auto* arrows = Find<CArrowHeadsPane>(container, 'ARRO'))
        arrows->SetHeads(prefs.arrows);
}

void GetPanePrefs(CView* container, PaintPrefs* prefs)
{
    if (auto* sizes = Find<CLineSelectorPane>(container, 'LPIK')) {
        sizes->GetLineSizes(&prefs->penWidth, &prefs->penHeight);
        prefs->penRow = sizes->GetHighlightedRow();
    }
    if (auto* brush = Find<CBrushPickerPane>(container, 'BRSH')) {
        Rect r;
        brush->GetBrushRect(&r);
        prefs->brushWidth = short(r.right - r.left);
        prefs->brushHeight = short(r.bottom - r.top);
        prefs->brushType = brush->GetBrushType();
    }
    if (auto* air = Find<CAirbrushPickerPane>(container, 'AIRB'))
        air->GetAirParams(&prefs->airRadius, &prefs->airFlow, &prefs->airMode);
    if (auto* fill = Find<CFillSelectorPane>(container, 'FILL')) {
        prefs->fillType = fill->GetFillType();
        prefs->patternIndex = fill->GetPatternIndex();
        prefs->colourPatternID = fill->GetColourPatternID();
        prefs->gradient = *fill->GetGradient();
    }
    if (auto* arrows = Find<CArrowHeadsPane>(container, 'ARRO'))
        prefs->arrows = arrows->GetHeads();
}
