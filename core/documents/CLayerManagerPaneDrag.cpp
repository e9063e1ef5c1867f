// Drag and drop in the layer list: the record the list's drags carry, the feedback while rows are dragged over
// the list and the palette's buttons, and what a drop does: reorder, copy, merge or average onto a thumbnail,
// subtract a background, delete (Trash) or clone and merge into a new layer (New).

#include "documents/CLayerManagerPane.h"

#include "documents/CBenchMainDocument.h"
#include "documents/CLayerManagerDirector.h"
#include "documents/CLayerManagerDragReceiver.h"
#include "documents/CLayerPanorama.h"
#include "documents/LayerDragRecords.h"
#include "documents/MLayerOperations.h"
#include "foundation/CPtrArray.h"
#include "foundation/QXSound.h"
#include "foundation/ScopeGuard.h"
#include "image/CGWorld.h"
#include "image/CImageEditTask.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "toolbox/events/Events.h"
#include "views/BusyCursors.h"
#include "views/CDragMgrSender.h"

#include <memory>

namespace {

enum : OSType { kLayerMoveFlavour = 'LMM+' };
enum : short { kInsertSound = 8950, kThumbnailSound = 8951, kEditStrings = 150, kDropEditName = 3 };
// A drop onto a layer of either type subtracts it from the dragged layers; a drop onto a layer of
// another type merges or copies the dragged layers into it.
enum : short { kBackgroundLayer = 16, kDivisorLayer = 17 };
// Every layer type, locked and selected: the selected layers that are also locked.
enum : unsigned long { kSelectedLockedCriteria = 0xC0003FFF };
constexpr RGBColor kDropRed { 0xDD6B, 0x08C2, 0x06A2 };
constexpr RGBColor kDropBlack { 0, 0, 0 };

bool IsBackground(const CLayer* layer)
{
    return layer->GetLayerType() == kBackgroundLayer || layer->GetLayerType() == kDivisorLayer;
}

// Null when the supervisor is null or of another class, so the callers test the result before
// using it.
CLayerManagerDirector* DirectorOf(CBureaucrat* supervisor)
{
    return dynamic_cast<CLayerManagerDirector*>(supervisor);
}

} // namespace

void CLayerManagerPane::AddSelectedItemsToDrag(CDragMgrSender* sender, short modifiers)
{
    CDragDropArrayPane::AddSelectedItemsToDrag(sender, modifiers);
    if (itsArray && itsLayerManager) {
        LayerMoveRecord record {};
        // The record carries the manager's address, which means something only inside this
        // process; that is why the flavour is added as flavorSenderOnly.
        record.source = itsLayerManager;
        record.one = 1;
        // This is the option key as it was when the drag was put together. HandleDrop goes by the
        // keys held at the end of the drag instead.
        record.copy = (modifiers & optionKey) ? 1 : 0;
        record.three = 3;
        record.selectedCount = SInt32(itsLayerManager->CountSelections());
        record.lockedSelectedCount = SInt32(itsLayerManager->CountLayers(kSelectedLockedCriteria));
        Handle data = NewHandle(sizeof record);
        FailIfNull(data);
        // Set up after the null check, so the guard has a real handle to dispose of, and it does
        // so whether or not AddFlavour succeeds.
        ScopeGuard dispose([&] { DisposeHandle(data); });
        // Nothing may allocate between dereferencing the handle and the end of the copy, as the
        // Memory Manager could move the block.
        std::memcpy(*data, &record, sizeof record);
        // Item 2: a drag item reference is 32 bits, too narrow to name the list itself.
        sender->AddFlavour(2, data, kLayerMoveFlavour, flavorSenderOnly);
    }
    StopCursorAnimation();
}

// The drag itself is not looked at: the count is that of the manager's selected layers, so it
// holds for drags that began in this list.
long CLayerManagerPane::CountLayersInDrag(DragRef)
{
    return itsLayerManager ? itsLayerManager->CountSelections() : 0;
}

