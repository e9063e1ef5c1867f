#include "controls/CBetterScrollPane.h"

#include "views/CPanorama.h"

TCL_DEFINE_CLASS_INFO(CBetterScrollPane)

namespace {

// Moves the frame's span [low, high) so that it stays within [boundsLow, boundsHigh): a span at least as long as
// the bounds starts at their low edge; one that passes their high edge is moved back until the two meet.
void KeepInBounds(SInt32& low, SInt32& high, SInt32 boundsLow, SInt32 boundsHigh)
{
    SInt32 shift = 0;
    if (boundsHigh - boundsLow <= high - low)
        shift = boundsLow - low;
    else if (high > boundsHigh)
        shift = boundsHigh - high;
    low += shift;
    high += shift;
}

} // namespace

CBetterScrollPane::CBetterScrollPane() = default;

CBetterScrollPane::CBetterScrollPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
    short vEncl, SizingOption hSizing, SizingOption vSizing, Boolean hasHoriz, Boolean hasVert, Boolean hasSizeBox)
    : CScrollPane(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing, hasHoriz, hasVert, hasSizeBox)
{
}

void CBetterScrollPane::ChangeSize(const Rect* delta, Boolean redraw)
{
    CScrollPane::ChangeSize(delta, redraw);
    if (!itsPanorama)
        return;
    LongRect bounds;
    itsPanorama->GetBounds(&bounds);
    LongRect frame;
    itsPanorama->GetFrame(&frame);
    const LongRect before = frame;
    short hScale = 1;
    short vScale = 1;
    itsPanorama->GetScales(&hScale, &vScale);
    // The panorama's scales are never below 1 (SetScales sees to it); the guard keeps a stream's odd value harmless.
    hScale = std::max<short>(hScale, 1);
    vScale = std::max<short>(vScale, 1);
    KeepInBounds(frame.left, frame.right, bounds.left * hScale, bounds.right * hScale);
    KeepInBounds(frame.top, frame.bottom, bounds.top * vScale, bounds.bottom * vScale);
    if (frame.left == before.left && frame.top == before.top)
        return;
    LongPt position { frame.top / vScale, frame.left / hScale };
    itsPanorama->ScrollTo(&position, redraw);
}
