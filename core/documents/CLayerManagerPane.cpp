// The layer list: its rows, its options, following the layer manager, keeping the table's selection and the
// layers' selected flags in step, clicks, the cell menu and renaming. Drawing is in CLayerManagerPaneDrawing.cpp,
// drag and drop in CLayerManagerPaneDrag.cpp.

#include "documents/CLayerManagerPane.h"

#include "controls/SliderMenu.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CChangeLayerTask.h"
#include "documents/CLayerManagerDirector.h"
#include "documents/CLayerManagerDragReceiver.h"
#include "documents/CLayerPanorama.h"
#include "documents/CThumbUpdateThread.h"
#include "documents/FlagScope.h"
#include "documents/MLayerOperations.h"
#include "foundation/CException.h"
#include "foundation/CPtrArray.h"
#include "foundation/CRegion.h"
#include "foundation/FailureReporting.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "toolbox/ui/Appearance.h"
#include "toolbox/ui/Menus.h"
#include "views/CApplication.h"
#include "views/CDesktop.h"
#include "views/CDrawingEnvironment.h"
#include "views/CWindow.h"
#include "views/ColourPopUp.h"

#include <algorithm>
#include <vector>

// Both rectangles are measured from the cell's top left corner, in the order top, left, bottom,
// right: the thumbnail is 34 pixels square, the swatch 10 high and 25 wide.
const Rect CLayerManagerPane::kThumbnailRect { 3, 18, 37, 52 };
const Rect CLayerManagerPane::kSwatchRect { 26, 109, 36, 134 };

namespace {

enum : long { kSelectAll = 23 };
// The cell menu's items.
enum : short {
    kRenameItem = 1,
    kTransparentItem = 2,
    kOpacityItem = 3,
    kFirstTypeItem = 5,
    kTypeSeparatorItem = 10,
    kLastTypeItem = 18,
    kLockItem = 20,
    kTimeBaseItem = 21
};
enum : short { kTaskNames = 9, kMarkerPaletteTable = 132, kMenuFont = 3, kMenuFontSize = 9 };
enum : CharParameter { kBulletMark = CharParameter(0xA5) };
// The layer type of each change-type item 5 to 18 (item 10, 0, is the separator).
constexpr short kItemTypes[] = { 1, 2, 16, 17, 14, 0, 4, 5, 6, 7, 8, 9, 10, 11 };

// Item 7 is entry 2 of the table, type 16. The separator and items outside 5 to 18 give 0, which
// DoTMMenuChoice takes as no change of type.
short TypeOfItem(short item)
{
    if (item < kFirstTypeItem || item > kLastTypeItem)
        return 0;
    return kItemTypes[item - kFirstTypeItem];
}

// The reverse search: type 14 is entry 4, so item 9. Type 0 is turned away first, as it would
// match the separator's entry; a type not in the table gives 0 and no item is marked.
short ItemOfType(short type)
{
    if (type == 0)
        return 0;
    for (short n = 0; n < short(std::size(kItemTypes)); ++n) {
        if (kItemTypes[n] == type)
            return short(kFirstTypeItem + n);
    }
    return 0;
}

// The top and left edges belong to the rectangle, the bottom and right edges do not, so two parts
// that share an edge never both claim a point.
bool InRect(Point point, short top, short left, long bottom, long right)
{
    return point.v >= top && point.v < bottom && point.h >= left && point.h < right;
}

} // namespace

CLayerManagerPane::CLayerManagerPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl,
    short vEncl, SizingOption hSizing, SizingOption vSizing)
    : CDragDropArrayPane(enclosure, supervisor, width, height, hEncl, vEncl, hSizing, vSizing)
    , itsLayerManager(nullptr)
    , cellLayer(nullptr)
    , itsThumbThread(nullptr)
    , viewState(kFullRows)
    , showOption(kShowType)
    , scrollOption(1)
    , rowHeight(kFullRowHeight)
    , menuButtonRect {}
    , dropTargetKind(kDropNone)
    , lastFeedbackCell { -1, -1 }
    , showOpticalPath(true)
    , updateThumbsInBackground(false)
    , selectionSyncGuard(false)
{
    UseLongCoordinates(true);
    SetRowLayout(kFullRows);
    SetCanBeGopher(false);
    // Started by the first stale row it is woken for.
    itsThumbThread = new CThumbUpdateThread(this, CThumbUpdateThread::kPassTicks, 0);
}

void CLayerManagerPane::WakeThumbnailThread()
{
    if (itsThumbThread)
        itsThumbThread->Wake();
}

void CLayerManagerPane::SetUpdateThumbsInBackground(Boolean update)
{
    updateThumbsInBackground = update;
    if (update)
        WakeThumbnailThread();
}

CLayerManagerPane::~CLayerManagerPane()
{
    // The thread was given this pane, so it is stopped before the rest of the pane is taken down.
    if (itsThumbThread) {
        itsThumbThread->Stop();
        delete itsThumbThread;
    }
    if (itsLayerManager)
        CancelDependency(itsLayerManager);
}

// The compact row's menu button is placed from the right edge: with a width of 200 it runs from
// 184 to 197. The full row's button has a fixed place.
void CLayerManagerPane::SetRowLayout(ViewState state)
{
    rowHeight = state == kCompactRows ? kCompactRowHeight : kFullRowHeight;
    menuButtonRect = state == kCompactRows ? LongRect { 2, width - 16, 12, width - 3 } : LongRect { 26, 137, 36, 150 };
    SetDefaults(0, rowHeight);
}