void CLayerManagerPane::RemakeDragReceiver()
{
    delete itsDragReceiver;
    // Cleared before the new receiver is made: should its construction fail, the pane is not left
    // with a pointer to the deleted one.
    itsDragReceiver = nullptr;
    itsDragReceiver = new CLayerManagerDragReceiver(this);
}

// ---- Feedback ----------------------------------------------------------------------------------------------

void CLayerManagerPane::HiliteThumbnail(Point cell, Boolean on)
{
    CLayer* layer = GetLayerFromCell(cell);
    // The mark is removed by painting the same frame in the background colour, without redrawing
    // the row. The colour is read before FrameThumbnail prepares the port, so the caller must have
    // prepared it, as TestDragHilite does.
    if (!on) {
        RGBColor back;
        GetBackColor(&back);
        FrameThumbnail(cell, back);
        return;
    }
    // Red tells the user that a drop here subtracts this layer as a background; black stands for a
    // copy or merge into it.
    FrameThumbnail(cell, layer && IsBackground(layer) ? kDropRed : kDropBlack);
    PlaySoundRes(kThumbnailSound);
}

void CLayerManagerPane::HiliteInsertBar(Point cell, Boolean on)
{
    Prepare(true);
    Rect row = CellRect(cell);
    RGBColor colour = kDropRed;
    if (!on)
        GetBackColor(&colour);
    // The pen hangs below its position, so the bar covers the two lines at bottom - 3 and bottom -
    // 2. In a row from 0 to 40 these are 37 and 38, which leaves the separator DrawCell puts at 39
    // untouched when the bar is erased.
    PenSize(1, 2);
    RGBForeColor(&colour);
    MoveTo(row.left, short(row.bottom - 3));
    LineTo(short(row.right - 1), short(row.bottom - 3));
    PenNormal();
    ForeColor(blackColor);
    if (on)
        PlaySoundRes(kInsertSound);
}

void CLayerManagerPane::TestDragHilite(Point point, Boolean inside)
{
    IdleQXSound();
    Prepare(true);
    LongPt framePt;
    QDToFrame(point, &framePt);
    // Erases the mark of the previous row according to the old dropTargetKind, so it has to run
    // before that field changes. Selected rows are passed over because they were given no mark.
    auto removeLast = [&] {
        if (lastFeedbackCell.v < 0 || IsSelected(lastFeedbackCell))
            return;
        if (dropTargetKind == kDropThumbnail)
            HiliteThumbnail(lastFeedbackCell, false);
        else if (dropTargetKind == kDropInsert)
            HiliteInsertBar(lastFeedbackCell, false);
    };
    // With inside set but the point beyond the bounds, neither this branch nor the last one runs,
    // and the previous mark and target kind stay.
    if (inside && PtInLongRect(&framePt, &bounds)) {
        Point cell;
        FindHitCell(&framePt, &cell);
        CLayer* layer = SetLayerFromCell(cell);
        // Just the thumbnail part of a row means dropping onto the layer; any other part means
        // inserting at that row.
        short kind = FindMousePart(Point { short(framePt.v), short(framePt.h) }, cell) == kPartThumbnail
            ? kDropThumbnail
            : kDropInsert;
        // Returning here while the mouse stays on the same target avoids flicker and keeps the
        // sound from playing again. Over a dragged row dropTargetKind is -1, which matches neither
        // kind, so the code goes on but draws nothing.
        if (cell.v == lastFeedbackCell.v && cell.h == lastFeedbackCell.h && kind == dropTargetKind)
            return;
        removeLast();
        if (layer && !layer->IsSelected()) {
            if (kind == kDropThumbnail)
                HiliteThumbnail(cell, true);
            else
                HiliteInsertBar(cell, true);
            dropTargetKind = kind;
        } else {
            // Nothing may be dropped onto a layer that is being dragged.
            dropTargetKind = kDropNone;
        }
        lastFeedbackCell = cell;
        return;
    }
    if (!inside) {
        removeLast();
        if (lastFeedbackCell.v >= 0)
            SetLayerFromCell(lastFeedbackCell);
        // A negative row tells removeLast that nothing is marked, and makes the next row entered
        // count as a new target.
        lastFeedbackCell = Point { -1, -1 };
    }
}

