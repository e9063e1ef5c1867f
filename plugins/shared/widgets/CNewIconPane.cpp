/*
 * Resizes the square pane its base class builds, then plots the colour icon at its own size, with
 * the transform worked out afresh at each draw.
 */
#include "shared/widgets/CNewIconPane.h"

#include "views/RedrawPane.h"

void GrowIconPaneTo(CPane* pane, short width, short height)
{
    // The rectangle holds changes to the edges, not a position: 48 by 20 gives right +16 and
    // bottom -12, while top and left stay put.
    Rect delta { 0, 0, short(height - CIconPane::kIconSide), short(width - CIconPane::kIconSide) };
    pane->ChangeSize(&delta, true);
}

IconTransformType IconPaneTransform(Boolean hilite, Boolean dimmed)
{
    return IconTransformType((hilite ? kTransformSelected : kTransformNone) | (dimmed ? kTransformDisabled : 0));
}

CNewIconPane::CNewIconPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
    short vEncl, SizingOption hSizing, SizingOption vSizing, short iconID, Boolean colour)
    : CIconPane(enclosure, supervisor, hEncl, vEncl, hSizing, vSizing, iconID, colour)
    , useColour(colour)
{
    GrowIconPaneTo(this, width, height);
}

void CNewIconPane::SetEnabled(Boolean enable)
{
    if (GetEnabled() == enable)
        return;
    CPane::SetEnabled(enable);
    SetWantsClicks(enable);
    RedrawPane(this);
}

void CNewIconPane::DrawIcon(Boolean hilite)
{
    if (!colourIcon)
        return;
    const Rect& bounds = (*colourIcon)->iconPMap.bounds;
    // Taking the size from the icon's own pixel map, moved to (0, 0), keeps the plot unscaled
    // whatever the pane's size.
    Rect box { 0, 0, short(bounds.bottom - bounds.top), short(bounds.right - bounds.left) };
    PlotCIconHandle(&box, kAlignNone, IconPaneTransform(hilite, !IsActive() || !GetEnabled()), colourIcon);
}