// ---- The list shown ----------------------------------------------------------------------------------------

void CLayerManagerPane::SetArray(CArray* layers, CLayerManager* manager)
{
    // The list already shown is left alone, so a caller that wants its rows rebuilt must pass null
    // first, as SetViewState does.
    if (layers && layers == itsArray)
        return;
    if (layers) {
        {
            // Building the rows can disturb the table's selection; under the guard none of that is
            // written to the layers' selected flags.
            FlagScope guard(selectionSyncGuard);
            CArrayPane::SetArray(layers, false);
            FitRowsToLayers();
        }
        if (itsLayerManager && itsLayerManager != manager)
            CancelDependency(itsLayerManager);
        itsLayerManager = manager;
        DependUpon(manager);
        // The layers' flags decide: whatever the table had selected is dropped and the selection
        // is built again from them.
        ResyncTableFromLayers();
        if (scrollOption == 1)
            AutoScrollToCurrentLayer();
        WakeThumbnailThread();
    } else {
        if (itsLayerManager)
            CancelDependency(itsLayerManager);
        SetNullArray();
        itsLayerManager = nullptr;
        cellLayer = nullptr;
    }
    UpdateLayerCounts();
}

void CLayerManagerPane::SetNullArray()
{
    // Scrolls home while the rows still exist; the array is let go only after that.
    if (itsArray && itsArray->GetNumItems() > 0) {
        LongPt home { 0, 0 };
        ScrollTo(&home, false);
    }
    ReleaseArray();
    itsArray = nullptr;
    ownsArray = false;
    FlagScope guard(selectionSyncGuard);
    // Named by its class to pass over the override here, which deselects the layers as well.
    // Closing the list must leave their flags as they are.
    CTable::DeselectAll(false);
    if (GetRowCount() > 0)
        DeleteRow(GetRowCount(), 0);
}

void CLayerManagerPane::ForgetDyingList()
{
    // The list and its manager are being destroyed with their document: neither may be asked anything more.
    itsArray = nullptr;
    ownsArray = false;
    // Unlike SetArray, this makes no CancelDependency call, which would involve the dying manager.
    itsLayerManager = nullptr;
    cellLayer = nullptr;
    {
        FlagScope guard(selectionSyncGuard);
        CTable::DeselectAll(false);
        if (GetRowCount() > 0)
            DeleteRow(GetRowCount(), 0);
    }
    // With both pointers null, the counts go out as 0 and 0.
    UpdateLayerCounts();
    if (auto* director = dynamic_cast<CLayerManagerDirector*>(itsSupervisor))
        director->ForgetDocument();
}

void CLayerManagerPane::SetViewState(ViewState state)
{
    if (state == viewState)
        return;
    viewState = state;
    SetRowLayout(state);
    // Detaching clears both members, so they are kept here. Going through null makes SetArray
    // build the rows anew at the new height. It also scrolls the list home, after which scroll
    // option 1 brings the current layer back into view.
    CArray* layers = itsArray;
    CLayerManager* manager = itsLayerManager;
    SetArray(nullptr, nullptr);
    if (layers)
        SetArray(layers, manager);
    Refresh();
}

void CLayerManagerPane::SetShowOption(ShowOption option)
{
    if (option == showOption)
        return;
    showOption = option;
    Refresh();
}

// Option 1 keeps the current layer in view. Choosing it scrolls there at once, without waiting for
// the next change of current layer.
void CLayerManagerPane::SetScrollOption(ScrollOption option)
{
    if (option == scrollOption)
        return;
    scrollOption = option;
    if (option == 1)
        AutoScrollToCurrentLayer();
}

// Cells count rows from 0 and the array counts items from 1, so row 0 is item 1. A row outside the
// array gives null, which callers must expect.
CLayer* CLayerManagerPane::GetLayerFromCell(Point cell)
{
    if (!itsArray || cell.v < 0 || cell.v >= itsArray->GetNumItems())
        return nullptr;
    CLayer* layer = nullptr;
    itsArray->GetArrayItem(&layer, cell.v + 1);
    return layer;
}

// cellLayer is the layer that the cell menu and its opacity slider work on; a cell without a layer
// clears it.
CLayer* CLayerManagerPane::SetLayerFromCell(Point cell)
{
    cellLayer = GetLayerFromCell(cell);
    return cellLayer;
}

// A layer without a row gives the first row's cell, which cannot be told from a real answer, so
// test IsListed first.
Point CLayerManagerPane::GetLayerCell(CLayer* layer)
{
    if (!IsListed(layer))
        return Point { 0, 0 };
    return Point { short(itsLayerManager->GetLayerPosition(layer) - 1), 0 };
}

// Being in the manager is not enough: the table stops at kMostRows, so a layer further down has a
// position but no row.
Boolean CLayerManagerPane::IsListed(CLayer* layer) const
{
    if (!layer || !itsLayerManager || !itsArray)
        return false;
    const long position = itsLayerManager->GetLayerPosition(layer);
    return position > 0 && position <= GetRowCount();
}

// Makes the layer the cellLayer as well, even when there is no cell to redraw.
void CLayerManagerPane::RefreshLayerCell(CLayer* layer)
{
    cellLayer = layer;
    if (ReallyVisible() && IsListed(layer))
        RefreshCell(GetLayerCell(layer));
}

