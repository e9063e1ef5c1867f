/*
 * Shows a single colour icon, loaded once by the constructor, owned by the pane and centred in its
 * frame.
 */
#include "controls/CColourIconPane.h"

#include "controls/ColourIcons.h"
#include "foundation/Failure.h"

CColourIconPane::CColourIconPane()
    : iconID(0)
    , transform(kTransformNone)
    , icon(nullptr)
{
}

// The icon is loaded before IPane because it supplies the size. As this constructor delegates, an
// exception from IPane still runs the destructor, which releases the icon.
CColourIconPane::CColourIconPane(CView* enclosure, CBureaucrat* supervisor, short hEncl, short vEncl,
    SizingOption aHSizing, SizingOption aVSizing, short anIconID)
    : CColourIconPane()
{
    iconID = anIconID;
    icon = GetCIcon(iconID);
    if (!icon)
        Failure(memFullErr, 0);
    short iconWidth, iconHeight;
    GetColourIconSize(icon, &iconWidth, &iconHeight);
    IPane(enclosure, supervisor, iconWidth, iconHeight, hEncl, vEncl, aHSizing, aVSizing);
}

CColourIconPane::~CColourIconPane()
{
    if (icon)
        DisposeCIcon(icon);
}

void CColourIconPane::Draw(const Rect*)
{
    if (!icon)
        return;
    Rect box;
    FrameToQDR(&frame, &box);
    PlotCIconHandle(&box, kAlignAbsoluteCenter, transform, icon);
}
