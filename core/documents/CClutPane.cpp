/*
 * Draws a colour table as a strip and rotates its entries. Draw builds an offscreen image with one
 * column per entry and stretches it over the frame, so a rotated table shows at the next drawing.
 * A drag in an editable pane turns mouse movement into ShiftCTable calls, each of which broadcasts
 * and is redrawn at once. The table may be owned or borrowed; DisposeTable frees only an owned one
 * and runs before another is stored.
 */
#include "documents/CClutPane.h"

#include "foundation/Failure.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "toolbox/events/Events.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CDrawingEnvironment.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

TCL_DEFINE_CLASS_INFO(CClutPane)

namespace {

constexpr long kChangeShifted = 'ctsh';
constexpr long kChangeDragged = 'ctdr';
constexpr short kPlaceholderPicture = 147;
constexpr short kDragCursor = 131;
constexpr short kHandCursor = 10250;
constexpr short kGreyRampOffset = 32;
constexpr short kDeepGreyRamp = 40;
constexpr short kFirstDeepDepth = 9;
// A marker to compare with, not a handle: it must never be dereferenced or stored as the table.
const CTabHandle kNoTable = reinterpret_cast<CTabHandle>(-1);

void SetCursorFrom(short id)
{
    if (CursHandle cursor = GetCursor(id))
        SetCursor(*cursor);
}

// The image of the table: one pixel column per entry, as high as the pane.
std::unique_ptr<CGWorld> StripOf(CTabHandle table, short height)
{
    // ctSize is the index of the last entry, so a table of 256 colours holds 255 there.
    const short entries = short((**table).ctSize + 1);
    // At least one row, since a pane without height would ask for an empty image.
    Rect bounds { 0, 0, std::max<short>(height, 1), entries };
    auto strip = std::make_unique<CGWorld>(&bounds, 8, table, 0);
    GWorldPtr savedPort;
    GDHandle savedDevice;
    CGWLocker locker(*strip, false);
    strip->SetPortToGW(&savedPort, &savedDevice);
    for (short i = 0; i < entries; ++i) {
        RGBForeColor(&(**table).ctTable[i].rgb);
        MoveTo(i, 0);
        LineTo(i, short(bounds.bottom - 1));
    }
    // Drawing moved to the strip's port; the caller's port and device are put back before the
    // image is returned.
    SetGWorld(savedPort, savedDevice);
    return strip;
}

} // namespace

CClutPane::CClutPane()
    : table(nullptr)
    , ownsTable(false)
    , placeholder(false)
    , editable(false)
{
}

CClutPane::CClutPane(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl, short vEncl,
    SizingOption aHSizing, SizingOption aVSizing, CTabHandle aTable, bool owns)
    : CPane(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing)
    , table(aTable)
    , ownsTable(owns)
    , placeholder(false)
    , editable(false)
{
    wantsClicks = true;
}

CClutPane::~CClutPane()
{
    DisposeTable();
}

void CClutPane::IClutPane(CView* enclosure, CBureaucrat* supervisor, short aWidth, short aHeight, short hEncl,
    short vEncl, SizingOption aHSizing, SizingOption aVSizing, CTabHandle aTable, bool owns)
{
    IPane(enclosure, supervisor, aWidth, aHeight, hEncl, vEncl, aHSizing, aVSizing);
    // Frees a table the pane may own from an earlier call.
    DisposeTable();
    table = aTable;
    ownsTable = owns;
    placeholder = false;
    editable = false;
    wantsClicks = true;
}

void CClutPane::DisposeTable()
{
    if (ownsTable && table)
        DisposeCTable(table);
    // Cleared together with the flag, so a second call does nothing.
    table = nullptr;
    ownsTable = false;
}

void CClutPane::SetCTable(CTabHandle newTable, bool copy)
{
    // Setting the same table again must stop here, or an owned table would be disposed of and then
    // kept. Null goes on, since it also ends the placeholder.
    if (newTable == table && newTable)
        return;
    CTabHandle kept = newTable;
    if (newTable != kNoTable && newTable && copy) {
        Handle h = reinterpret_cast<Handle>(newTable);
        // HandToHand replaces h with a handle to the copy. It runs before the old table goes, so a
        // failure leaves the pane unchanged.
        FailIfOSErr(HandToHand(&h));
        kept = reinterpret_cast<CTabHandle>(h);
    }
    DisposeTable();
    if (newTable == kNoTable) {
        placeholder = true;
        return;
    }
    table = kept;
    // Without copy the table is borrowed: it must outlive its use here, and rotating the pane
    // changes the lender's table too.
    ownsTable = copy && kept;
    placeholder = false;
}