void CLayerManagerPane::AutoScrollToCell(Point cell)
{
    LongRect aperture;
    GetAperture(&aperture);
    // An empty aperture shows nothing, so there is no place to scroll to.
    if (aperture.right <= aperture.left || aperture.bottom <= aperture.top)
        return;
    LongRect cellRect;
    GetCellRect(cell, &cellRect);
    LongPt position;
    GetPosition(&position);
    LongPt wanted = position;
    // Scrolls no further than needed. With a height of 200 at position 0, a cell from 190 to 230
    // moves the list to 30, its bottom edge on the list's; a cell above the position moves its top
    // edge there. A bottom that already touches the edge gives the same position and no scroll.
    if (cellRect.bottom >= position.v + height)
        wanted.v = cellRect.bottom - height;
    else if (position.v > cellRect.top)
        wanted.v = cellRect.top;
    if (cellRect.right >= position.h + width)
        wanted.h = cellRect.right - width;
    else if (position.h > cellRect.left)
        wanted.h = cellRect.left;
    // Drawn with the next update: layers made current one after another scroll the list once.
    if (wanted.v != position.v || wanted.h != position.h) {
        ScrollTo(&wanted, false);
        Refresh();
    }
}

void CLayerManagerPane::AutoScrollToCurrentLayer()
{
    if (!itsArray || !itsLayerManager)
        return;
    CLayer* top = itsLayerManager->GetTopLayer();
    if (!IsListed(top))
        return;
    Prepare(false);
    AutoScrollToCell(GetLayerCell(top));
}

void CLayerManagerPane::ChangeSelectionIcon(CLayer* layer)
{
    if (scrollOption == 1 && IsListed(layer))
        AutoScrollToCell(GetLayerCell(layer));
    // The call names only the new current layer, not the row that was current before, so the whole
    // list is redrawn.
    Refresh();
}

void CLayerManagerPane::UpdateLayerCounts()
{
    // The total comes from the array and the selected count from the manager, not from the table,
    // so layers beyond the last row are counted too.
    SInt32 total = itsArray && itsLayerManager ? SInt32(itsArray->GetNumItems()) : 0;
    SInt32 selected = itsArray && itsLayerManager ? SInt32(itsLayerManager->CountSelections()) : 0;
    BroadcastChange(kTotalCount, &total);
    BroadcastChange(kSelectedCount, &selected);
}

// ---- Following the layer manager ---------------------------------------------------------------------------

void CLayerManagerPane::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    // The cases that return are dealt with here alone. What falls out of the switch goes on to the
    // base class, except an insertion into a full table, and after it the selection is mended if
    // the list itself changed.
    switch (reason) {
    case kLayerNameChanged:
    case kLayerMarkerColourChanged:
    case kLayerTypeChanged:
    case kLayerTimeChanged:
        RefreshLayerCell(static_cast<CLayer*>(info));
        WakeThumbnailThread();
        return;
    case kLayerSelectedAsCurrent:
        ChangeSelectionIcon(static_cast<CLayer*>(info));
        return;
    case kLayerImageChanged:
        WakeThumbnailThread();
        return;
    case kLayersRemovedAll:
        // The layer it points to may be among those removed.
        cellLayer = nullptr;
        return;
    case kLayerHilited:
    case kLayerUnhilited:
        // While the guard is set the pane is changing flags or table itself, and following the
        // layer's message would interfere with that.
        if (!selectionSyncGuard) {
            FollowLayerSelection(static_cast<CLayer*>(info));
            UpdateLayerCounts();
        }
        return;
    case CBenchMainDocument::kLayersReverted:
        if (scrollOption == 1)
            AutoScrollToCurrentLayer();
        Refresh();
        return;
    case kTimeBaseLayerChanged:
        Refresh();
        return;
    case kArrayDestroyed:
        // Only the end of the list on show counts here; any other array's message goes on to the
        // base class.
        if (provider == itsArray && itsArray) {
            ForgetDyingList();
            return;
        }
        break;
    case kLayerHiliteChanged:
    case kLayersSorted:
        ResyncTableFromLayers();
        UpdateLayerCounts();
        return;
    default:
        break;
    }
    bool arrayChange = provider == itsArray && itsArray
        && (reason == kArrayItemInserted || reason == kArrayItemDeleted || reason == kArrayItemMoved);
    // Read before the base class handles the change, since FollowRowChange has to compare the row
    // count from before with the one after.
    const short rowsBefore = GetRowCount();
    // Array indices start at 1, so 0 stands for no index; FollowRowChange then rebuilds the whole
    // selection.
    const long index = arrayChange && info ? *static_cast<const long*>(info) : 0;
    if (arrayChange && reason == kArrayItemInserted && rowsBefore >= kMostRows) {
        // No row is added to a full list: the rows from the new layer's down show the layers one further on.
        Rect moved { short(std::min<long>(index - 1, kMostRows)), 0, rowsBefore, 1 };
        // A layer inserted as item 5 gives a rectangle from row 4 down. The cap keeps a large
        // index from wrapping in a short.
        RefreshCellRect(&moved);
    } else {
        // Rows added, taken away or moved leave the table's selection where it was: the layers' own flags stand,
        // and the table follows them afterwards.
        FlagScope guard(selectionSyncGuard);
        CDragDropArrayPane::ProviderChanged(provider, reason, info);
    }
    if (arrayChange) {
        FollowRowChange(reason, index, rowsBefore);
        UpdateLayerCounts();
    }
    if (arrayChange || reason == kLayerDepthChanged)
        WakeThumbnailThread();
}

