/*
 * Draws a table's frames and its focus ring; SetBorderFlags marks in eraseOnce that an old ring
 * may need painting over, and DrawBorder uses up that mark the first time it draws the unfocused
 * frame.
 */
#include "controls/CTableBorder.h"

#include "views/CDrawingEnvironment.h"
#include "views/DrawingUtilities.h"

TCL_DEFINE_CLASS_INFO(CTableBorder)

CTableBorder::CTableBorder()
    : CPaneBorder(kFramedNoFocus)
    , eraseOnce(false)
    , eraseColour { 0xEEEE, 0xEEEE, 0xEEEE }
{
}

void CTableBorder::SetBorderFlags(long flags)
{
    // 0x100 alone gives true; 0x200, 0x300 and 0 give false.
    eraseOnce = (flags & (kFramedNoFocus | kFramedWithFocus)) == kFramedNoFocus;
    CPaneBorder::SetBorderFlags(flags);
}

void CTableBorder::SetEraseColour(const RGBColor* colour)
{
    eraseColour = *colour;
}

void CTableBorder::DrawBorder(const Rect* r)
{
    CDrawingEnvironment saved;
    if (!(borderFlags & (kFramedNoFocus | kFramedWithFocus))) {
        CPaneBorder::DrawBorder(r);
        return;
    }
    Rect ring = *r;
    InsetRect(&ring, -3, -3);
    // The clip reaches 3 pixels beyond r because the 3-D frame and the ring are drawn outside it.
    ClipRect(&ring);
    PenNormal();
    // The 3-D frame lies just outside the black one, the ring 2 pixels further out.
    Rect frame = *r;
    InsetRect(&frame, -2, -2);
    Frame3DRect(&frame, false);
    ForeColor(blackColor);
    FrameRect(r);
    PenSize(2, 2);
    if (borderFlags & kFramedWithFocus) {
        FrameRect(&ring);
    } else if (eraseOnce) {
        RGBForeColor(&eraseColour);
        FrameRect(&ring);
        eraseOnce = false;
    }
}
