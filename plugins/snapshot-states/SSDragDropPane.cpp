/*
 * Lets the palette's states be reordered by drag and drop. While a drag is over the list,
 * SSDropReceiver passes the mouse to TestDragHilite, which moves the insertion bar and records the
 * target in insertion. On a drop, HandleDrop reads the dragged position as digits and DropPosition
 * has the module reorder its states and the palette rebuild. The target lives only as long as the
 * bar: taking the bar away sets insertion back to 0.
 */
#include "SSDragDropPane.h"

#include "SS_Module.h"
#include "SS_Palette.h"

#include "foundation/CException.h"
#include "foundation/QXSound.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"

#include <string>

namespace {

enum : long { kScrollBand = 16 };
enum : short { kInsertSound = 8950 };
constexpr RGBColor kInsertRed { 0xDD6B, 0x08C2, 0x06A2 };

} // namespace

SSDropReceiver::SSDropReceiver(SSDragDropPane* pane)
    : CDragMgrReceiver(pane)
    , list(pane)
{
    AddType(SSDragDropPane::kSelfFlavour);
}

Point SSDropReceiver::MouseInList()
{
    Point mouse {};
    // The Drag Manager gives global coordinates and GlobalToLocal converts them for the current
    // port, so callers must have prepared the list first.
    GetDragMouse(currentDrag, &mouse, nullptr);
    GlobalToLocal(&mouse);
    return mouse;
}

void SSDropReceiver::ShowFeedback(bool inside)
{
    DragAttributes attributes = 0;
    GetDragAttributes(currentDrag, &attributes);
    if (!(attributes & (kDragInsideSenderApplication | kDragInsideSenderWindow)))
        return;
    list->Prepare(true);
    list->TestDragHilite(MouseInList(), inside);
}

OSErr SSDropReceiver::InView()
{
    ShowFeedback(true);
    return noErr;
}

void SSDropReceiver::RemoveHilite()
{
    ShowFeedback(false);
}

OSErr SSDropReceiver::InWindow()
{
    CView::ForceNextPrepare();
    list->Prepare(true);
    LongRect aperture;
    list->GetAperture(&aperture);
    // The scrolling zone reaches 16 pixels above and below the visible part, so the list still
    // scrolls when the mouse is slightly past its edge.
    aperture.top -= kScrollBand;
    aperture.bottom += kScrollBand;
    LongPt framePt;
    list->QDToFrame(MouseInList(), &framePt);
    if (!PtInLongRect(&framePt, &aperture))
        return noErr;
    list->AutoScroll(&framePt);
    return CDragMgrReceiver::InWindow();
}

OSErr SSDropReceiver::ReceiveHandler(WindowRef, DragRef drag)
{
    currentDrag = drag;
    if (!canAccept)
        return noErr;
    try {
        // The drop must come before RemoveHilite, which clears the insertion position that
        // DropPosition needs.
        list->HandleDrop(drag);
        RemoveHilite();
    } catch (const CException& failure) {
        return OSErr(failure.error);
    }
    return noErr;
}

SSDragDropPane::SSDragDropPane(CView* enclosure, SS_Palette* owner, short width, short height)
    : CViewArrayPane(enclosure, owner, width, height, 0, 0, sizELASTIC, sizELASTIC)
    , palette(owner)
    , receiver(std::make_unique<SSDropReceiver>(this))
{
}

SSDragDropPane::~SSDragDropPane() = default;

void SSDragDropPane::HiliteInsertBar(Point cell, bool on)
{
    Prepare(true);
    LongRect cellFrame;
    GetCellRect(cell, &cellFrame);
    Rect row;
    FrameToQDR(&cellFrame, &row);
    RGBColor colour = kInsertRed;
    // The bar is erased by drawing the same line again in the background colour.
    if (!on)
        GetBackColor(&colour);
    PenSize(1, 2);
    RGBForeColor(&colour);
    MoveTo(row.left, short(row.bottom - 3));
    LineTo(short(row.right - 1), short(row.bottom - 3));
    PenNormal();
    ForeColor(blackColor);
    if (on)
        PlaySoundRes(kInsertSound);
}

void SSDragDropPane::TestDragHilite(Point point, bool inside)
{
    auto removeLast = [this] {
        if (highlighted.v >= 0)
            HiliteInsertBar(highlighted, false);
        highlighted = Point { -1, -1 };
        insertion = 0;
    };
    LongPt framePt;
    QDToFrame(point, &framePt);
    // A point outside the bounds while the drag is still inside leaves the bar and the insertion
    // position as they were.
    if (!inside || !PtInLongRect(&framePt, &bounds)) {
        if (!inside)
            removeLast();
        return;
    }
    Point cell;
    FindHitCell(&framePt, &cell);
    // Staying on the same cell ends here, so the bar does not flicker and its sound does not
    // repeat with each mouse report.
    if (cell.v == highlighted.v && cell.h == highlighted.h && !forceRedraw)
        return;
    removeLast();
    forceRedraw = false;
    HiliteInsertBar(cell, true);
    highlighted = cell;
    // Positions count from 1, so row 2 gives 3 and 0 is free to mean no target.
    insertion = short(cell.v + 1);
}

void SSDragDropPane::DropPosition(const std::string& text)
{
    if (insertion == 0 || text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 5)
        return;
    // The scroll position is read before the rebuild so that the list can be put back where the
    // user had it.
    LongPt scrolled;
    GetPosition(&scrolled);
    gModule->ReOrderStateList(short(std::stoi(text)), insertion);
    palette->BuildUI();
    ScrollTo(&scrolled, true);
}

void SSDragDropPane::HandleDrop(DragRef drag)
{
    UInt16 items = 0;
    CountDragItems(drag, &items);
    for (UInt16 index = 1; index <= items; ++index) {
        DragItemRef item = 0;
        if (GetDragItemReferenceNumber(drag, index, &item) != noErr)
            continue;
        FlavorFlags flags = 0;
        if (GetFlavorFlags(drag, item, kSelfFlavour, &flags) != noErr)
            continue;
        Size size = 0;
        if (GetFlavorDataSize(drag, item, kSelfFlavour, &size) != noErr || size <= 0 || size > 16)
            continue;
        char digits[16];
        if (GetFlavorData(drag, item, kSelfFlavour, digits, &size, 0) != noErr)
            continue;
        // The flavour data has no terminating null, so the string is built from the size received.
        DropPosition(std::string(digits, size_t(size)));
    }
}

void SSDragDropPane::RemakeDragReceiver()
{
    receiver->RemoveHandlers();
    receiver->AddHandlers();
}