// ---- Keeping the selection in step -------------------------------------------------------------------------

void CLayerManagerPane::SyncLayersFromTable()
{
    // With the guard set the table may be half changed, and copying it now would overwrite the
    // layers' flags with that state.
    if (selectionSyncGuard || !itsArray)
        return;
    // Layers beyond the last row have no cell to compare with, so their flags stay.
    long count = std::min<long>(itsArray->GetNumItems(), GetRowCount());
    Boolean changed = false;
    {
        // The layers' own messages about the new flags are ignored under the guard, so the counts
        // go out once after the loop rather than once for each layer.
        FlagScope guard(selectionSyncGuard);
        for (long row = 0; row < count; ++row) {
            CLayer* layer = GetLayerFromCell(Point { short(row), 0 });
            if (!layer)
                continue;
            Boolean selected = IsSelected(Point { short(row), 0 });
            if (selected == layer->IsSelected())
                continue;
            changed = true;
            if (selected)
                layer->Select();
            else
                layer->Deselect();
            if (ReallyVisible())
                RefreshCell(Point { short(row), 0 });
        }
    }
    if (changed)
        UpdateLayerCounts();
}

// Only adds rows to the table's selection. Rows of layers no longer selected must be cleared
// first, as ResyncTableFromLayers does.
void CLayerManagerPane::SetArraySelection()
{
    SelectRowsOfSelectedLayers(0, kMostRows);
    Refresh();
}

void CLayerManagerPane::ResyncTableFromLayers()
{
    {
        FlagScope guard(selectionSyncGuard);
        CTable::DeselectAll(false);
    }
    SetArraySelection();
}

void CLayerManagerPane::FollowRowChange(long reason, long index, short rowsBefore)
{
    const long row = index - 1;
    // A move, or a change without an index, cannot be followed by shifting rows one way, so the
    // selection is built again from the layers.
    if (reason == kArrayItemMoved || row < 0) {
        FitRowsToLayers();
        ResyncTableFromLayers();
        return;
    }
    // An insertion may land one past the old last row, a deletion must hit a row that existed.
    // Inserting item 3 into five rows gives row 2: selected rows from 2 down move one further,
    // then row 2 takes its own layer's flag. A change beyond the table leaves the selection alone.
    if (reason == kArrayItemInserted ? row <= rowsBefore && row < GetRowCount() : row < rowsBefore) {
        if (reason == kArrayItemInserted) {
            ShiftSelectedRows(short(row), 1);
            SelectRowsOfSelectedLayers(row, row + 1);
        } else {
            // The deleted row's selection went with it.
            ShiftSelectedRows(short(row + 1), -1);
        }
    }
    // When a list longer than kMostRows loses a layer, another layer moves up into the table's
    // range and gets its row here.
    FitRowsToLayers();
}

void CLayerManagerPane::FollowLayerSelection(CLayer* layer)
{
    if (!IsListed(layer))
        return;
    const Point cell = GetLayerCell(layer);
    if (IsSelected(cell) == layer->IsSelected())
        return;
    // Keeps the table's change from being written back to the layers while it follows one of them.
    FlagScope guard(selectionSyncGuard);
    if (layer->IsSelected())
        SelectCell(cell, true, false);
    else
        DeselectCell(cell, false);
}

// Moves the selection of this row and those below it by the given number of rows. With rows 4 and
// 6 selected, a shift from row 5 by 1 leaves 4 and turns 6 into 7. It works on the region itself,
// so no layer's flag is touched.
void CLayerManagerPane::ShiftSelectedRows(short row, short rows)
{
    Rect table;
    GetTableBounds(&table);
    if (row >= table.bottom && rows > 0)
        return;
    // In the selection region the vertical coordinate is the row and the horizontal one the
    // column; this rectangle takes in everything from the given row down.
    CRegion moving(Rect { row, 0, short(kMostRows), short(kMostRows) });
    moving.SectWith(CRegion(selectionRgn));
    if (moving.Empty())
        return;
    // The moving part is cut out before it is joined again at its new place, otherwise the old
    // rows would stay selected too.
    DiffRgn(selectionRgn, moving, selectionRgn);
    moving.Offset(0, rows);
    UnionRgn(selectionRgn, moving, selectionRgn);
    // A shift can push a selected row past the table's edge; clipping to the table's bounds drops
    // it.
    CRegion inside(table);
    SectRgn(selectionRgn, inside, selectionRgn);
}

// Brings the row count to the number of layers, at most kMostRows. For 10 layers and 7 rows it
// adds 3 after row 6, and rows 7 to 9 take their layers' flags; for 5 layers and 8 rows it deletes
// 3 from row 5 on.
void CLayerManagerPane::FitRowsToLayers()
{
    const long wanted = itsArray ? std::min(itsArray->GetNumItems(), kMostRows) : 0;
    const short rows = GetRowCount();
    if (rows > wanted) {
        FlagScope guard(selectionSyncGuard);
        DeleteRow(short(rows - wanted), short(wanted));
    } else if (rows < wanted) {
        AddRow(short(wanted - rows), short(rows - 1));
        SelectRowsOfSelectedLayers(rows, wanted);
    }
}

