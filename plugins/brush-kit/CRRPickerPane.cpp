/*
 * Shows a sample rounded corner and lets the user drag its handle to change the oval's width and
 * height. DrawExampleCorner draws the corner and records where the handle lies, and DoClick tests
 * the next click against that record. During a drag TrackedCorner limits the rectangle, and on
 * release the oval's size is read back from it.
 */
#include "CRRPickerPane.h"

#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include <algorithm>

namespace {

constexpr RGBColor kBlack { 0, 0, 0 };
constexpr RGBColor kWhite { 65535, 65535, 65535 };
constexpr Pattern kGrey { { 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55 } };
constexpr Pattern kBlackPattern { { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF } };
constexpr short kHandle = 5;

} // namespace

CRRPickerPane::CRRPickerPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
    short vEncl, SizingOption hSizing, SizingOption vSizing)
    : CPane(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing)
{
    SetWantsClicks(true);
    const Rect sample = SampleCorner();
    itsSizeHandle = Rect { short(sample.bottom - kHandle), short(sample.right - kHandle), sample.bottom, sample.right };
}

void CRRPickerPane::GetRadii(short* width, short* height) const
{
    *width = itsOvalWidth;
    *height = itsOvalHeight;
}

// A pair with either value out of range is refused whole, not limited. In a pane of 50 by 50 each
// may be 1 to 40.
void CRRPickerPane::SetRadii(short ovalWidth, short ovalHeight)
{
    if (ovalWidth < 1 || ovalWidth > width - 10 || ovalHeight < 1 || ovalHeight > height - 10)
        return;
    itsOvalWidth = ovalWidth;
    itsOvalHeight = ovalHeight;
    Refresh();
}

// The rectangle is 4 larger than the oval each way: a width of 20 gives 3 to 27, and DoClick's 27
// - 3 - 4 gives 20 again.
Rect CRRPickerPane::SampleCorner() const
{
    return Rect { 3, 3, short(7 + itsOvalHeight), short(7 + itsOvalWidth) };
}

// In a 50-pixel pane the limits 8 and 47 give ovals of 1 to 40, the range SetRadii accepts. The
// pane must measure at least 11 each way, or the clamp's lower limit would pass its upper one.
Rect CRRPickerPane::TrackedCorner(Point mouse) const
{
    const short v = std::clamp<short>(mouse.v, 8, short(height - 3));
    const short h = std::clamp<short>(mouse.h, 8, short(width - 3));
    return Rect { 3, 3, v, h };
}

void CRRPickerPane::DrawExampleCorner(const Rect& r)
{
    RGBForeColor(&kBlack);
    PenNormal();
    PenPat(&kGrey);
    FrameRect(&r);
    PenNormal();
    itsSizeHandle = Rect { short(r.bottom - kHandle), short(r.right - kHandle), r.bottom, r.right };
    FillRect(&itsSizeHandle, &kBlackPattern);
    Rect oval = r;
    InsetRect(&oval, 2, 2);
    PenSize(2, 2);
    // Angles run clockwise from twelve o'clock, so this is the upper-left quarter of the oval.
    FrameArc(&oval, -90, 90);
    PenSize(2, 1);
    MoveTo(r.left, short(r.top + (r.bottom - r.top) / 2));
    LineTo(r.left, short(r.bottom - 1));
    PenSize(1, 2);
    MoveTo(short(r.left + (r.right - r.left) / 2), r.top);
    LineTo(short(r.right - 1), r.top);
    PenNormal();
}

void CRRPickerPane::DoClick(Point hitPt, short, long)
{
    if (!PtInRect(hitPt, &itsSizeHandle))
        return;
    const Rect all { 0, 0, height, width };
    Rect corner { 3, 3, short(height - 3), short(width - 3) };
    Point last = hitPt;
    while (StillDown()) {
        Point mouse;
        GetMouse(&mouse);
        if (mouse.h == last.h && mouse.v == last.v)
            continue;
        last = mouse;
        RGBBackColor(&kWhite);
        EraseRect(&all);
        corner = TrackedCorner(mouse);
        DrawExampleCorner(corner);
    }
    itsOvalWidth = short(corner.right - corner.left - 4);
    itsOvalHeight = short(corner.bottom - corner.top - 4);
    Refresh();
}

void CRRPickerPane::Draw(const Rect*)
{
    RGBBackColor(&kWhite);
    const Rect all { 0, 0, height, width };
    EraseRect(&all);
    DrawExampleCorner(SampleCorner());
}