CTabHandle CClutPane::GetColourTable() const
{
    // No copy: the handle is the one the pane draws from, and the caller must not dispose of it.
    return table;
}

CTabHandle CClutPane::GetColourTableCopy() const
{
    if (!table)
        return nullptr;
    Handle h = reinterpret_cast<Handle>(table);
    FailIfOSErr(HandToHand(&h));
    return reinterpret_cast<CTabHandle>(h);
}

void CClutPane::SetStandardCTableForDepth(short depth, bool grey)
{
    short id = depth;
    // Grey depth 4 gives 36 and depth 8 gives 40; depths from 9 up share 40.
    if (grey)
        id = depth < kFirstDeepDepth ? short(depth + kGreyRampOffset) : kDeepGreyRamp;
    CTabHandle loaded = GetCTable(id);
    // The old table is still in place here, so a missing resource leaves the pane as it was.
    if (!loaded)
        Failure(paramErr, 0);
    DisposeTable();
    table = loaded;
    ownsTable = true;
    placeholder = false;
}

// ---- Rotation ------------------------------------------------------------------------------------------------

void CClutPane::Rotate(short direction)
{
    // Needs a table; ShiftCTable checks for one. With entries A B C D, one step towards the start
    // gives B C D A, and one towards the end D A B C.
    ColorSpec* first = (**table).ctTable;
    ColorSpec* end = first + (**table).ctSize + 1;
    if (direction == kShiftTowardsStart)
        std::rotate(first, first + 1, end);
    else
        std::rotate(first, end - 1, end);
}

void CClutPane::ShiftCTable(short direction, short count)
{
    if (!table)
        return;
    Handle h = reinterpret_cast<Handle>(table);
    // The earlier state is restored, not simply unlocked, so a handle that was locked before stays
    // locked.
    HandleState state = HGetState(h);
    HLock(h);
    for (short i = 0; i < count; ++i)
        Rotate(direction);
    HSetState(h, state);
    BroadcastChange(kChangeShifted, table);
}

void CClutPane::RedrawNow()
{
    // Draws straight away: the drag loop does not return to the event loop, so an update event
    // would come too late.
    if (!ReallyVisible())
        return;
    Rect area;
    FrameToWindR(&frame, &area);
    DrawAll(&area);
}

bool CClutPane::DragClut(Point start)
{
    if (!table)
        return false;
    const long entries = (**table).ctSize + 1;
    // A pane narrower than its table moves one entry per pixel.
    const long step = std::max<long>(width / entries, 1);
    bool moved = false;
    Point last = start;
    while (WaitMouseUp()) {
        // GetMouse answers in the current port's coordinates, so the pane is prepared before each
        // reading.
        Prepare(false);
        Point mouse;
        GetMouse(&mouse);
        if (mouse.h == last.h && mouse.v == last.v)
            continue;
        long dh = mouse.h - last.h;
        if (std::labs(dh) >= step) {
            ShiftCTable(dh < 0 ? kShiftTowardsStart : kShiftTowardsEnd, short(std::labs(dh) / step));
            RedrawNow();
            moved = true;
        }
        last = mouse;
    }
    return moved;
}

// ---- Events and drawing --------------------------------------------------------------------------------------

void CClutPane::DoClick(Point hitPt, short, long)
{
    if (!editable || !table)
        return;
    SetCursorFrom(kDragCursor);
    // Listeners hear 'ctsh' for each shift during the drag, and 'ctdr' once at its end if the
    // table moved.
    if (DragClut(hitPt))
        BroadcastChange(kChangeDragged, table);
}

void CClutPane::AdjustCursor(Point where, RgnHandle mouseRgn)
{
    if (!editable || !table) {
        CPane::AdjustCursor(where, mouseRgn);
        return;
    }
    SetCursorFrom(kHandCursor);
}

void CClutPane::Draw(const Rect* area)
{
    CDrawingEnvironment environment;
    // Neither table nor placeholder: a light grey pattern marks the empty pane.
    if (!table && !placeholder) {
        Pattern grey;
        GetQDGlobalsLightGray(&grey);
        FillRect(area, &grey);
        return;
    }
    std::unique_ptr<CGWorld> image
        = placeholder ? std::make_unique<CGWorld>(kPlaceholderPicture) : StripOf(table, height);
    Rect from;
    image->GetSize(&from);
    Rect to;
    FrameToQDR(&frame, &to);
    const RGBColor kBlack { 0, 0, 0 }, kWhite { 0xFFFF, 0xFFFF, 0xFFFF };
    // CopyBits tints its result with the port's colours; black on white copies the strip's colours
    // unaltered.
    RGBForeColor(&kBlack);
    RGBBackColor(&kWhite);
    image->CopyToCurrent(&from, &to, srcCopy, nullptr);
}