// Takes the rows from first up to, but not including, last. It adds to the region directly instead
// of calling SelectRect, so nothing is written back to the layers it has just read.
void CLayerManagerPane::SelectRowsOfSelectedLayers(long first, long last)
{
    if (!itsArray)
        return;
    // The limit may be given too high, as SetArraySelection does; it is cut to the rows that have
    // both a layer and a cell.
    last = std::min({ last, itsArray->GetNumItems(), long(GetRowCount()) });
    // Each run of selected rows is a rectangle; the runs are joined two by two, so that a selection of many runs
    // costs no more than sorting them.
    std::vector<CRegion> runs;
    // Collects the runs: selected rows 2, 3, 4 and 7 give the rectangles 2 to 5 and 7 to 8, the
    // end row not included.
    long row = first;
    while (row < last) {
        CLayer* layer = GetLayerFromCell(Point { short(row), 0 });
        if (!layer || !layer->IsSelected()) {
            ++row;
            continue;
        }
        long end = row + 1;
        for (; end < last; ++end) {
            CLayer* next = GetLayerFromCell(Point { short(end), 0 });
            if (!next || !next->IsSelected())
                break;
        }
        runs.emplace_back(Rect { short(row), 0, short(end), 1 });
        row = end;
    }
    if (runs.empty())
        return;
    // Each pass doubles the distance between the runs joined. With five runs, the first joins 0
    // with 1 and 2 with 3, the second 0 with 2, the third 0 with 4, so the first region ends up
    // holding them all.
    for (size_t width = 1; width < runs.size(); width *= 2)
        for (size_t n = 0; n + width < runs.size(); n += 2 * width)
            runs[n].UnionWith(runs[n + width]);
    UnionRgn(selectionRgn, runs.front(), selectionRgn);
    Rect changed;
    runs.front().GetBounds(&changed);
    RefreshCellRect(&changed);
    // Changing the region by hand tells nobody, so the message is sent here; it is not sent when
    // no selected layer was found.
    BroadcastChange(kTableSelectionChanged, nullptr);
}

// The table changes first and the layers' flags are then compared with it. When the pane is
// following the layers, the guard turns the second step off.
void CLayerManagerPane::SelectRect(const Rect* cells, Boolean extend, Boolean redraw)
{
    CDragDropArrayPane::SelectRect(cells, extend, redraw);
    SyncLayersFromTable();
}

void CLayerManagerPane::DeselectRect(const Rect* cells, Boolean redraw)
{
    // The base class is told not to redraw; the refresh waits until the layers' flags agree with
    // the table.
    CDragDropArrayPane::DeselectRect(cells, false);
    SyncLayersFromTable();
    if (redraw && ReallyVisible())
        Refresh();
}

void CLayerManagerPane::DeselectAll(Boolean redraw)
{
    CDragDropArrayPane::DeselectAll(redraw);
    if (selectionSyncGuard || !itsArray)
        return;
    // Walks the manager's list and not the rows, so selected layers beyond the last row are
    // deselected as well.
    CPtrArray<CLayer>* layers = itsLayerManager ? itsLayerManager->GetLayerList() : nullptr;
    for (long n = 1; layers && n <= layers->GetNumItems(); ++n) {
        CLayer* layer = layers->NthItem(n);
        if (layer && layer->IsSelected())
            layer->Deselect();
    }
    UpdateLayerCounts();
}

// Sets the layer's flag and the table's cell together. A null layer fails with paramErr, while a
// layer the manager does not hold is ignored.
void CLayerManagerPane::SelectAndHiliteLayer(CLayer* layer, Boolean select)
{
    if (!layer)
        Failure(paramErr, 0);
    if (!itsArray || !itsLayerManager || itsLayerManager->GetLayerPosition(layer) == 0)
        return;
    // Both sides are set here, so neither may answer the other's change. The guard also holds back
    // the counts that ProviderChanged would send.
    FlagScope guard(selectionSyncGuard);
    // A layer beyond the last row has only its flag to set.
    if (!IsListed(layer)) {
        if (select)
            layer->Select();
        else
            layer->Deselect();
        return;
    }
    Point cell = GetLayerCell(layer);
    if (select) {
        SelectCell(cell, true, false);
        layer->Select();
    } else {
        DeselectCell(cell, false);
        layer->Deselect();
    }
    if (ReallyVisible())
        RefreshCell(cell);
}

// Draws nothing: a change of selection shows when the cells themselves are redrawn, which
// HiliteCellRegion asks for.
void CLayerManagerPane::Hilite(const Rect*, Boolean)
{
}

void CLayerManagerPane::HiliteCellRegion(RgnHandle cells, Boolean)
{
    if (EmptyRgn(cells) || !ReallyVisible())
        return;
    // The box around the region is redrawn, so unselected rows lying between selected ones are
    // drawn again too.
    Rect box;
    GetRegionBounds(cells, &box);
    RefreshCellRect(&box);
}

void CLayerManagerPane::Deactivate()
{
    CDragDropArrayPane::Deactivate();
}

long CLayerManagerPane::CountSelections()
{
    return itsLayerManager ? itsLayerManager->CountSelections() : 0;
}

// ---- Commands, keys and clicks -----------------------------------------------------------------------------

void CLayerManagerPane::DoCommand(long command)
{
    CView::ForceNextPrepare();
    CDragDropArrayPane::DoCommand(command);
}

