/*
 * Copies settings between a PaintPrefs record and the panes found in a container. Both directions
 * look each pane up by its view id through Find and skip the absent ones, so a container may hold
 * just some of them. Setting checks the gradient and the fill type before passing them on, while
 * getting overwrites only the fields of the panes it finds.
 */
#include "PaintPanePrefs.h"

#include "CAirbrushPickerPane.h"
#include "CArrowHeadsPane.h"
#include "CBrushPickerPane.h"
#include "CFillSelectorPane.h"
#include "CLineSelectorPane.h"
#include "CTextPickerPane.h"

#include "toolbox/quickdraw/Fonts.h"

#include "views/CView.h"

namespace {

// A gradient the renderer can draw: a stored record from elsewhere may hold any words.
bool UsableGradient(const PaintParamRec& g)
{
    // Type 0 passes, as it stands for no gradient. The colour count is limited because the colours
    // sit in a five-entry array.
    return g.gradType >= kGradientNone && g.gradType <= kGradientLast && g.numColours >= kMinGradientColours
        && g.numColours <= kMaxGradientColours;
}

// The dynamic_cast also turns a view of another class under the same id into null, so callers need
// a single test.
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
        // An unusable gradient leaves the pane's own one in place; a usable one is written through
        // the pointer GetGradient returns.
        if (UsableGradient(prefs.gradient))
            *fill->GetGradient() = prefs.gradient;
        fill->SetPatternIndex(prefs.patternIndex);
        fill->SetColourPattern(prefs.colourPatternID);
        if (prefs.fillType >= CFillSelectorPane::kSolidFill && prefs.fillType <= CFillSelectorPane::kGradientFill)
            fill->SetFillType(prefs.fillType);
    }
    if (auto* arrows = Find<CArrowHeadsPane>(container, 'ARRO'))
        arrows->SetHeads(prefs.arrows);
    if (auto* text = Find<CTextPickerPane>(container, 'TXTX')) {
        // A font that is gone keeps its number; the menu's item is the one of its name, if any.
        Str255 name;
        GetFontName(prefs.textFont, name);
        text->SetFontItem(text->FindFontMenuItem(name));
        // The values go by position: size comes before style here, although PaintPrefs declares
        // style first.
        text->SetAttributes({ prefs.textFont, prefs.textSize, prefs.textStyle, prefs.textJust, prefs.shadowH,
            prefs.shadowV, prefs.textFill });
    }
}

// The tool, the colours, the oval size and the polygon sides are read from no pane here, so they
// stay as the caller passed them.
void GetPanePrefs(CView* container, PaintPrefs* prefs)
{
    if (auto* sizes = Find<CLineSelectorPane>(container, 'LPIK')) {
        sizes->GetLineSizes(&prefs->penWidth, &prefs->penHeight);
        prefs->penRow = sizes->GetHighlightedRow();
    }
    if (auto* brush = Find<CBrushPickerPane>(container, 'BRSH')) {
        // The pane reports a rectangle, so the size comes from its edges: 3 to 7 is a width of 4,
        // wherever it lies.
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
    if (auto* text = Find<CTextPickerPane>(container, 'TXTX')) {
        const CTextPickerPane::Attributes a = text->GetAttributes();
        prefs->textFont = a.font;
        prefs->textSize = a.size;
        prefs->textStyle = a.style;
        prefs->textJust = a.justification;
        prefs->shadowH = a.shadowH;
        prefs->shadowV = a.shadowV;
        prefs->textFill = a.fill;
    }
}
