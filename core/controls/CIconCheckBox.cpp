/*
 * Draws a check box through CControl and then plots a colour icon, which the object loads and
 * disposes of itself, at the right edge.
 */
#include "controls/CIconCheckBox.h"

#include "controls/ColourIcons.h"
#include "views/DrawingUtilities.h"

CIconCheckBox::CIconCheckBox(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl,
    short vEncl, bool isVisible, short procID, short iconID)
    : CCheckBox(aWidth, aHeight, hEncl, vEncl, reinterpret_cast<ConstStr255Param>("\0"), isVisible, procID, enclosure,
        supervisor)
    , icon(LoadColourIcon(iconID))
{
    GetColourIconSize(icon, &iconWidth, &iconHeight);
}

CIconCheckBox::~CIconCheckBox()
{
    DisposeCIcon(icon);
}

void CIconCheckBox::Draw(const Rect* area)
{
    PortStateSaver saved;
    CControl::Draw(area);
    ForceNextPrepare();
    Prepare(true);
    // A control's port is in window coordinates.
    Rect box;
    FrameToWindR(&frame, &box);
    // Centres the icon vertically: a height of 20 and an icon 16 high put it 2 below the top. The
    // bottom is filled in next, as it depends on the top.
    Rect place { short(box.top + (height - iconHeight) / 2), short(box.right - iconWidth), 0, box.right };
    place.bottom = short(place.top + iconHeight);
    PlotCIconHandle(&place, kAlignAbsoluteCenter, enabled ? kTransformNone : kTransformDisabled, icon);
    Prepare(true);
}
