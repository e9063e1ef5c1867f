/*
 * Draws the rows of an aperture list and handles clicks in them. A click is first matched to a row
 * by the base class, then to a part of that row, and ends in the iris's own tracking or in the
 * renaming dialog. The iris is looked up through the device's refcon each time, so a device
 * without one has an empty square. When a device changes, UpdateApertureState sets the iris and
 * repaints the value text without drawing the whole row.
 */
#include "CApertureArrayPane.h"

#include "CIrisGraphic.h"
#include "FilterColours.h"
#include "FilterRowGeometry.h"
#include "foundation/CBetterString.h"
#include "toolbox/quickdraw/QuickDrawText.h"
#include "views/CView.h"

using namespace filter_rows;

// The cast is unchecked: a refcon that is not zero must point to a CIrisGraphic.
CIrisGraphic* CApertureArrayPane::IrisOf(CFilterwheel* device)
{
    return device ? reinterpret_cast<CIrisGraphic*>(device->GetDeviceRefCon()) : nullptr;
}

short CApertureArrayPane::IrisValueOf(CFilterwheel* device)
{
    // With a minimum of 2 and a range of 10, an aperture of 2 gives 10, 5 gives 7 and 12 gives 0.
    return short(device->GetApertureRange() - (device->GetAperture() - device->GetMinAperture()));
}

short CApertureArrayPane::FindHitPartInCell(LongRect* cellRect, LongPt* where)
{
    return ElementOrNamePart(*cellRect, *where, kIrisPart, kNamePart);
}

void CApertureArrayPane::DoClick(Point hitPt, short, long)
{
    Point cell;
    LongPt framePt;
    LongRect cellRect;
    if (!RowAt(hitPt, &cell, &framePt, &cellRect))
        return;
    const short part = FindHitPartInCell(&cellRect, &framePt);
    if (part == kIrisPart) {
        if (CIrisGraphic* iris = IrisOf(GetCellDevice(cell))) {
            Prepare(true);
            iris->TrackIris(hitPt, IsSelected(cell));
        }
        // Clearing the count keeps a click on the iris from serving as the first half of a double
        // click on the name.
        gClicks = 0;
    } else if (part == kNamePart && gClicks == 2) {
        Rect row = CellQDRect(cell);
        DoSetName(cell, &row);
        gClicks = 0;
    }
}

void CApertureArrayPane::DrawCell(Point cell, const Rect* rect)
{
    SavedDrawing saved;
    const Rect row = *rect;
    EraseRect(&row);
    CFilterwheel* device = GetCellDevice(cell);
    const Rect element = ElementSquare(row, kElementLeft);
    if (device) {
        if (CIrisGraphic* iris = IrisOf(device)) {
            iris->SetDestRect(&element);
            iris->DrawIris(false);
        }
        DrawNames(device, row, short(element.right + 5), short(element.top + 9), short(element.top + 22));
    }
    Rect r = row;
    DrawValue(cell, &r);
    RGBForeColor(&filter_colours::kMidGrey);
    MoveTo(row.left, short(row.bottom - 1));
    LineTo(short(row.right - 1), short(row.bottom - 1));
    RGBForeColor(&filter_colours::kBlack);
}

void CApertureArrayPane::DrawValue(Point cell, Rect* rect)
{
    CFilterwheel* device = GetCellDevice(cell);
    if (!device)
        return;
    CBetterString value;
    device->GetApertureDisplayValue(value);
    Rect area = *rect;
    InsetRect(&area, 2, 2);
    // Together with the inset, the text area starts 28 below the row's top and 53 from its left.
    // It is erased first, so a shorter value leaves nothing of a longer one behind.
    area.top = short(area.top + 26);
    area.left = short(area.left + 51);
    EraseRect(&area);
    TextFont(1);
    TextSize(9);
    TextFace(normal);
    Str255 text;
    value.GetPStr(text);
    FontInfo info;
    GetFontInfo(&info);
    MoveTo(area.left, short(area.top + info.ascent));
    DrawTruncated(text, short(area.right - area.left));
}

void CApertureArrayPane::UpdateApertureState(CFilterwheel* device)
{
    CIrisGraphic* iris = IrisOf(device);
    Point cell;
    if (!iris || !FindCellForDevice(device, &cell))
        return;
    Prepare(true);
    const bool visible = ReallyVisible();
    // The range goes in before the value, which is worked out from that same range. Both are set
    // even when the pane is not visible; only the drawing is left out.
    iris->SetMaximum(device->GetApertureRange());
    iris->SetValue(IrisValueOf(device), visible, IsSelected(cell));
    Rect row = CellQDRect(cell);
    if (visible && row.right >= 1) {
        SavedDrawing saved;
        DrawValue(cell, &row);
    }
}
