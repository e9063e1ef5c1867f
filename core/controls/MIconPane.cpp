/*
 * Owns one icon and repaints the whole frame on each draw: white first, then the icon with the
 * stored alignment, in the normal transform only while the pane is both active and enabled. The
 * stretch mode lives in the icon and is lost when the icon is replaced; the alignment lives in the
 * pane and survives.
 */
#include "controls/MIconPane.h"

#include "foundation/FailureReporting.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "views/CDrawingEnvironment.h"

MIconPane::MIconPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
    SizingOption hSizing, SizingOption vSizing, short iconID, MIcon::MIconType type)
    : CPane(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing)
    , alignment(0)
{
    SetIcon(iconID, type);
}

void MIconPane::SetIcon(short iconID, MIcon::MIconType type)
{
    // The old icon goes before the new one loads, so a load that raises leaves the pane without an
    // icon and Draw paints just the white.
    itsIcon.reset();
    itsIcon = std::make_unique<MIcon>(iconID, type, MIcon::kNaturalSize);
}

void MIconPane::SetStretchMode(MIcon::MStretch stretch)
{
    QX_ASSERT(itsIcon);
    itsIcon->SetStretch(stretch);
}

void MIconPane::SetAlignment(short newAlignment)
{
    alignment = newAlignment;
}

short MIconPane::GetAlignment()
{
    return alignment;
}

void MIconPane::Draw(const Rect*)
{
    CDrawingEnvironment saved;
    Rect box;
    FrameToQDR(&frame, &box);
    BackColor(whiteColor);
    EraseRect(&box);
    short transform = IsActive() && IsViewEnabled() ? kTransformNone : kTransformDisabled;
    if (itsIcon)
        itsIcon->Draw(CRect(box), alignment, transform);
}
