/*
 * Draws the shutter rows and turns clicks in them into changes of the device or its capture
 * setting. The device holds the true state, while a graphic reached through its reference constant
 * holds what is on screen. A toggle writes the device first and then has the graphic follow it.
 * Animations run either to their end in UpdateShutterState or a step at a time in IdleShutters,
 * both by the graphic's own clock.
 */
#include "CShutterArrayPane.h"

#include "CShutterGraphic.h"
#include "FilterColours.h"
#include "FilterRowGeometry.h"
#include "foundation/CThread.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Menus.h"
#include "views/CView.h"

using namespace filter_rows;

namespace {

constexpr char kBullet = char(0xA5);

} // namespace

// The device's reference constant carries the graphic's pointer; a null result means no device or
// no graphic, and callers must check for it.
CShutterGraphic* CShutterArrayPane::GraphicOf(CFilterwheel* device)
{
    return device ? reinterpret_cast<CShutterGraphic*>(device->GetDeviceRefCon()) : nullptr;
}

short CShutterArrayPane::FindHitPartInCell(LongRect* cellRect, LongPt* where)
{
    const LongRect& r = *cellRect;
    if (const short part = ElementOrNamePart(r, *where, kShutterPart, kNamePart))
        return part;
    const long h = where->h, v = where->v;
    // The icon's zone is 13 by 13 pixels: with a right edge of 200, h from 184 to 196 hits. The
    // shutter and the name were tested first and win any overlap.
    if (h >= r.right - 16 && h < r.right - 3 && v >= r.bottom - 14 && v < r.bottom - 1)
        return kPopUpPart;
    return kNoPart;
}

void CShutterArrayPane::DoClick(Point hitPt, short, long)
{
    Point cell;
    LongPt framePt;
    LongRect cellRect;
    if (!RowAt(hitPt, &cell, &framePt, &cellRect))
        return;
    Rect row = CellQDRect(cell);
    switch (FindHitPartInCell(&cellRect, &framePt)) {
    case kNamePart:
        // A single click leaves the count, so that the next one makes a double click.
        if (gClicks != 2)
            return;
        DoSetName(cell, &row);
        break;
    case kPopUpPart:
        DoShutterNominateMenu(cell);
        break;
    case kShutterPart:
        if (CShutterGraphic* graphic = GraphicOf(GetCellDevice(cell))) {
            // Tracking reads the mouse in the current port's coordinates, so the pane is made
            // ready first. Only a release inside the shutter toggles it.
            Prepare(true);
            if (graphic->TrackShutter(hitPt))
                ToggleShutter(cell);
        }
        break;
    default:
        return;
    }
    // A click that was acted on is used up, so it can't count as the first half of a double click
    // on a name.
    gClicks = 0;
}

void CShutterArrayPane::DrawCell(Point cell, const Rect* rect)
{
    SavedDrawing saved;
    const Rect row = *rect;
    EraseRect(&row);
    RGBForeColor(&filter_colours::kMidGrey);
    MoveTo(row.left, short(row.bottom - 1));
    LineTo(short(row.right - 1), short(row.bottom - 1));
    RGBForeColor(&filter_colours::kBlack);
    CFilterwheel* device = GetCellDevice(cell);
    const Rect element = ElementSquare(row, kElementLeft);
    if (device) {
        if (CShutterGraphic* graphic = GraphicOf(device)) {
            // The graphic keeps this square for later tracking and animation, so drawing the row
            // is also what moves the graphic when the row has moved.
            graphic->SetDestRect(&element);
            graphic->DrawShutter();
        }
        DrawNames(device, row, short(element.left + 48), short(element.top + 9), short(element.top + 20));
        if (device->itsSyncWithCapture)
            DrawCIcon(kFollowsCaptureIcon, short(row.right - 33), short(row.bottom - 14));
    }
    DrawSIcon(kSmallIconList, kPopUpIcon, short(row.right - 16), short(row.bottom - 14), kPopUpWidth, kPopUpHeight);
}

void CShutterArrayPane::DrawCIcon(short id, short h, short v)
{
    if (ReallyVisible())
        PlotColourIcon(id, h, v);
}

void CShutterArrayPane::DrawSIcon(short list, short index, short h, short v, short width, short height)
{
    DrawSmallIcon(list, index, Rect { v, h, short(v + height), short(h + width) });
}

void CShutterArrayPane::ToggleShutter(Point cell)
{
    CFilterwheel* device = GetCellDevice(cell);
    if (!device)
        return;
    // Any state other than open is turned to open, so the first toggle from an unexpected value
    // opens the shutter.
    device->SetShutterState(device->GetShutterState() == kShutterOpen ? kShutterClosed : kShutterOpen, 0);
    UpdateShutterState(device, true);
}

void CShutterArrayPane::UpdateShutterState(CFilterwheel* device, unsigned char animate)
{
    CShutterGraphic* graphic = GraphicOf(device);
    if (!graphic)
        return;
    // Passing false skips the graphic's immediate draw; the loop below or a later IdleShutters
    // call draws the frames. An unchanged state starts no animation, and the loop then ends at
    // once.
    graphic->SetState((unsigned char)device->GetShutterState(), false);
    if (!animate)
        return;
    while (graphic->ShutterStatePending()) {
        // Repeated on each pass, because Yield can let other code run between two frames.
        Prepare(true);
        graphic->Animate();
        CThread::Yield(0);
    }
}

void CShutterArrayPane::IdleShutters()
{
    auto* devices = static_cast<CPtrArray<CFilterwheel>*>(itsArray);
    if (!devices)
        return;
    // The list counts from 1.
    for (long n = 1; n <= devices->GetNumItems(); ++n) {
        CShutterGraphic* graphic = GraphicOf(devices->NthItem(n));
        if (graphic && graphic->ShutterStatePending()) {
            Prepare(true);
            graphic->Animate();
        }
    }
}

void CShutterArrayPane::DoShutterNominateMenu(Point cell)
{
    CFilterwheel* device = GetCellDevice(cell);
    MenuRef menu = device ? GetMenu(kNominateMenu) : nullptr;
    if (!menu)
        return;
    // The menu leaves the menu list before it is disposed of, on each way out, including when
    // nothing is chosen.
    ScopeGuard dispose([&] {
        DeleteMenu(kNominateMenu);
        DisposeMenu(menu);
    });
    // The position -1 puts the menu among the submenus and pop-ups, where it needs to be to pop up
    // without showing in the menu bar.
    InsertMenu(menu, -1);
    SetItemMark(menu, 1, device->itsSyncWithCapture ? kBullet : char(noMark));
    Prepare(true);
    if (PopUpBelowIcon(menu, PopUpIconRect(CellQDRect(cell))) == 0)
        return;
    // Any choice flips the setting; the bullet set above only shows how it stood when the menu
    // opened.
    device->itsSyncWithCapture = !device->itsSyncWithCapture;
    RefreshCell(cell);
}
