/*
 * Draws a row of point icons and turns a mouse position into one of them, both working from the
 * same cell width so that a click picks the icon drawn there. The chosen style is a global: a
 * click changes it and has the item redrawn, and drawing reads it to place the frame.
 */
#include "XYStylePicker.h"

#include "XYPointIcons.h"

#include "documents/CCalibrationOverlay.h"
#include "views/ColourPopUp.h"
#include "views/DialogUtils.h"
#include "views/DrawingUtilities.h"

#include <algorithm>

SInt16 gCurPlotStyle = 0;

namespace {

constexpr RGBColor kBlack = { 0, 0, 0 };
constexpr RGBColor kWhite = { 0xFFFF, 0xFFFF, 0xFFFF };
// The chosen icon's frame: a 3-pixel pen round the icon grown by 6 pixels each side.
constexpr short kChosenFrameGrowth = 6;
constexpr short kChosenFramePen = 3;

short CellWidth(const Rect& box)
{
    // Whole pixels only: a box 208 wide gives cells of 26, and what a division leaves over stays
    // unused at the right.
    return short((box.right - box.left) / XYPointIcons::kCount);
}

// The centre of the first icon; each next one lies a cell further right.
Point FirstIconCentre(const Rect& box)
{
    return Point { short((box.top + box.bottom) / 2), short(box.left + CellWidth(box) / 2 + 1) };
}

void DrawIcons(const XYPointIcons& icons, const Rect& box)
{
    Point centre = FirstIconCentre(box);
    for (short style = 0; style < XYPointIcons::kCount; ++style) {
        icons.Plot(style, centre);
        if (style == gCurPlotStyle) {
            Rect frame = { short(centre.v - XYPointIcons::kSide / 2), short(centre.h - XYPointIcons::kSide / 2),
                short(centre.v + XYPointIcons::kSide / 2 + 1), short(centre.h + XYPointIcons::kSide / 2 + 1) };
            InsetRect(&frame, -kChosenFrameGrowth, -kChosenFrameGrowth);
            RGBForeColor(&kBlack);
            PenSize(kChosenFramePen, kChosenFramePen);
            FrameRect(&frame);
            PenNormal();
            // The frame was drawn in black, so the pop-up colour has to come back for the icons
            // still to be plotted.
            RGBForeColor(&gCurrentPopUpColour);
        }
        centre.h = short(centre.h + CellWidth(box));
    }
}

} // namespace

short StylePickerStyleAt(const Rect& box, short h)
{
    const short cell = CellWidth(box);
    // A box narrower than the number of icons has cells of width 0, which the division below could
    // not take.
    if (cell <= 0)
        return 0;
    return short(std::clamp((h - box.left + 1) / cell, 0, XYPointIcons::kCount - 1));
}

void StylePickerUserItem(DialogRef dialog, DialogItemIndex item)
{
    PortStateSaver saved;
    Rect box = DialogItemBox(dialog, item);
    const XYPointIcons icons;
    PenNormal();
    RGBForeColor(&gCurrentPopUpColour);
    RGBBackColor(&LCD_GRAYBACKLIGHT);
    Rect inside = box;
    InsetRect(&inside, 1, 1);
    EraseRect(&inside);
    RGBBackColor(&kWhite);
    DrawIcons(icons, box);
    RGBForeColor(&kBlack);
    FrameRect(&box);
    Frame3DRect(&box, false);
}

void ClickStylePicker(DialogRef dialog, DialogItemIndex item)
{
    GrafPtr savedPort = nullptr;
    GetPort(&savedPort);
    // GetMouse answers in the local coordinates of the current port, so the dialog's port must be
    // current for the result to compare with the item's box.
    SetPortDialogPort(dialog);
    Point mouse;
    GetMouse(&mouse);
    SetPort(savedPort);
    const short style = StylePickerStyleAt(DialogItemBox(dialog, item), mouse.h);
    if (style == gCurPlotStyle)
        return;
    gCurPlotStyle = style;
    UpdateDialogItem(dialog, item);
}