// The list does not keep the keyboard. Asked to take it, it activates the top window or, without
// one, makes the application the gopher, and still answers true.
Boolean CLayerManagerPane::BecomeGopher(Boolean become)
{
    if (!become)
        return CDragDropArrayPane::BecomeGopher(false);
    CWindow* top = gDesktop ? gDesktop->GetTopWindow() : nullptr;
    if (top)
        top->Activate();
    else if (gApplication)
        gApplication->BecomeGopher(true);
    return true;
}

void CLayerManagerPane::SetupThemeState()
{
    CDragDropArrayPane::SetupThemeState();
    // The arguments 32 and true are the pixel depth and the colour flag; a result other than 0 is
    // raised as a failure.
    if (OSStatus result = ::SetThemeBackground(kThemeBrushListViewBackground, 32, true))
        Failure(result, 0);
}

// Works from the cell's top left corner and returns the first part that fits, so the order of the
// tests decides where areas overlap. In a compact row the name ends at width - 16, where the menu
// button begins.
short CLayerManagerPane::FindMousePart(Point point, Point cell)
{
    LongRect cellRect;
    GetCellRect(cell, &cellRect);
    Point p { short(point.v - cellRect.top), short(point.h - cellRect.left) };
    bool full = viewState == kFullRows;
    if (InRect(p, 1, 0, rowHeight - 1, 17))
        return kPartViewMarker;
    if (full && InRect(p, kThumbnailRect.top, kThumbnailRect.left, kThumbnailRect.bottom, kThumbnailRect.right))
        return kPartThumbnail;
    if ((full || showOption == kShowName) && InRect(p, 2, 53, 14, full ? width : width - 16))
        return kPartName;
    CLayer* layer = GetLayerFromCell(cell);
    // A video layer has no menu button: a press there falls through to the tests below.
    if (layer && layer->GetLayerType() != kVideoLayer
        && InRect(
            p, short(menuButtonRect.top), short(menuButtonRect.left), menuButtonRect.bottom, menuButtonRect.right))
        return kPartMenuButton;
    // The swatch and the two lower lines exist only in full rows.
    if (!full)
        return kPartNone;
    if (layer && layer->GetLayerType() == kMarkerLayer
        && InRect(p, kSwatchRect.top, kSwatchRect.left, kSwatchRect.bottom, kSwatchRect.right))
        return kPartSwatch;
    if (InRect(p, short(rowHeight - 12), 53, rowHeight - 1, width))
        return kPartLowerLine;
    if (InRect(p, short(rowHeight - 26), 53, rowHeight - 15, width))
        return kPartInfoLine;
    return kPartNone;
}

Boolean CLayerManagerPane::HitSamePart(Point pointA, Point pointB)
{
    // The click counter hands over the earlier press in global coordinates, the new one in the window's.
    if (CWindow* window = GetWindow()) {
        Rect content;
        window->GetBounds(&content);
        pointA.h = short(pointA.h - content.left);
        pointA.v = short(pointA.v - content.top);
    }
    // Two presses make a double click only when they hit the same cell and the same part of it:
    // one on the thumbnail and one on the name of the same row do not.
    LongPt a, b;
    WindToFrame(pointA, &a);
    WindToFrame(pointB, &b);
    Point cellA, cellB;
    FindHitCell(&a, &cellA);
    FindHitCell(&b, &cellB);
    if (cellA.v != cellB.v || cellA.h != cellB.h)
        return false;
    Point frameA { short(a.v), short(a.h) }, frameB { short(b.v), short(b.h) };
    return FindMousePart(frameA, cellA) == FindMousePart(frameB, cellB);
}

void CLayerManagerPane::DoClick(Point hitPt, short modifiers, long when)
{
    LongPt framePt;
    QDToFrame(hitPt, &framePt);
    if (itsLayerManager && PtInLongRect(&framePt, &bounds)) {
        Point cell;
        FindHitCell(&framePt, &cell);
        LongRect cellRect;
        GetCellRect(cell, &cellRect);
        CLayer* layer = GetLayerFromCell(cell);
        short part = FindMousePart(Point { short(framePt.v), short(framePt.h) }, cell);
        if (layer) {
            // The marker, menu button and swatch use up the press and return, so the base class
            // does not see it. A single press on the name goes on to the base class, and so does a
            // double click elsewhere in the row after it has made the layer current.
            switch (part) {
            case kPartViewMarker:
                itsLayerManager->SelectLayerAndRefresh(layer);
                return;
            case kPartName:
                if (gClicks == 2) {
                    cellLayer = layer;
                    DoSetName(layer, cellRect);
                    // The double click is used up by the renaming; going back to 1 keeps it from
                    // being taken for a double click again.
                    gClicks = 1;
                    return;
                }
                break;
            case kPartMenuButton:
                DoCellMenuClick(cell, hitPt);
                return;
            case kPartSwatch:
                DoColourMenuClick(cell, hitPt);
                return;
            default:
                if (gClicks == 2)
                    itsLayerManager->SelectLayerAndRefresh(layer);
                break;
            }
        }
    }
    CDragDropArrayPane::DoClick(hitPt, modifiers, when);
}

// ---- Renaming and the cell menu ----------------------------------------------------------------------------

