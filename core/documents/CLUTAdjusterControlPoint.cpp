/*
 * Holds one point in table values and leaves it to the owning pane to convert them to pixels, so a
 * resized pane needs no change to its points. Drawing and hit testing start from the same square.
 */
#include "documents/CLUTAdjusterControlPoint.h"

#include "documents/CLUTAdjusterPane.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {
constexpr short kGuidePattern = 25;
constexpr short kHitSlop = 2;
constexpr RGBColor kGuideColour { 0, 0xFFFF, 0 };
} // namespace

CLUTAdjusterControlPoint::CLUTAdjusterControlPoint(CLUTAdjusterPane* owner, long aX, long aY)
    : x(aX)
    , y(aY)
    , pane(owner)
    , selected(false)
{
}

short CLUTAdjusterControlPoint::GetPaneX() const
{
    return pane->ValueToPaneX(x);
}

short CLUTAdjusterControlPoint::GetPaneY() const
{
    return pane->ValueToPaneY(y);
}

void CLUTAdjusterControlPoint::SetPaneX(short px)
{
    x = pane->PaneToValueX(px);
}

void CLUTAdjusterControlPoint::SetPaneY(short py)
{
    y = pane->PaneToValueY(py);
}

void CLUTAdjusterControlPoint::GetPaneRect(CRect& r) const
{
    short px = GetPaneX(), py = GetPaneY();
    // Right and bottom edges lie outside a rectangle, hence 3 against 2: a point at pixel 10
    // covers 8 to 12.
    r = CRect(short(px - 2), short(py - 2), short(px + 3), short(py + 3));
}

bool CLUTAdjusterControlPoint::Contains(Point pt) const
{
    CRect r;
    GetPaneRect(r);
    // A negative inset enlarges, here to 9 by 9 pixels.
    InsetRect(&r, -kHitSlop, -kHitSlop);
    return PtInRect(pt, &r);
}

void CLUTAdjusterControlPoint::Plot() const
{
    if (selected) {
        PenState saved;
        GetPenState(&saved);
        RGBColor foreground;
        GetForeColor(&foreground);
        Pattern guide;
        GetIndPattern(&guide, sysPatListID, kGuidePattern);
        PenPat(&guide);
        RGBForeColor(&kGuideColour);
        short height, width;
        pane->GetLengths(&width, &height);
        MoveTo(GetPaneX(), 0);
        LineTo(GetPaneX(), short(height - 1));
        // Pen and colour are put back before the square is painted, so it appears in the caller's
        // colour.
        SetPenState(&saved);
        RGBForeColor(&foreground);
    }
    CRect r;
    GetPaneRect(r);
    PaintRect(&r);
}
