/*
 * Keeps the two counts broadcast by the layer list and shows them as one line of text.
 * ProviderChanged stores a changed count and asks for a redraw, and Draw builds the line anew from
 * both through GetText.
 */
#include "documents/CLMDataPane.h"

#include "controls/MUtils.h"
#include "documents/CLayerManagerPane.h"
#include "toolbox/ui/Appearance.h"

CLMDataPane::CLMDataPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
    SizingOption hSizing, SizingOption vSizing)
    : CPane(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing)
    , selectedCount(0)
    , totalCount(0)
{
}

void CLMDataPane::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    // Other messages, and a count without data, go to the base class.
    if ((reason != CLayerManagerPane::kSelectedCount && reason != CLayerManagerPane::kTotalCount) || !info) {
        CPane::ProviderChanged(provider, reason, info);
        return;
    }
    long& count = reason == CLayerManagerPane::kSelectedCount ? selectedCount : totalCount;
    // The sender must point info at a 32-bit value, not at a long.
    long value = *static_cast<const SInt32*>(info);
    if (value == count)
        return;
    count = value;
    // Drawn with the window's next update: a task that selects thousands of layers one by one draws the line once.
    if (ReallyVisible())
        Refresh();
}

CBetterString CLMDataPane::GetText() const
{
    Str255 text;
    GetIndString(text, kStrings, kSelectedText);
    CBetterString line(text);
    line += selectedCount;
    GetIndString(text, kStrings, kTotalText);
    line += text;
    line += totalCount;
    return line;
}

void CLMDataPane::Draw(const Rect* area)
{
    TextFont(kFontIDGeneva);
    TextSize(9);
    TextFace(normal);
    TextMode(srcOr);
    // srcOr only adds pixels, so the old digits have to be erased first.
    EraseRect(area);
    MoveTo(4, short(height - 2));
    MUtils::DrawThemeText(GetText(), kThemeStateActive, false);
}