void CLayerManagerPane::DoSetName(CLayer* layer, LongRect&)
{
    QX_ASSERT(itsLayerManager);
    QX_ASSERT(layer);
    // A locked layer keeps its name, and the request ends without a message.
    if (layer->IsLocked())
        return;
    auto* director = dynamic_cast<CLayerManagerDirector*>(itsSupervisor);
    // The destructor ends the busy state even when RenameLayer throws. The director may be null,
    // when the supervisor is of another class.
    struct Busy {
        CLayerManagerDirector* director;
        Busy(CLayerManagerDirector* d)
            : director(d)
        {
            if (director)
                director->SetBusy(true);
        }
        ~Busy()
        {
            if (director)
                director->SetBusy(false);
        }
    } busy(director);
    MLayerOperations::Get().RenameLayer(itsLayerManager, layer);
}

void CLayerManagerPane::DoCellMenuClick(Point cell, Point)
{
    LongRect cellRect;
    GetCellRect(cell, &cellRect);
    // Leaves the layer in cellLayer, where DoTMMenuChoice and OpacityCallback pick it up; a cell
    // without a layer opens no menu.
    if (SetLayerFromCell(cell))
        DoTMMenuChoice(cell, cellRect);
}

void CLayerManagerPane::MarkCellMenu(MenuHandle menu, CLayer* layer)
{
    for (short item = 1; item <= CountMenuItems(menu); ++item)
        SetItemMark(menu, item, noMark);
    if (layer->IsTransparent())
        SetItemMark(menu, kTransparentItem, kBulletMark);
    // A locked layer can be neither renamed nor given another type, and its type is not marked.
    // Its transparency, opacity and time base items are left as they are.
    if (layer->IsLocked()) {
        for (short item = kFirstTypeItem; item <= kLastTypeItem; ++item)
            DisableMenuItem(menu, item);
        DisableMenuItem(menu, kRenameItem);
        SetItemMark(menu, kLockItem, kBulletMark);
    } else {
        if (short item = ItemOfType(layer->GetLayerType()))
            SetItemMark(menu, item, kBulletMark);
        if (layer->GetLayerType() == kMarkerLayer)
            DisableMenuItem(menu, kOpacityItem);
        // Items 6 to 10 are disabled and 7 and 8 enabled again, which leaves types 2 and 14 out of
        // reach while 16 and 17 stay open.
        if (layer->IsDeepGreyscaleLayer()) {
            for (short item = kFirstTypeItem + 1; item <= kTypeSeparatorItem; ++item)
                DisableMenuItem(menu, item);
            EnableMenuItem(menu, kFirstTypeItem + 2);
            EnableMenuItem(menu, kFirstTypeItem + 3);
        }
    }
    if (layer->IsTimeBaseLayer())
        SetItemMark(menu, kTimeBaseItem, kBulletMark);
}

void CLayerManagerPane::DoTMMenuChoice(Point, LongRect& cellRect)
{
    // Works on cellLayer and not on the cell it is passed, so SetLayerFromCell has to come first.
    CLayer* layer = cellLayer;
    if (!layer)
        return;
    Prepare(true);
    LongRect button { cellRect.top + menuButtonRect.top, cellRect.left + menuButtonRect.left,
        cellRect.top + menuButtonRect.bottom, cellRect.left + menuButtonRect.right };
    Rect qdButton;
    FrameToQDR(&button, &qdButton);
    Point where { qdButton.bottom, short(qdButton.left + 1) };
    LocalToGlobal(&where);

    MenuHandle menu = GetMenu(kCellMenuID);
    FailIfNull(menu);
    SliderMenuHandle slider = nullptr;
    // Takes both menus out of the menu list and disposes of them however the method is left. The
    // slider is held by reference because it is made later; if making it fails, only the cell menu
    // is cleaned up.
    struct MenuScope {
        MenuHandle menu;
        SliderMenuHandle& slider;
        ~MenuScope()
        {
            DeleteMenu(kCellMenuID);
            DisposeMenu(menu);
            if (slider) {
                DeleteMenu(kOpacityMenuID);
                DisposeSliderMenu(slider);
            }
        }
    } scope { menu, slider };
    // The position -1 puts a menu in the part of the menu list for pop-up and submenus, where
    // PopUpMenuSelect needs it to be.
    InsertMenu(menu, -1);
    // The pane's address goes along as the reference that OpacityProc turns back into a pointer.
    slider = NewSliderMenu(kOpacityMenuID, long(this), kSliderMenuShowValue);
    FailIfNull(slider);
    InsertMenu(GetSliderMenuHandle(slider), -1);
    SetSliderValue(slider, layer->GetLayerOpacity());
    SetSliderActionProc(slider, OpacityProc);
    // A Pascal string: the first byte is the length, 1.
    SetSliderUnitsSuffix(slider, reinterpret_cast<ConstStr255Param>("\x01%"));

    MarkCellMenu(menu, layer);

    Rect inverted = qdButton;
    InsetRect(&inverted, 1, 1);
    // Inverting the same rectangle a second time after the menu closes brings the button's pixels
    // back.
    InvertRect(&inverted);
    SetMenuFont(menu, kMenuFont, kMenuFontSize);
    long choice = PopUpMenuSelect(menu, where.v, where.h, 0);
    // Tracking the menu can run OpacityCallback, which draws, so the pane is prepared again before
    // the button is restored.
    Prepare(true);
    InvertRect(&inverted);
    // The high word is the menu and the low word the item: 0x00800003 is item 3 of menu 128. With
    // nothing chosen the menu is 0, and the method ends below.
    short menuID = short(choice >> 16);
    short item = short(choice & 0xFFFF);
    // OpacityCallback has already set the opacity while the slider moved, so only the redrawing
    // and the message are left.
    if (menuID == kOpacityMenuID) {
        RefreshViewMarkers();
        RefreshLayerCell(layer);
        BroadcastChange(kLayerLookChanged, nullptr);
        return;
    }
    if (menuID != kCellMenuID)
        return;
    switch (item) {
    case kRenameItem:
        DoSetName(layer, cellRect);
        break;
    case kTransparentItem:
        ToggleTransparency(layer);
        break;
    case kLockItem:
        // Locking does not go through DoChangeTask, so it cannot be undone there and the document
        // has to be marked as changed here.
        if (layer->IsLocked())
            layer->Unlock();
        else
            layer->Lock();
        RefreshLayerCell(layer);
        if (CBenchMainDocument* document = itsLayerManager ? CBenchMainDocument::Of(itsLayerManager) : nullptr)
            document->SetChanged(true);
        break;
    case kTimeBaseItem:
        if (itsLayerManager)
            itsLayerManager->SetTimeBaseLayer(layer);
        break;
    default:
        if (short type = TypeOfItem(item)) {
            ChangeLayerType(layer, type);
            BroadcastChange(kLayerLookChanged, nullptr);
        }
        break;
    }
}

