/*
 * Decides at mouse-down whether a click drags rows or selects cells, and keeps to that for the
 * rest of the click. BeginTracking only settles dragStarted; the drag itself runs inside the first
 * KeepTracking, and dragDone stops later calls from starting another. DoTableDrag lends its sender
 * to BuildDragOutlineRegion through itsSender, so the outline can only be built during that call.
 */
#include "documents/CDragDropTableDragger.h"

#include "documents/CDragDropArrayPane.h"
#include "foundation/CRegion.h"
#include "foundation/Failure.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/Regions.h"
#include "views/CDragMgrSender.h"

#include <memory>

namespace {

// The plus sign's path from its start, as moves of the pen: nine pixels across, one pixel thick.
constexpr Point kPlusPath[] = { { 0, 4 }, { -4, 0 }, { 0, 1 }, { 4, 0 }, { 0, 4 }, { 1, 0 }, { 0, -4 }, { 4, 0 },
    { 0, -1 }, { -4, 0 }, { 0, -4 }, { -1, 0 } };

} // namespace

CDragDropTableDragger::CDragDropTableDragger(CDragDropArrayPane* table, short modifiers, long selectionFlags)
    : CTableDragger(table, modifiers, selectionFlags)
    , itsDragTable(table)
    , dragStarted(false)
    , dragDone(false)
    , itsSender(nullptr)
{
}

CDragDropTableDragger::~CDragDropTableDragger() = default;

void CDragDropTableDragger::BeginTracking(LongPt* startPt)
{
    dragStarted = false;
    Point cell = CellUnder(startPt);
    if (cell.v >= 0 && itsTable->IsSelected(cell) && !(modifiers & (kCommandKey | kShiftKey)))
        InitiateDrag(startPt);
    if (!dragStarted)
        CTableDragger::BeginTracking(startPt);
}

void CDragDropTableDragger::InitiateDrag(const LongPt* point)
{
    itsTable->Prepare(true);
    Point local;
    itsTable->FrameToQD(point, &local);
    LocalToGlobal(&local);
    // WaitMouseMoved takes global coordinates and returns false when the button comes up first, so
    // a plain click on a selected row still reaches the selecting code of the base class.
    dragStarted = WaitMouseMoved(local);
}

void CDragDropTableDragger::KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt)
{
    if (!dragStarted) {
        CTableDragger::KeepTracking(currPt, prevPt, startPt);
        return;
    }
    if (!dragDone)
        DoTableDrag(currPt);
}

void CDragDropTableDragger::DoTableDrag(const LongPt* point)
{
    itsTable->Prepare(true);
    std::unique_ptr<CDragMgrSender> sender(new (std::nothrow) CDragMgrSender);
    FailIfNull(sender.get());
    itsSender = sender.get();
    // Declared after sender and so destroyed before it: itsSender is already null when the sender
    // is deleted, and dragDone is set even when the drag throws.
    struct Forget {
        CDragDropTableDragger* dragger;
        ~Forget()
        {
            dragger->itsSender = nullptr;
            dragger->dragDone = true;
        }
    } forget { this };
    Point local;
    itsTable->FrameToQD(point, &local);
    sender->SetHitPoint(local);
    BuildDragOutlineRegion();
    itsDragTable->AddSelectedItemsToDrag(sender.get(), modifiers);
    sender->StartDrag();
}

void CDragDropTableDragger::BuildDragOutlineRegion()
{
    LongRect aperture, pixels;
    itsTable->GetAperture(&aperture);
    Rect all;
    itsTable->GetTableBounds(&all);
    if (!itsTable->CellsToPixels(&all, &pixels) || !SectLongRect(&aperture, &pixels, &pixels))
        return;
    // A rectangle's right and bottom edges lie just outside it; taking one pixel off keeps the
    // next row from counting as visible.
    pixels.right -= 1;
    pixels.bottom -= 1;
    Rect visible;
    if (!itsTable->PixelsToCells(&pixels, &visible))
        return;
    CRegion rows;
    long shown = 0;
    for (short row = visible.top; row <= visible.bottom; ++row) {
        if (row < 0 || !itsTable->IsSelected(Point { row, 0 }))
            continue;
        LongRect cellRect;
        itsTable->GetCellRect(Point { row, 0 }, &cellRect);
        Rect qd;
        itsTable->FrameToQDR(&cellRect, &qd);
        InsetRect(&qd, 1, 1);
        CRegion one(qd);
        rows.UnionWith(one);
        ++shown;
    }
    if (rows.Empty())
        return;
    // Taking the same region, shrunk by one pixel, out of the rows leaves their one-pixel frames.
    CRegion inner = rows;
    inner.Inset(1, 1);
    CRegion outline = rows;
    outline.DiffWith(inner);
    itsSender->AddRegion(outline);
    if (itsDragTable->CountSelections() <= shown)
        return;
    Rect box;
    rows.GetBounds(&box);
    // Rows with bottom 100 and right 80 put the pen at 95 down and 82 across; the path then covers
    // 91 to 100 down and 82 to 91 across, level with the lowest row.
    Point pen { short(box.bottom - 5), short(box.right + 2) };
    RgnHandle plus = NewRgn();
    FailIfNull(plus);
    struct Disposer {
        RgnHandle r;
        ~Disposer() { DisposeRgn(r); }
    } disposer { plus };
    OpenRgn();
    MoveTo(pen.h, pen.v);
    for (Point step : kPlusPath)
        Line(step.h, step.v);
    CloseRgn(plus);
    itsSender->AddRegion(plus);
}