Boolean CLayerManagerPane::TestDragOutsideView(Point point)
{
    IdleQXSound();
    CLayerManagerDirector* director = DirectorOf(itsSupervisor);
    short target = CLayerManagerDirector::kOverNothing;
    if (director) {
        // The palette asks in its window's coordinates.
        LongPt framePt;
        QDToFrame(point, &framePt);
        Point window;
        FrameToWind(&framePt, &window);
        target = director->FindDragTargetsInWindow(window);
    }
    // The director's code is stored as it is, so its values for the buttons must agree with
    // kDropTrash and kDropNew, on which HandleDrop switches.
    dropTargetKind = target != CLayerManagerDirector::kOverNothing ? target : short(kDropNone);
    return target != CLayerManagerDirector::kOverNothing;
}

// ---- Drops -------------------------------------------------------------------------------------------------

void CLayerManagerPane::HandleDrop(DragRef drag)
{
    SetBeachBallCursor();
    // Runs on whichever way the drop ends, so the next drag starts without a target. The point
    // lies far outside the palette, so that no button is found under it.
    ScopeGuard reset([&] {
        TestDragOutsideView(Point { -32767, -32767 });
        dropTargetKind = kDropNone;
    });
    SInt16 modifiers = 0, down = 0, up = 0;
    // Of the three sets of modifiers, the one at mouse-up is used: the user can still choose copy,
    // merge or average while dragging.
    FailIfOSErr(GetDragModifiers(drag, &modifiers, &down, &up));
    CLayerManagerDirector* director = DirectorOf(itsSupervisor);
    CLayer* target = nullptr;
    switch (dropTargetKind) {
    case kDropThumbnail:
        target = cellLayer;
        break;
    case kDropTrash:
        if (director)
            director->DoCommand(CLayerManagerDirector::kDeleteLayers);
        return;
    case kDropNew:
        if (!director)
            return;
        // One layer is simply cloned by the director. Several are merged into a new layer, which
        // then goes the same way as a thumbnail target.
        if (CountLayersInDrag(drag) == 1) {
            director->DoCommand(CLayerManagerDirector::kCloneLayers);
            return;
        }
        target = director->CreateBestLayer();
        if (!target)
            return;
        itsLayerManager->SelectLayerAndRefresh(target);
        // DropLayersOnThumbnail and DoBackgroundSubtraction take their target from cellLayer, not
        // from a parameter, so the new layer must be put there.
        cellLayer = target;
        break;
    case kDropNone:
        Failure(paramErr, 0);
    default:
        CDragDropArrayPane::HandleDrop(drag);
        return;
    }
    if (!target)
        Failure(paramErr, 0);
    if (IsBackground(target))
        DoBackgroundSubtraction(up);
    else
        DropLayersOnThumbnail(drag, up);
}

void CLayerManagerPane::DropSelectedLayersToSelf()
{
    if (!itsLayerManager || !itsArray)
        return;
    SetBeachBallCursor();
    CPtrArray<CLayer>* list = itsLayerManager->GetLayerList();
    // The moves below reorder the list, so the layers are walked in a copy of the old order;
    // walking the list itself could skip a layer or meet it twice.
    std::vector<CLayer*> before;
    for (long n = 1; n <= list->GetNumItems(); ++n)
        before.push_back(list->NthItem(n));
    long target = itsLayerManager->GetLayerPosition(cellLayer);
    if (target == 0)
        return;
    // Without this the pane would answer each single move as a change of its rows. The rows are
    // brought up to date once, after the loop.
    CancelDependency(itsArray);
    {
        ScopeGuard again([&] { DependUpon(itsArray); });
        for (CLayer* layer : before) {
            if (!layer->IsSelected())
                continue;
            long position = itsLayerManager->GetLayerPosition(layer);
            // A layer from above the target leaves a gap that moves the target up, so the index
            // stays; one from below needs the next index. With A B C D E, D and E selected and B
            // the target, D goes to 3 and E to 4, giving A B D E C. With A and B dropped on C,
            // both go to 3, giving C A B D E.
            if (target <= position)
                ++target;
            // The limit keeps the index within the list when target has been raised past the last
            // position.
            list->MoveItemToIndex(position, std::min<long>(target, list->GetNumItems()));
        }
    }
    itsLayerManager->SetSorting(kSortNone, false, false);
    itsLayerManager->SetLayersMenuStale();
    // The table selects by row number, and the rows now hold other layers, so the selection is
    // taken again from the layers' own flags.
    ResyncTableFromLayers();
    Refresh();
    // The image is composed in the new order.
    if (CImageView* view = itsLayerManager->GetPanorama())
        view->Refresh();
}