// Hands an undoable change of the layer to its document and does it.
static void DoChangeTask(CLayerManager* manager, CLayer* layer, short kind, const void* value)
{
    auto task = std::make_unique<CChangeLayerTask>(layer, kTaskNames, kind, value);
    // The change is made before the document gets the task. If Do throws, the task is deleted and
    // the document hears nothing; without a document the change stands but the task is deleted, so
    // there is nothing to undo it with.
    task->Do();
    if (CBenchMainDocument* document = manager ? CBenchMainDocument::Of(manager) : nullptr)
        document->Notify(task.release());
}

void CLayerManagerPane::ToggleTransparency(CLayer* layer)
{
    // The task is given the new state, not an order to toggle.
    Boolean transparent = !layer->IsTransparent();
    DoChangeTask(itsLayerManager, layer, kChangeTransparency, &transparent);
    BroadcastChange(kLayerLookChanged, nullptr);
    Refresh();
}

void CLayerManagerPane::ChangeLayerType(CLayer* layer, short type)
{
    SInt16 value = type;
    DoChangeTask(itsLayerManager, layer, kChangeLayerType, &value);
}

void CLayerManagerPane::DoColourMenuClick(Point cell, Point)
{
    CLayer* layer = SetLayerFromCell(cell);
    if (!layer || viewState != kFullRows || layer->GetLayerType() != kMarkerLayer)
        return;
    LongRect cellRect;
    GetCellRect(cell, &cellRect);
    LongRect swatch { cellRect.top + kSwatchRect.top, cellRect.left + kSwatchRect.left,
        cellRect.top + kSwatchRect.bottom, cellRect.left + kSwatchRect.right };
    Prepare(true);
    Rect qdSwatch;
    FrameToQDR(&swatch, &qdSwatch);
    Rect pressed = qdSwatch;
    InsetRect(&pressed, 1, 1);
    // Drawn in exclusive-or mode, the frame disappears when it is drawn again at the same place
    // after the palette closes.
    PenMode(patXor);
    FrameRect(&pressed);
    Point where { short(qdSwatch.bottom + 1), short(qdSwatch.left + 1) };
    LocalToGlobal(&where);
    // Starts as the layer's present colour, and PopUpColourPalette may replace it.
    RGBColor chosen = layer->GetMarkerColour();
    long result = PopUpColourPalette(where, kMarkerPaletteTable, &chosen, 0);
    Prepare(true);
    // The pen mode is set again because the pop-up may have changed it, and the frame would then
    // not be erased.
    PenMode(patXor);
    FrameRect(&pressed);
    PenNormal();
    // A low word of 0 means that nothing was chosen, so no task is made.
    if ((result & 0xFFFF) == 0)
        return;
    DoChangeTask(itsLayerManager, layer, kChangeMarkerColour, &chosen);
    RefreshLayerCell(layer);
}

// Runs while the menu is still open, so the text and the image are drawn at once instead of with
// the next update.
void CLayerManagerPane::OpacityCallback(short value)
{
    CLayer* layer = cellLayer;
    if (!layer)
        return;
    // The callers are the slider and the menu tracking, which no exception may pass through.
    try {
        CDrawingEnvironment environment;
        layer->SetLayerOpacity(value);
        BroadcastChange(kLayerLookChanged, nullptr);
        if (viewState == kFullRows && IsListed(layer)) {
            Prepare(true);
            Rect cellRect = CellRect(GetLayerCell(layer));
            cellRect.right = short(cellRect.right - 16);
            DrawOpacityText(layer, &cellRect, true);
        }
        if (CImageView* panorama = layer->GetPanorama())
            panorama->RedrawVisiblePortion();
    } catch (...) {
        // The slider goes on; the layer keeps what it could take.
    }
}

void OpacityProc(long value, long reference)
{
    // The reference is the pane's address given to NewSliderMenu; 0 is ignored.
    if (reference)
        reinterpret_cast<CLayerManagerPane*>(reference)->OpacityCallback(short(value));
}
