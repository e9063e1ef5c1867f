/*
 * Fills the pane, less a two-pixel margin, with the colour the palette reports for the mouse,
 * asked for afresh at each draw.
 */
#include "CSwatchPane.h"

#include "CPixPIPalette.h"

#include "toolbox/quickdraw/QuickDraw.h"

CSwatchPane::CSwatchPane(CView* enclosure, CPixPIPalette* aPalette, short width, short height, short hEncl, short vEncl)
    : CPane(enclosure, aPalette, width, height, hEncl, vEncl, sizFIXEDSTICKY, sizFIXEDSTICKY)
    , palette(aPalette)
{
    SetWantsClicks(true);
}

void CSwatchPane::Draw(const Rect*)
{
    if (!palette || !ReallyVisible())
        return;
    Rect area { 0, 0, height, width };
    InsetRect(&area, 2, 2);
    RGBColor background;
    GetBackColor(&background);
    RGBColor colour;
    palette->GetMouseColour(&colour, true);
    RGBForeColor(&colour);
    PaintRect(&area);
    // The fore colour is left black, while the back colour goes back to the one read above.
    const RGBColor black { 0, 0, 0 };
    RGBForeColor(&black);
    RGBBackColor(&background);
}
