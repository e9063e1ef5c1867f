/*
 * Matches rows, points and devices for the list panes derived from it, and draws and edits the
 * devices' names. A row's number is the device's place in the inherited array, counted from 0.
 * Derived panes find the row with RowAt, then the part with ElementOrNamePart, and call DoSetName
 * to rename. The names are read from the device each time, so no copy has to be kept in step.
 */
#include "CDeviceArrayPane.h"

#include "FilterNameDialog.h"
#include "FilterRowGeometry.h"
#include "foundation/CPtrArray.h"
#include "toolbox/quickdraw/QuickDrawText.h"

using namespace filter_rows;

CDeviceArrayPane::CDeviceArrayPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
    short vEncl, SizingOption hSizing, SizingOption vSizing)
    : CArrayPane(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing)
{
    SetCanBeGopher(false);
}

CFilterwheel* CDeviceArrayPane::GetCellDevice(Point cell)
{
    auto* devices = static_cast<CPtrArray<CFilterwheel>*>(itsArray);
    if (!devices || cell.v < 0 || cell.v >= devices->GetNumItems())
        return nullptr;
    // The array counts from 1: row 0 is item 1.
    return devices->NthItem(cell.v + 1);
}

Boolean CDeviceArrayPane::FindCellForDevice(CFilterwheel* device, Point* cell)
{
    auto* devices = static_cast<CPtrArray<CFilterwheel>*>(itsArray);
    // This place counts from 0 and serves as the row directly; a negative one means not listed.
    const long offset = devices ? devices->Offset(device) : -1;
    if (offset < 0)
        return false;
    *cell = Point { short(offset), 0 };
    return true;
}

Rect CDeviceArrayPane::CellQDRect(Point cell)
{
    return CellDrawingRect(this, cell);
}

short CDeviceArrayPane::ElementOrNamePart(const LongRect& r, const LongPt& where, short elementPart, short namePart)
{
    // In a row 47 high and 200 wide at the origin, the side is 42: the element covers 10 to 51
    // across and 2 to 43 down, the name 57 to 196 across and 3 to 18 down.
    const long side = r.bottom - r.top - 5;
    const long eTop = r.top + 2, eLeft = r.left + kElementLeft;
    const long h = where.h, v = where.v;
    if (h >= eLeft && h < eLeft + side && v >= eTop && v < eTop + side)
        return elementPart;
    if (h >= eLeft + side + 5 && h < r.right - 3 && v >= r.top + 3 && v < r.top + 19)
        return namePart;
    return 0;
}

bool CDeviceArrayPane::RowAt(Point hitPt, Point* cell, LongPt* framePt, LongRect* cellRect)
{
    QDToFrame(hitPt, framePt);
    LongRect aperture;
    GetAperture(&aperture);
    // Rows scrolled out of view cannot be hit. The output points may already be written when the
    // answer is false.
    if (!PtInLongRect(framePt, &aperture))
        return false;
    FindHitCell(framePt, cell);
    if (cell->v < 0 || cell->v >= GetRowCount())
        return false;
    GetCellRect(*cell, cellRect);
    return true;
}

void CDeviceArrayPane::DrawNames(CFilterwheel* device, const Rect& row, short h, short firstLine, short secondLine)
{
    Str255 userName, name;
    device->GetUserName(userName);
    device->GetName(name);
    const bool named = userName[0] > 0;
    TextFont(1);
    TextSize(9);
    TextFace(normal);
    MoveTo(h, firstLine);
    DrawTruncated(named ? userName : name, short(row.right - h - 6));
    if (!named)
        return;
    TextFace(italic);
    MoveTo(h, secondLine);
    DrawTruncated(name, short(row.right - h - 6));
    // Leaves the port's text face plain, so that the italics do not carry over into later drawing.
    TextFace(normal);
}

void CDeviceArrayPane::DoSetName(Point cell, Rect* rect)
{
    CFilterwheel* device = GetCellDevice(cell);
    if (!device)
        return;
    Str255 text;
    device->GetUserName(text);
    // A first byte of 0 is an empty Pascal string: the dialog then starts from the device's own
    // name.
    if (text[0] == 0)
        device->GetName(text);
    SetNamePrompt(NamePrompt());
    if (SetNameDialog(text, rect))
        device->SetUserName(text);
    RefreshCell(cell);
}

Boolean CDeviceArrayPane::SetNameDialog(unsigned char* text, Rect* rect)
{
    return RunSetNameDialog(this, text, rect);
}

void CDeviceArrayPane::LocateDialog(DialogRef dialog, Rect* rect)
{
    LocateNameDialog(this, dialog, rect);
}
