/*
 * Holds one colour and its place in a colour table, shown as a framed swatch that opens a pop-up
 * when clicked. SetColour and SetColourTable run FindBestRGBMatch to turn a colour into a table
 * entry, while a pop-up choice is taken as it comes; either way Changed then tells the listeners
 * and asks for a redraw. The pane's own table copy, when it has one, goes before the system table
 * named by itsTableID.
 */
#include "CColourSelectorPane.h"

#include "foundation/ScopeGuard.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/storage/MacMemory.h"
#include "views/ColourPopUp.h"

namespace {

constexpr OSType kForeID = 'FORE';
constexpr OSType kBackID = 'BACK';
constexpr short kInverseResolution = 4;

} // namespace

CColourSelectorPane::CColourSelectorPane(CView* enclosure, CBureaucrat* supervisor, short width, short height,
    short hEncl, short vEncl, SizingOption hSizing, SizingOption vSizing)
    : CPane(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing)
{
    SetWantsClicks(true);
}

CColourSelectorPane::~CColourSelectorPane()
{
    if (itsTable)
        DisposeCTable(itsTable);
}

void CColourSelectorPane::GetColour(RGBColor* colour) const
{
    *colour = itsColour;
}

void CColourSelectorPane::Changed()
{
    BroadcastChange(kColourChanged, &itsColour);
    Refresh();
}

void CColourSelectorPane::SetColour(const RGBColor* colour)
{
    // The match works on a copy, so the caller's colour stays as it was. If no match can be made,
    // the colour is stored and broadcast unsnapped.
    RGBColor snapped = *colour;
    FindBestRGBMatch(&snapped);
    itsColour = snapped;
    Changed();
}

void CColourSelectorPane::SetCTabID(short id)
{
    itsTableID = id;
}

void CColourSelectorPane::SetColourTable(CTabHandle table)
{
    if (itsTable) {
        DisposeCTable(itsTable);
        itsTable = nullptr;
    }
    if (!table)
        return;
    // HandToHand swaps the handle for a duplicate, so the caller keeps its own table. If it fails,
    // the old table is already gone and the pane falls back to itsTableID without a broadcast.
    Handle copy = reinterpret_cast<Handle>(table);
    if (HandToHand(&copy) != noErr)
        return;
    itsTable = reinterpret_cast<CTabHandle>(copy);
    FindBestRGBMatch(&itsColour);
    Changed();
}

void CColourSelectorPane::FindBestRGBMatch(RGBColor* colour)
{
    CTabHandle table = itsTable ? itsTable : GetCTable(itsTableID);
    if (!table)
        return;
    ScopeGuard dropSystemTable([&] {
        if (table != itsTable)
            DisposeCTable(table);
    });
    auto inverse = reinterpret_cast<ITabHandle>(NewHandle(sizeof(ITab)));
    if (!inverse)
        return;
    ScopeGuard dropInverse([&] { DisposeHandle(reinterpret_cast<Handle>(inverse)); });
    MakeITable(table, inverse, kInverseResolution);
    if (QDError() != noErr)
        return;
    // The top four bits of each channel form a 12-bit position: 0xFFFF, 0x8000 and 0x1234 give 15,
    // 8 and 1, so 0xF81.
    const long position = ((colour->red >> 12) << 8) | ((colour->green >> 12) << 4) | (colour->blue >> 12);
    const short entry = (**inverse).iTTable[position];
    // ctSize is the last index, not the count, so an entry equal to it is still valid.
    if (entry > (**table).ctSize)
        return;
    *colour = (**table).ctTable[entry].rgb;
    // The index is kept one-based, like the results the pop-ups return.
    itsIndex = short(entry + 1);
}

void CColourSelectorPane::Draw(const Rect*)
{
    Rect r { 0, 0, height, width };
    const RGBColor black { 0, 0, 0 };
    const RGBColor white { 65535, 65535, 65535 };
    RGBForeColor(&black);
    RGBBackColor(&white);
    EraseRect(&r);
    FrameRect(&r);
    InsetRect(&r, 4, 4);
    RGBBackColor(&itsColour);
    EraseRect(&r);
    RGBBackColor(&white);
}

void CColourSelectorPane::DoClick(Point, short, long)
{
    Prepare(true);
    Rect r { 0, 0, height, width };
    Point where { r.bottom, short(r.left + 1) };
    LocalToGlobal(&where);
    RgnHandle savedClip = NewRgn();
    GetClip(savedClip);
    ScopeGuard restoreClip([&] {
        SetClip(savedClip);
        DisposeRgn(savedClip);
    });
    // The 'BACK' swatch cuts a visible 'FORE' swatch out of its clip, so that the inversions below
    // leave that one alone where the two overlap.
    if (GetID() == kBackID && itsEnclosure) {
        CView* fore = itsEnclosure->FindViewByID(long(kForeID));
        auto* forePane = dynamic_cast<CPane*>(fore);
        if (forePane && forePane->ReallyVisible()) {
            LongRect frame;
            forePane->GetFrame(&frame);
            Rect global;
            forePane->FrameToGlobalR(&frame, &global);
            Point topLeft { global.top, global.left };
            Point bottomRight { global.bottom, global.right };
            GlobalToLocal(&topLeft);
            GlobalToLocal(&bottomRight);
            RgnHandle foreRgn = NewRgn();
            SetRectRgn(foreRgn, topLeft.h, topLeft.v, bottomRight.h, bottomRight.v);
            RgnHandle clip = NewRgn();
            GetClip(clip);
            DiffRgn(clip, foreRgn, clip);
            SetClip(clip);
            DisposeRgn(clip);
            DisposeRgn(foreRgn);
        }
    }
    InvertStandardColourSelector(&r);
    RGBColor chosen = itsColour;
    const long result = itsTable ? PopUpColourTable(where, itsTable, &chosen, itsIndex)
                                 : PopUpColourPalette(where, itsTableID, &chosen, itsIndex);
    InvertStandardColourSelector(&r);
    if (result < 1)
        return;
    itsColour = chosen;
    itsIndex = short(result);
    Changed();
    // Sent after the change, so the supervisor finds the new colour in place; the third entry
    // arrives as -3.
    if (CBureaucrat* supervisor = GetSupervisor())
        supervisor->DoCommand(-result);
}
