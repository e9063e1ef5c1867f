/*
 * Keeps the two coordinates as ready-made text and paints them one above the other. SetXY does the
 * formatting and Draw only shows the stored strings, so a change of the module's units appears
 * after the next SetXY.
 */
#include "CXYInfoPane.h"

#include "CXYStageAutoModule.h"
#include "XYReadoutText.h"
#include "controls/MUtils.h"
#include "documents/CCalibrationOverlay.h"
#include "views/CPaneBuffer.h"
#include "views/RedrawPane.h"

namespace {

enum : short { kGeneva = 3, kTextSize = 9, kInset = 3, kLineBreak = 20, kBottom = 36 };

} // namespace

CXYInfoPane::CXYInfoPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl)
    : CPane(enclosure, supervisor, width, height, hEncl, vEncl, sizFIXEDSTICKY, sizFIXEDSTICKY)
{
    // Fills both strings before the first Draw; no redraw is asked for while the pane is still
    // being built.
    SetXY(0, 0, false);
}

void CXYInfoPane::SetXY(double x, double y, bool redraw)
{
    // Without a module, 0.1 micrometre per stage unit is assumed.
    const double units = gStageModule ? gStageModule->GetCoordinateUnits() : 0.1;
    itsXText = CBetterString(XYReadoutText::Format("x", x, units).c_str());
    itsYText = CBetterString(XYReadoutText::Format("y", y, units).c_str());
    if (redraw)
        RedrawPane(this);
}

void CXYInfoPane::Draw(const Rect* area)
{
    Rect r = *area;
    CPaneBuffer buffer(this, &r);
    NormalizeThemeDrawingState();
    RGBBackColor(&LCD_GRAYBACKLIGHT);
    TextFont(kGeneva);
    TextSize(kTextSize);
    TextFace(normal);
    TextMode(srcCopy);
    EraseRect(&r);
    // The lines meet at 20 without overlapping: x takes 3 to 20 and y takes 20 to 36.
    const CRect xBox(kInset, kInset, short(width - kInset), kLineBreak);
    const CRect yBox(kInset, kLineBreak, short(width - kInset), kBottom);
    MUtils::DrawThemeText(itsXText, xBox, teFlushLeft, kThemeCurrentPortFont, kThemeStateActive, false, false);
    MUtils::DrawThemeText(itsYText, yBox, teFlushLeft, kThemeCurrentPortFont, kThemeStateActive, false, false);
}