void CLayerManagerPane::DropLayersOnThumbnail(DragRef drag, short modifiers)
{
    CLayer* target = cellLayer;
    long count = CountLayersInDrag(drag);
    // A selected target would be source and destination at once.
    if (!target || target->IsSelected() || count < 1)
        Failure(paramErr, 0);
    // Made before the target changes. It is handed over after the operation has succeeded; on a
    // failure, or without a supervisor to take it, the unique_ptr deletes it.
    auto task = std::make_unique<CImageEditTask>(kEditStrings, kDropEditName, target);
    std::vector<CLayer*> selected;
    for (long n = 1; n <= itsLayerManager->CountLayers(); ++n) {
        CLayer* layer = itsLayerManager->GetNthLayer(n);
        if (layer->IsSelected())
            selected.push_back(layer);
    }
    // With a single layer there is nothing to combine, so the modifier keys make no difference.
    // Option is tested before command, so holding both merges in mode 1; no key merges in mode 2.
    if (count == 1) {
        target->CopyFrom(selected.front());
    } else if (modifiers & optionKey) {
        if (short result = MLayerOperations::Get().Merge(target, selected, 1))
            Failure(result, 0);
    } else if (modifiers & cmdKey) {
        std::vector<CLayer*> sources;
        for (CLayer* layer : selected) {
            if (layer->GetLayerType() != kVideoLayer)
                sources.push_back(layer);
        }
        std::unique_ptr<CLayer> average(MLayerOperations::Get().Average(sources));
        FailIfNull(average.get());
        CGWorld* image = average->GetImage();
        FailIfNull(image);
        CTabHandle colours = image->GetColours();
        // The target takes the depth and colour table of the average before the copy. The colours
        // belong to the average's image, so the average must live until CopyFrom is done.
        target->SetLayerDepthFromQuorvexType(average->GetImageTypeCode(), colours, false, false);
        target->CopyFrom(average.get());
    } else {
        if (short result = MLayerOperations::Get().Merge(target, selected, 2))
            Failure(result, 0);
    }
    CImageView* view = target->GetPanorama();
    CBureaucrat* owner = view ? view->GetSupervisor() : nullptr;
    if (owner)
        owner->Notify(task.release());
    if (view)
        view->Refresh();
}

void CLayerManagerPane::DoBackgroundSubtraction(short modifiers)
{
    CLayer* background = cellLayer;
    if (!itsLayerManager || !background)
        return;
    std::vector<CLayer*> destinations;
    for (long n = 1; n <= itsLayerManager->CountLayers(); ++n) {
        CLayer* layer = itsLayerManager->GetNthLayer(n);
        if (layer->IsSelected())
            destinations.push_back(layer);
    }
    // The roles are reversed here: the layer dropped on is the operand, and the selected layers
    // are what it is subtracted from. Option asks for the result in place.
    Boolean inPlace = (modifiers & optionKey) != 0;
    if (short result = MLayerOperations::Get().Subtract(itsLayerManager, destinations, background, inPlace, false))
        Failure(result, 0);
    if (!inPlace)
        return;
    if (CImageView* view = itsLayerManager->GetPanorama())
        view->Refresh();
    if (CBenchMainDocument* document = CBenchMainDocument::Of(itsLayerManager))
        document->SetChanged(true);
    Refresh();
}
