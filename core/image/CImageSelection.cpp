/*
 * Holds a selection as a region in image coordinates and turns drags, arrow keys and menu commands
 * into changes of it. A change usually travels in a CSelectionTask through SelectionTask and
 * ApplyRegion to SetSelection, after which the task keeps the former region for one level of undo.
 * Pixels can also be lifted from the current layer into floatingPixels; they move with the region
 * until KillFloat writes them back, which has to happen before the region is replaced. For display
 * the region is mapped to view coordinates, and idle calls animate its outline.
 */
#include "image/CImageSelection.h"

#include "foundation/CCriticalSection.h"
#include "foundation/CRect.h"
#include "foundation/CRegion.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/Preferences.h"
#include "image/AntsSettings.h"
#include "image/CCalibration.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CImageEditTask.h"
#include "image/CImageView.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "image/MeasureRecords.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Windows.h"
#include "views/CBartender.h"
#include "views/CDrawingEnvironment.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

namespace {

enum : short { kAntsPatternID = 128, kSelectionTextsID = 136, kImageEditNamesID = 150 };
enum : short {
    kUndoSelectionText = 10,
    kRedoSelectionText = 11,
    kCopyShapeText = 19,
    kCopyText = 20,
    kPasteShapeText = 21,
    kPasteText = 22,
    kCutTaskName = 8,
    kClearTaskName = 6
};
// These codes stand for keys, not characters. The four arrows are consecutive, and DoAutoKey
// relies on that for its range test.
enum : UInt8 {
    kKeyForwardDelete = 0x75,
    kKeyDelete = 0x33,
    kKeyF2 = 0x78,
    kKeyF3 = 0x63,
    kKeyF4 = 0x76,
    kKeyLeft = 0x7B,
    kKeyRight = 0x7C,
    kKeyDown = 0x7D,
    kKeyUp = 0x7E
};
enum : long { cmdCut = 18, cmdCopy = 19, cmdPaste = 20, cmdClear = 21 };
constexpr OSType kWandPref = 'Wand';
constexpr short kWandPrefID = 128;
// Dragging the selected pixels this far beyond the visible image drags them out of the window.
constexpr short kDragOutMargin = 32;

// The default ants: diagonal stripes, used when pattern 128 is missing.
constexpr Pattern kDefaultAntsPattern = { { 0xF0, 0xE1, 0xC3, 0x87, 0x0F, 0x1E, 0x3C, 0x78 } };

RgnHandle NewRegionOrFail()
{
    RgnHandle region = NewRgn();
    FailIfNull(region);
    return region;
}

// Call this straight after the region operation it checks, because QDError reports on the latest
// QuickDraw work. A region that is too big or a lack of memory raises a failure; other codes are
// passed over.
void FailOnRegionError()
{
    OSErr error = QDError();
    if (error == rgnTooBigErr || error == memFullErr)
        Failure(error, 0);
}

Boolean OptionHeld()
{
    return (GetCurrentKeyModifiers() & optionKey) != 0;
}

Boolean LayerLocked(const CLayer* layer)
{
    return layer && layer->IsLocked();
}

} // namespace

CImageSelection::CImageSelection(CImageView* view)
    : CImageSelection(view, view)
{
}

CImageSelection::CImageSelection(CBureaucrat* supervisor, CImageView* view)
    : CBureaucrat(supervisor)
    , itsRegion(NewRgn())
    , wandTolerance(kDefaultWandTolerance)
    , antsShown(true)
    , antsTick(SInt32(TickCount()))
    , itsTask(nullptr)
    , itsView(view)
    , floatingPixels(nullptr)
    , antsPattern(kDefaultAntsPattern)
    , floatTransferMode(0)
    , floatOpacity(100)
    , antsForeground { 0, 0, 0 }
    , antsBackground { 0xFFFF, 0xFFFF, 0xFFFF }
    , refinementRadius(kDefaultRefinementRadius)
    , floatEditTask(nullptr)
{
    // MemError may still say noErr when no region came back, so memFullErr stands in and Failure
    // is not called with zero.
    if (!itsRegion) {
        OSErr error = MemError();
        Failure(error != noErr ? long(error) : long(memFullErr), 0);
    }
    // A pattern resource replaces the built-in stripes if it exists, and the preferences read next
    // may replace it again.
    SetPatternID(kAntsPatternID);
    ReadAntsPrefs();
    ReadWandPrefs();
}

CImageSelection::~CImageSelection()
{
    // Floating pixels are dropped here, not written to the layer; KillFloat has to run earlier if
    // they are to be kept.
    DeleteFloat();
    DisposeRgn(itsRegion);
    delete itsTask;
    // A pending float edit task that went away with its layer has already been forgotten (ProviderChanged).
    DeleteFloatEditTask();
}

void CImageSelection::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    // The task is already being destroyed, so just the pointer is forgotten; keeping it would make
    // DeleteFloatEditTask delete the task a second time.
    if (reason == kTaskDestroyed && floatEditTask && provider == static_cast<CCollaborator*>(floatEditTask)) {
        floatEditTask = nullptr;
        return;
    }
    CBureaucrat::ProviderChanged(provider, reason, info);
}

// Region access.

RgnHandle CImageSelection::GetSelectionRgn() const
{
    // The caller owns the copy and must be ready for null when memory is short.
    RgnHandle copy = NewRgn();
    if (copy)
        CopyRgn(itsRegion, copy);
    return copy;
}

void CImageSelection::GetSelectionBounds(Rect* bounds) const
{
    GetRegionBounds(itsRegion, bounds);
}

Boolean CImageSelection::SelectionNotEmpty() const
{
    return !EmptyRgn(itsRegion);
}

Boolean CImageSelection::PtInSelection(Point viewPoint) const
{
    itsView->MapPointToImage(&viewPoint, true);
    return PtInRgn(viewPoint, itsRegion);
}

void CImageSelection::SelectionToScreen(RgnHandle region) const
{
    itsView->MapRgnFromImage(region);
}

void CImageSelection::ScreenToSelection(RgnHandle region) const
{
    itsView->MapRgnToImage(region);
}

// A region's handle grows with the complexity of its outline, not with its area: a huge rectangle
// is tiny, while a ragged wand selection can exceed the limit. Null counts as invalid.
Boolean CImageSelection::CheckRegionIsValid(RgnHandle region) const
{
    return region && GetHandleSize(reinterpret_cast<Handle>(region)) <= kMaxSelectionRegionBytes;
}

// Copies the region, so the caller still owns the one passed in. Floating pixels are deleted
// without being committed, which is why ApplyRegion and SwapWithTask call KillFloat first.
void CImageSelection::SetSelection(RgnHandle region)
{
    if (!CheckRegionIsValid(region))
        Failure(rgnTooBigErr, 0);
    // The old place must be invalidated while itsRegion still describes it. With a float the whole
    // area is redrawn, not just the outline, because the lifted pixels disappear too.
    RefreshSelection(floatingPixels == nullptr);
    CopyRgn(region, itsRegion);
    FailOnRegionError();
    DeleteFloat();
    BroadcastSelectionChange();
}

// Sets the region directly: no undo task is made, no change is broadcast and floating pixels stay
// as they are.
void CImageSelection::SetSelectionRect(const Rect* r)
{
    RefreshSelection(true);
    RectRgn(itsRegion, r);
}

void CImageSelection::BroadcastSelectionChange()
{
    itsView->BroadcastChange(kSelectionChanged, this);
    if (CCalibration* calibration = itsView->GetCalibration())
        calibration->BroadcastROIInfo(this);
}

void CImageSelection::Kill()
{
    // The float is committed while the region still gives its position and mask; the old area is
    // then invalidated before the region is emptied.
    KillFloat();
    RefreshSelection(false);
    SetEmptyRgn(itsRegion);
}

void CImageSelection::RefreshSelection(Boolean outlineOnly)
{
    if (EmptyRgn(itsRegion))
        return;
    CRegion area(itsRegion);
    SelectionToScreen(area);
    if (outlineOnly)
        area.MakeOutline(1);
    // The window is found through the current port, so the view has to be prepared before GetPort.
    // Without a port nothing is invalidated.
    itsView->Prepare(false);
    GrafPtr port = nullptr;
    GetPort(&port);
    if (WindowRef window = port ? GetWindowFromPort(port) : nullptr)
        InvalWindowRgn(window, area);
}

// Returns a new region in view coordinates that the caller must dispose of; itsRegion itself stays
// in image coordinates.
RgnHandle CImageSelection::CopyToView() const
{
    RgnHandle copy = GetSelectionRgn();
    FailIfNull(copy);
    SelectionToScreen(copy);
    return copy;
}

// Counts the selected pixels by painting the region into a 1-bit image and adding up the set bits.
// The width and height returned are those of the bounding box; all three results are 0 for an
// empty selection.
long CImageSelection::CalcTrueArea(short* width, short* height) const
{
    *width = *height = 0;
    if (EmptyRgn(itsRegion))
        return 0;
    Rect bounds;
    GetRegionBounds(itsRegion, &bounds);
    *width = short(bounds.right - bounds.left);
    *height = short(bounds.bottom - bounds.top);

    toolbox::OwnedRegion atOrigin(GetSelectionRgn());
    FailIfNull(atOrigin.get());
    // The mask image starts at 0, 0, so the region is shifted there; a selection with left 40 and
    // top 30 moves by -40 and -30.
    OffsetRgn(atOrigin.get(), short(-bounds.left), short(-bounds.top));
    Rect imageBounds = { 0, 0, *height, *width };
    CGWorld mask(&imageBounds, 1, nullptr, 0);
    mask.Clear();
    // The lock must last until the count is done, because row points straight into the mask's
    // pixel memory.
    CGWLocker locker(mask, true);
    ForeColor(blackColor);
    PaintRgn(atOrigin.get());
    const UInt8* row = reinterpret_cast<const UInt8*>(mask.GetBaseAddress());
    long fullBytes = *width / 8;
    // Keeps the leading bits of a partly used last byte. Width 13 gives one full byte and 0xFF00
    // >> 5 = 0x07F8, cut to 0xF8: five bits. A multiple of 8 gives 0, and the byte after the full
    // ones is then not read.
    UInt8 lastMask = UInt8(0xFF00 >> (*width % 8));
    long count = 0;
    for (short v = 0; v < *height; ++v, row += mask.GetRowBytes()) {
        for (long byte = 0; byte < fullBytes; ++byte)
            count += std::popcount(row[byte]);
        if (lastMask)
            count += std::popcount(UInt8(row[fullBytes] & lastMask));
    }
    return count;
}

// Tasks.

void CImageSelection::SetTask(CSelectionTask* task)
{
    // Passing the task already held would delete it and then keep the dead pointer, hence the
    // check.
    if (itsTask == task)
        quorvex_assertion_failed("itsTask != aTask", __FILE__, __LINE__);
    delete itsTask;
    itsTask = task;
}

void CImageSelection::UndoSelection()
{
    if (itsTask)
        SelectionTask(itsTask, true);
}

// Applies a new task or, with undo set, trades regions with one applied earlier. For a new task
// its region is taken out as the working region and the present selection is put in its place, so
// that undo is later a plain exchange.
void CImageSelection::SelectionTask(CSelectionTask* task, Boolean undo)
{
    if (undo) {
        SwapWithTask(task);
        return;
    }
    // Asked before the saved selection goes into the task, since that one is marked as being in
    // image coordinates and the answer would no longer describe the working region.
    Boolean inImage = task->IsRegionInImage();
    toolbox::OwnedRegion working(task->TakeRegion());
    if (!working)
        working = toolbox::OwnedRegion(NewRegionOrFail());
    RgnHandle before = GetSelectionRgn();
    FailIfNull(before);
    task->SetSelection(before, true);
    if (!inImage)
        ScreenToSelection(working.get());
    ApplyRegion(working.get(), task->GetMode());
}

// Changes working in place until it is the new selection; the caller keeps ownership of it.
void CImageSelection::ApplyRegion(RgnHandle working, short mode)
{
    // Just the displacement of the dragged region counts; the shape comes from the selection. If
    // the selection's left edge is 10 and the dragged one's is 25, a copy of the selection moves
    // 15 to the right.
    if (mode == kSelectMoveOutline) {
        Rect target;
        Rect current;
        GetRegionBounds(working, &target);
        GetRegionBounds(itsRegion, &current);
        CopyRgn(itsRegion, working);
        OffsetRgn(working, short(target.left - current.left), short(target.top - current.top));
    }
    CRegion frame;
    Rect imageFrame;
    itsView->GetImageSrcFrame(&imageFrame);
    frame = imageFrame;
    // Clips to the image before the regions are combined, so nothing added can lie outside it.
    SectRgn(working, frame, working);
    FailOnRegionError();

    switch (mode) {
    case kSelectAdd:
        UnionRgn(working, itsRegion, working);
        break;
    case kSelectSubtract:
        DiffRgn(itsRegion, working, working);
        break;
    // Moved or copied pixels stop here: PlaceFloat shifts itsRegion along with the float, so
    // listeners just need the notice. Going on would commit the float through KillFloat and end
    // the move.
    case kSelectMovePixels:
    case kSelectCopyPixels:
        itsView->BroadcastChange(kSelectionChanged, this);
        return;
    default:
        break;
    }
    FailOnRegionError();
    // Refused before the floating pixels are committed, so that nothing changes.
    if (!CheckRegionIsValid(working))
        Failure(rgnTooBigErr, 0);
    // This order matters, because SetSelection deletes whatever is still floating.
    KillFloat();
    SetSelection(working);
}

void CImageSelection::SwapWithTask(CSelectionTask* task)
{
    // Tested before KillFloat, so a refusal leaves float, selection and task unchanged.
    if (!CheckRegionIsValid(task->GetRegion()))
        Failure(rgnTooBigErr, 0);
    // Pixels moved with the selection are committed where they are, so that stepping the outline back does not
    // drop them; the document can undo the move itself.
    KillFloat();
    RgnHandle current = GetSelectionRgn();
    FailIfNull(current);
    // Until the task takes it over, current belongs to this method and must be disposed of if the
    // selection cannot be set.
    try {
        SetSelection(task->GetRegion());
    } catch (...) {
        DisposeRgn(current);
        throw;
    }
    // The task now holds the region just replaced, so the next call goes the other way; the toggle
    // lets the menu offer redo instead of undo.
    task->SetSelection(current, true);
    task->ToggleSelectionUndone();
    RefreshSelection(false);
}

void CImageSelection::ApplyNewTask(RgnHandle viewRegion, short mode, short tool)
{
    CRegion imageRegion(viewRegion);
    ScreenToSelection(imageRegion);
    ApplyNewImageTask(imageRegion, mode, tool);
}

// The common path of the menu commands that compute a region. It copies the region, since the task
// takes over the one it is given, and the caller keeps its own.
void CImageSelection::ApplyNewImageTask(RgnHandle imageRegion, short mode, short tool)
{
    auto task = std::make_unique<CSelectionTask>(this);
    Rect dest;
    itsView->GetImageDestFrame(&dest);
    task->SetDragParams(tool, mode, &dest);
    RgnHandle copy = NewRegionOrFail();
    CopyRgn(imageRegion, copy);
    task->SetSelection(copy, true);
    SelectionTask(task.get(), false);
    // The new task replaces the old one after it has been applied. If applying fails, the new task
    // is destroyed and the earlier undo step remains.
    SetTask(task.release());
}

void CImageSelection::SelectAll()
{
    Rect dest;
    itsView->GetImageDestFrame(&dest);
    CRegion all(dest);
    ApplyNewTask(all, kSelectReplace, kRectSelectTool);
}

// Applies an empty region as a task, so deselecting can be undone, which clearing the region
// through Kill cannot.
void CImageSelection::DeselectAll()
{
    CRegion none;
    ApplyNewTask(none, kSelectReplace, kRectSelectTool);
}

void CImageSelection::ComplementSelection()
{
    Rect imageFrame;
    itsView->GetImageSrcFrame(&imageFrame);
    CRegion inverse(imageFrame);
    // The image frame minus the selection; with nothing selected this gives the whole image.
    DiffRgn(inverse, itsRegion, inverse);
    FailOnRegionError();
    ApplyNewImageTask(inverse, kSelectReplace, kRectSelectTool);
}

void CImageSelection::Expand()
{
    toolbox::OwnedRegion grown(GetSelectionRgn());
    FailIfNull(grown.get());
    // Negative insets grow the region by one pixel on each side. Growth past the image's edge is
    // cut off later in ApplyRegion.
    InsetRgn(grown.get(), -1, -1);
    FailOnRegionError();
    ApplyNewImageTask(grown.get(), kSelectReplace, kRectSelectTool);
}

void CImageSelection::Shrink()
{
    toolbox::OwnedRegion shrunk(GetSelectionRgn());
    FailIfNull(shrunk.get());
    // Parts two pixels wide or less vanish and a part three wide keeps one, so the result can be
    // an empty selection.
    InsetRgn(shrunk.get(), 1, 1);
    ApplyNewImageTask(shrunk.get(), kSelectReplace, kRectSelectTool);
}

void CImageSelection::ShrinkAround()
{
    auto task = std::make_unique<CSelectionTask>(this);
    Rect dest;
    itsView->GetImageDestFrame(&dest);
    task->SetDragParams(kRectSelectTool, kSelectReplace, &dest);
    RgnHandle region = GetSelectionRgn();
    if (!region)
        Failure(memFullErr, 0);
    task->SetSelection(region, true);
    Rect bounds;
    GetSelectionBounds(&bounds);
    // The task starts with a copy of the selection, which has to be worked on before SelectionTask
    // applies it. The point passed is the top left of the selection's bounds, in image
    // coordinates.
    ShrinkRegionAround(task.get(), Point { bounds.top, bounds.left });
    SelectionTask(task.get(), false);
    SetTask(task.release());
}

// Mouse tracking.

short CImageSelection::ModeForClick(Point click, short modifiers) const
{
    // Shift decides first, wherever the click falls: add, or subtract with option. Without shift,
    // a click outside the selection replaces it. Inside, command moves the outline, option copies
    // the pixels, and a plain click moves them, except on a locked layer, which cannot give up its
    // pixels and so gets a copy.
    short mode = kSelectReplace;
    if (modifiers & shiftKey)
        mode = (modifiers & optionKey) ? kSelectSubtract : kSelectAdd;
    else if (PtInSelection(click)) {
        if (modifiers & cmdKey)
            mode = kSelectMoveOutline;
        else if ((modifiers & optionKey) || LayerLocked(itsView->GetCurrentLayer()))
            mode = kSelectCopyPixels;
        else
            mode = kSelectMovePixels;
    }
    // The centring flag is added on top of the mode, so SetDragParams receives both in one number.
    if (modifiers & controlKey)
        mode = short(mode + kSelectCentredFlag);
    return mode;
}

void CImageSelection::DragNewSelection(Point click, short modifiers, short tool)
{
    CCriticalSection critical;
    auto task = std::make_unique<CSelectionTask>(this);
    Rect dest;
    itsView->GetImageDestFrame(&dest);
    task->SetDragParams(tool, ModeForClick(click, modifiers), &dest);
    // A click outside the image is not tracked; the task goes on with the region it has, and a
    // missing one becomes empty in SelectionTask. When TrackDrag returns false the drag ended
    // outside the window and the task is dropped unapplied.
    if (CRect(dest).Contains(click) && !TrackDrag(task.get(), click))
        return;
    SelectionTask(task.get(), false);
    CSelectionTask* applied = task.release();
    SetTask(applied);
    // Option is read as the drag ends, not taken from the click's modifiers. Outline then runs as
    // a second step on the selection just applied.
    if (applied->GetMode() == kSelectReplace && tool == kShrinkWrapLassoTool && OptionHeld())
        Outline();
}

// Follows the mouse until the button is released. Returns false if the pixels were dragged out of
// the window; the drag is then already finished and the caller must not apply the task.
Boolean CImageSelection::TrackDrag(CSelectionTask* task, Point click)
{
    LongPt start;
    QDToLongPt(click, &start);
    LongPt previous = start;
    LongPt current = start;
    Point mouse = click;
    task->BeginTracking(&start);
    while (StillDown()) {
        itsView->Prepare(false);
        GetMouse(&mouse);
        QDToLongPt(mouse, &current);
        if (!EqualLongPt(&current, &previous))
            FeedbackMouseInfo(mouse, click);
        // Listeners to the mouse broadcasts may have drawn elsewhere, so the view is prepared
        // again before the task draws its feedback.
        itsView->Prepare(false);
        task->KeepTracking(&current, &previous, &start);
        Ants(false);
        // This test, and the one against kSelectSubtract below, depend on replace, add and
        // subtract being numbered below the moving modes.
        if (task->GetMode() >= kSelectMoveOutline && DraggedOutOfWindow(mouse)) {
            DragOutOfWindow(task, &current, &previous, &start, click);
            return false;
        }
        previous = current;
    }
    BroadcastDrag(click, mouse, false);
    task->EndTracking(&current, &previous, &start);
    if (task->GetTool() == kShrinkWrapLassoTool && task->GetMode() <= kSelectSubtract && !EmptyRgn(task->GetRegion()))
        ShrinkSelection(task, click);
    ReadAntsPrefs();
    return true;
}

Boolean CImageSelection::DraggedOutOfWindow(Point mouse) const
{
    Rect dest;
    itsView->GetImageDestFrame(&dest);
    CRect area(dest);
    GrafPtr port = nullptr;
    GetPort(&port);
    if (port) {
        Rect portRect;
        GetPortBounds(port, &portRect);
        area.Sect(CRect(portRect));
    }
    // Widens the visible part of the image by the margin on each side. With its right edge at 400,
    // a mouse at 420 still counts as inside and one at 440 as outside.
    area.Delta(-kDragOutMargin, -kDragOutMargin, kDragOutMargin, kDragOutMargin);
    return !area.Contains(mouse);
}

void CImageSelection::DragOutOfWindow(
    CSelectionTask* task, LongPt* current, LongPt* previous, LongPt* start, Point click)
{
    Point mouse;
    LongToQDPt(current, &mouse);
    BroadcastDrag(click, mouse, false);
    task->EndTracking(current, previous, start);
    short mode = task->GetMode();
    if (mode != kSelectMoveOutline) {
        // Puts the float where the task left it; a moved outline has no pixels to place.
        Point origin = task->GetRegionOrigin();
        PlaceFloat(origin.h, origin.v, false);
    }
    // The caller deletes the task: it is neither applied nor kept.
    HideAnts();
    // The float is set aside for one redraw, so that the window shows the layer without the lifted
    // pixels, and is put back before DragToDesktop runs.
    CGWorld* lifted = floatingPixels;
    floatingPixels = nullptr;
    itsView->RedrawVisiblePortion();
    floatingPixels = lifted;
    ShowAnts();
    itsView->DragToDesktop(mouse, click, mode);
    // Once dragged out, neither the outline nor the float stays behind, and the float is not
    // written to the layer.
    SetEmptyRgn(itsRegion);
    DeleteFloat();
}

void CImageSelection::BroadcastDrag(Point start, Point current, Boolean dragging)
{
    // Listeners get both points in image coordinates. The flag is true for each step of a drag and
    // false for the closing message.
    MeasureDragRecord record = { start, current, dragging };
    itsView->MapPointToImage(&record.start, true);
    itsView->MapPointToImage(&record.current, true);
    itsView->BroadcastChange(kMouseDragged, &record);
}

void CImageSelection::FeedbackMouseInfo(Point current, Point start)
{
    Point imagePoint = current;
    itsView->MapPointToImage(&imagePoint, true);
    itsView->BroadcastChange(kMouseMoved, &imagePoint);
    BroadcastDrag(start, current, true);
}

void CImageSelection::AutoScroll(LongPt viewPoint)
{
    GrafPtr port = nullptr;
    GetPort(&port);
    PenState pen;
    // Scrolling must neither draw with the pen of the drag feedback nor leave its own behind. The
    // port is restored before the pen, because SetPenState acts on the current port.
    GetPenState(&pen);
    PenNormal();
    itsView->AutoScroll(viewPoint);
    SetPort(port);
    SetPenState(&pen);
}

void CImageSelection::NudgeSelection(UInt8 keyCode, short modifiers)
{
    Rect bounds;
    GetSelectionBounds(&bounds);
    Point centre = { short((bounds.top + bounds.bottom) / 2), short((bounds.left + bounds.right) / 2) };
    itsView->MapPointFromImage(&centre);
    short zoom = itsView->GetZoom();
    // One image pixel covers zoom / 100 view pixels, so at 400 a step of 4 moves by exactly one
    // image pixel. Below 100 the smallest step, one view pixel, spans several: two at 50.
    short step = zoom >= 100 ? short(zoom / 100) : 1;
    LongPt start;
    QDToLongPt(centre, &start);
    LongPt moved = start;
    switch (keyCode) {
    case kKeyRight:
        moved.h += step;
        break;
    case kKeyLeft:
        moved.h -= step;
        break;
    case kKeyDown:
        moved.v += step;
        break;
    case kKeyUp:
        moved.v -= step;
        break;
    default:
        return;
    }
    short mode = (modifiers & cmdKey) ? kSelectMoveOutline
        : (modifiers & optionKey)     ? kSelectCopyPixels
                                      : kSelectMovePixels;
    auto task = std::make_unique<CSelectionTask>(this);
    Rect dest;
    itsView->GetImageDestFrame(&dest);
    task->SetDragParams(kNoSelectTool, mode, &dest);
    // A nudge is played as a tiny drag from the selection's centre to a point one step away, so it
    // follows the same rules as a mouse drag and can be undone like one.
    task->BeginTracking(&start);
    task->KeepTracking(&moved, &start, &start);
    task->EndTracking(&moved, &start, &start);
    SelectionTask(task.get(), false);
    SetTask(task.release());
}

// Chain of command.

void CImageSelection::RunEditCommand(short nameIndex, short how)
{
    // Made before PutToClipboard, because its constructor saves the layer's image as it is before
    // the cut or clear. Notify takes the task over; if the clipboard step fails, the task is
    // deleted instead.
    auto task = std::make_unique<CImageEditTask>(kImageEditNamesID, nameIndex, itsView->GetCurrentLayer());
    PutToClipboard(how);
    Notify(task.release());
}

void CImageSelection::DoCommand(long command)
{
    switch (command) {
    case cmdUndoSelection:
        UndoSelection();
        break;
    case cmdCut:
        RunEditCommand(kCutTaskName, kClipboardCut);
        break;
    case cmdCopy:
        PutToClipboard(OptionHeld() ? kClipboardCopyShape : kClipboardCopy);
        break;
    case cmdPaste:
        ClipboardToFloat(OptionHeld());
        break;
    case cmdClear:
        RunEditCommand(kClearTaskName, kClipboardClear);
        break;
    case cmdSelectAll:
        SelectAll();
        break;
    case cmdDeselectAll:
        DeselectAll();
        break;
    case cmdOpenROI:
        OpenROI();
        break;
    case cmdSaveROI:
        if (SelectionNotEmpty())
            SaveROIToDisk();
        break;
    case cmdInvertSelection:
        ComplementSelection();
        break;
    case cmdExpandSelection:
        Expand();
        break;
    case cmdShrinkSelection:
        Shrink();
        break;
    case cmdFillSelectionHoles:
        Outline();
        break;
    case cmdSimplifySelection:
        Simplify();
        break;
    case cmdSmoothSelection:
        Smooth();
        break;
    case cmdShrinkAroundSelection:
        ShrinkAround();
        break;
    default:
        CBureaucrat::DoCommand(command);
        break;
    }
}

void CImageSelection::UpdateMenus()
{
    Str255 text;
    // The plain wording is put back first, so that a shape text from an earlier update does not
    // linger when there is no layer or nothing to paste.
    GetIndString(text, kSelectionTextsID, kPasteText);
    gBartender->SetCmdText(cmdPaste, text);
    if (itsView->GetLayerManager()->CountLayers() > 0)
        EnableSelectionCommands();
    CBureaucrat::UpdateMenus();
}

void CImageSelection::EnableSelectionCommands()
{
    Str255 text;
    Boolean option = OptionHeld();
    if (itsTask) {
        GetIndString(text, kSelectionTextsID, itsTask->IsSelectionUndone() ? kRedoSelectionText : kUndoSelectionText);
        gBartender->SetCmdText(cmdUndoSelection, text);
        gBartender->EnableCmd(cmdUndoSelection);
    }
    GetIndString(text, kSelectionTextsID, option ? kCopyShapeText : kCopyText);
    gBartender->SetCmdText(cmdCopy, text);
    if (SelectionNotEmpty()) {
        for (long command : std::initializer_list<long> { cmdSelectionItem2059, cmdCut, cmdCopy, cmdClear,
                 cmdInvertSelection, cmdDeselectAll, cmdExpandSelection, cmdShrinkSelection })
            gBartender->EnableCmd(command);
        if (!floatingPixels)
            gBartender->EnableCmd(cmdShrinkAroundSelection);
        // A rectangle has no holes to fill and no ragged edge to smooth or simplify.
        if (!IsRegionRectangular(itsRegion)) {
            gBartender->EnableCmd(cmdSimplifySelection);
            gBartender->EnableCmd(cmdSmoothSelection);
            gBartender->EnableCmd(cmdFillSelectionHoles);
        }
        gBartender->EnableCmd(cmdSaveROI);
        gBartender->EnableCmd(cmdCropToSelection);
    }
    Rect imageFrame;
    itsView->GetImageSrcFrame(&imageFrame);
    // Selecting everything is not offered when the selection already equals the image frame.
    if (!EqualRgn(itsRegion, CRegion(imageFrame)))
        gBartender->EnableCmd(cmdSelectAll);
    gBartender->EnableCmd(cmdOpenROI);
    // 0 means nothing can be pasted; 2 gives the shape wording even when option is not held.
    short paste = CanPaste();
    if (paste != 0) {
        GetIndString(text, kSelectionTextsID, (option || paste == 2) ? kPasteShapeText : kPasteText);
        gBartender->SetCmdText(cmdPaste, text);
        gBartender->EnableCmd(cmdPaste);
    }
}

void CImageSelection::DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event)
{
    // Keys are handled here while something is selected; otherwise each one, the paste key
    // included, goes up the chain.
    if (!SelectionNotEmpty()) {
        CBureaucrat::DoKeyDown(theChar, keyCode, event);
        return;
    }
    switch (keyCode) {
    case kKeyForwardDelete:
    case kKeyDelete:
        DoCommand(cmdClear);
        break;
    case kKeyF2:
        DoCommand(cmdCut);
        break;
    case kKeyF3:
        DoCommand(cmdCopy);
        break;
    case kKeyF4:
        DoCommand(cmdPaste);
        break;
    case kKeyLeft:
    case kKeyRight:
    case kKeyDown:
    case kKeyUp:
        // Without an event record the modifiers count as none, which makes the nudge move the
        // pixels.
        NudgeSelection(keyCode, short(event ? event->modifiers : 0));
        break;
    default:
        CBureaucrat::DoKeyDown(theChar, keyCode, event);
        break;
    }
}

void CImageSelection::DoAutoKey(char theChar, UInt8 keyCode, EventRecord* event)
{
    // Just the arrows repeat while held; a held delete or cut key does not run its command again.
    if (SelectionNotEmpty() && keyCode >= kKeyLeft && keyCode <= kKeyUp)
        NudgeSelection(keyCode, short(event ? event->modifiers : 0));
    else
        CBureaucrat::DoAutoKey(theChar, keyCode, event);
}

void CImageSelection::Dawdle(SInt32* maxSleep)
{
    itsView->Prepare(false);
    *maxSleep = 1;
    Ants(false);
    itsView->Animate();
}

// Marching ants.

void CImageSelection::ShowAnts()
{
    antsShown = true;
}

// Invalidates the outline so that the ants last drawn are painted over. ShowAnts has nothing to
// draw, as the next idle call does it.
void CImageSelection::HideAnts()
{
    antsShown = false;
    RefreshSelection(true);
}

void CImageSelection::SetPatternID(short patternID)
{
    // A missing resource leaves the present pattern in use. The pattern is copied out of its
    // handle, so it does not depend on the resource staying in memory.
    if (PatHandle pattern = GetPattern(patternID))
        antsPattern = **pattern;
}

void CImageSelection::ReadAntsPrefs()
{
    AntsSettings settings;
    if (!ReadAntsSettings(settings))
        return;
    antsForeground = settings.foreground;
    antsBackground = settings.background;
    SetPatternID(settings.patternID);
}

void CImageSelection::StepAntsPattern()
{
    UInt8 last = antsPattern.pat[7];
    // Rotates the eight rows down by one, so rows 0 to 7 become 7, 0, 1 and so on to 6, and eight
    // steps lead back to the start. The last row is saved first because the move overwrites it.
    std::memmove(&antsPattern.pat[1], &antsPattern.pat[0], 7);
    antsPattern.pat[0] = last;
}

void CImageSelection::Ants(Boolean force)
{
    if (!antsShown || EmptyRgn(itsRegion) || itsView->GetLayerManager()->CountLayers() == 0)
        return;
    SInt32 now = SInt32(TickCount());
    // The pattern moves on after at least two ticks: last stepped at 100, it waits at 101 and
    // steps at 102. A forced call in between redraws the ants without moving them.
    if (now - antsTick > 1) {
        antsTick = now;
        StepAntsPattern();
    } else if (!force)
        return;
    DrawAnts();
}

void CImageSelection::DrawAnts()
{
    CDrawingEnvironment environment;
    itsView->Prepare(false);
    toolbox::OwnedRegion outline(CopyToView());
    Rect dest;
    itsView->GetImageDestFrame(&dest);
    CRegion visible(dest);
    // Clipped to the image's frame in the view before the outline is drawn.
    SectRgn(outline.get(), visible, outline.get());
    RGBForeColor(&antsForeground);
    RGBBackColor(&antsBackground);
    PenState pen;
    GetPenState(&pen);
    PenSize(1, 1);
    PenPat(&antsPattern);
    // patCopy paints both the set and the clear bits of the pattern, so each step covers the
    // previous one without erasing.
    PenMode(patCopy);
    FrameRgn(outline.get());
    SetPenState(&pen);
    // CopyBits tints with the port's colours, so black on white is set again for whatever is
    // copied next.
    ForeColor(blackColor);
    BackColor(whiteColor);
}

// Magic-wand tolerance.

void CImageSelection::SetWandTolerance(short t)
{
    // Limits the tolerance to 0 to 127 and repeats it in both bytes, which spreads it over a
    // 16-bit scale: 32 (0x20) becomes 0x2020, and 200 is cut to 127 and becomes 0x7F7F.
    UInt16 clamped = UInt16(std::clamp<short>(t, 0, 127));
    wandTolerance = UInt16(clamped << 8 | clamped);
    SaveWandPrefs();
}

void CImageSelection::ReadWandPrefs()
{
    wandTolerance = UInt16(ReadSInt32Pref(kWandPref, kWandPrefID, wandTolerance, 0));
}

void CImageSelection::SaveWandPrefs()
{
    WriteSInt32Pref(kWandPref, kWandPrefID, wandTolerance, 0);
}

// Floating pixels.

void CImageSelection::SetFloatEditTask(CImageEditTask* task)
{
    if (task == floatEditTask)
        return;
    // This object owns the task from here on, and the one held before is deleted. The dependency
    // is what lets ProviderChanged hear that the task has gone away with its layer.
    DeleteFloatEditTask();
    floatEditTask = task;
    if (task)
        DependUpon(task);
}

// Hands the task to the caller, who must pass it on or delete it. Ending the dependency means its
// later destruction is no longer reported here.
CImageEditTask* CImageSelection::ReleaseFloatEditTask()
{
    CImageEditTask* task = floatEditTask;
    floatEditTask = nullptr;
    if (task)
        CancelDependency(task);
    return task;
}

void CImageSelection::DeleteFloatEditTask()
{
    delete ReleaseFloatEditTask();
}

void CImageSelection::DeleteFloat()
{
    delete floatingPixels;
    floatingPixels = nullptr;
}

// Copies the selected pixels of the current layer into a new float of the size of the selection's
// bounds; the layer's own pixels are not changed. Without a layer or a selection there is no float
// afterwards.
void CImageSelection::MakeFloatBuffer()
{
    DeleteFloat();
    CLayer* layer = itsView->GetCurrentLayer();
    Rect bounds;
    GetSelectionBounds(&bounds);
    if (!layer || EmptyRgn(itsRegion))
        return;
    // Made before the pixels are touched, so its saved image dates from before the lift. It waits
    // here until FloatToImage hands it on.
    SetFloatEditTask(new CImageEditTask(kImageEditNamesID, 5, layer));
    if (!layer->PrepareToDrawFromImage())
        return;
    try {
        CGWorld* image = layer->GetImage();
        std::unique_ptr<CGWorld> lifted(image->Clone(&bounds));
        // Gives the float image coordinates, so one rectangle serves as both source and target of
        // the copy.
        lifted->SetBoundsOrigin(bounds.left, bounds.top);
        // The clone brought the full rectangle; clearing it leaves nothing but the masked pixels
        // copied next.
        lifted->Clear();
        Rect imageFrame;
        itsView->GetImageSrcFrame(&imageFrame);
        CRegion mask(imageFrame);
        SectRgn(mask, itsRegion, mask);
        Rect whole;
        image->GetSize(&whole);
        lifted->CopyIn(image, &bounds, &bounds, srcCopy, mask);
        floatingPixels = lifted.release();
    } catch (...) {
        // FinishDrawing has to match a successful PrepareToDrawFromImage on the failure path too.
        layer->FinishDrawing();
        throw;
    }
    layer->FinishDrawing();
    // Remembered so that DrawFloat can show the float with the look of its layer.
    floatTransferMode = layer->GetTransferMode();
    floatOpacity = layer->GetLayerOpacity();
}

void CImageSelection::EraseSelection()
{
    if (EmptyRgn(itsRegion))
        return;
    CLayer* layer = itsView->GetCurrentLayer();
    if (!layer)
        return;
    if (layer->IsLocked()) {
        StopAlert(155, nullptr);
        return;
    }
    if (layer->PrepareToDrawToImage()) {
        EraseRgn(itsRegion);
        // EraseRgn worked on the graphics world alone, so a deep grey image has to bring its deep
        // buffer into line.
        if (layer->IsDeepGreyscaleLayer()) {
            if (auto* deep = dynamic_cast<CDeepGrayGWorld*>(layer->GetImage()))
                deep->GWorldToDeepBuffer();
        }
        layer->FinishDrawing();
    }
    RefreshSelection(false);
}

void CImageSelection::PlaceFloat(long h, long v, Boolean fast)
{
    if (!floatingPixels)
        return;
    Rect bounds;
    GetSelectionBounds(&bounds);
    // h and v are the new top left in image coordinates. An unmoved float returns without a
    // redraw.
    if (bounds.left == h && bounds.top == v)
        return;
    // Region and float must move together, because drawing and committing take the position from
    // the region's bounds. From left 40 to h 55 both shift by 15.
    OffsetRgn(itsRegion, short(h - bounds.left), short(v - bounds.top));
    floatingPixels->SetBoundsOrigin(short(h), short(v));
    // The fast form redraws at once through a double buffer; the other leaves the redraw to
    // Refresh.
    if (fast) {
        itsView->RequestDoubleBuffer();
        itsView->RedrawVisiblePortion();
        itsView->CancelDoubleBuffer();
    } else
        itsView->Refresh();
}

void CImageSelection::FloatToImage()
{
    CLayer* layer = itsView->GetCurrentLayer();
    Rect bounds;
    GetSelectionBounds(&bounds);
    // On a locked layer nothing is written, and KillFloat then discards the float.
    if (!layer || layer->IsLocked() || !floatingPixels || EmptyRgn(itsRegion))
        return;
    // Passed on before the layer changes. Its saved image is from before the lift, so one undo
    // goes back past the whole move.
    if (CImageEditTask* task = ReleaseFloatEditTask())
        Notify(task);
    if (!layer->PrepareToDrawToImage())
        return;
    try {
        Rect extent;
        floatingPixels->GetSize(&extent);
        // Plain srcCopy, since the layer's transfer mode belongs to its display and not to its
        // pixels. The region as mask keeps the cleared surroundings of the float out of the layer.
        floatingPixels->CopyOut(layer->GetImage(), &extent, &bounds, srcCopy, itsRegion);
    } catch (...) {
        layer->FinishDrawing();
        throw;
    }
    layer->FinishDrawing();
    if (layer->IsDeepGreyscaleLayer() && floatingPixels->GetQuorvexType() <= 8) {
        if (auto* deep = dynamic_cast<CDeepGrayGWorld*>(layer->GetImage()))
            deep->GWorldToDeepBuffer();
    }
}

// Ends a float by writing it to the layer, invalidating its area and freeing it, in that order;
// does nothing when there is none.
void CImageSelection::KillFloat()
{
    if (!floatingPixels)
        return;
    FloatToImage();
    RefreshSelection(false);
    DeleteFloat();
}

void CImageSelection::DrawFloat()
{
    if (floatingPixels && !EmptyRgn(itsRegion)) {
        Rect source;
        GetSelectionBounds(&source);
        toolbox::OwnedRegion mask(CopyToView());
        Rect destination;
        // Taken before the mask is clipped to the visible frame. Afterwards the rectangle could be
        // smaller, and CopyOut would squeeze the whole float into it.
        GetRegionBounds(mask.get(), &destination);
        Rect visible;
        itsView->GetImageDestFrame(&visible);
        CRegion visibleRegion(visible);
        SectRgn(mask.get(), visibleRegion, mask.get());
        if (floatTransferMode == blend && floatOpacity <= 99) {
            // Turns percent into the 16-bit weight that blend reads from OpColor: 50 gives 50 *
            // 65535 / 100 = 32767. The product is formed as a long because it does not fit 16
            // bits.
            UInt16 weight = UInt16(long(floatOpacity) * 65535 / 100);
            RGBColor grey = { weight, weight, weight };
            OpColor(&grey);
        }
        CGWLocker locker(floatingPixels, false);
        ForeColor(blackColor);
        BackColor(whiteColor);
        CLayer* layer = itsView->GetCurrentLayer();
        // A 1-bit image is copied in the port's foreground colour, so the marker layer's colour is
        // set for the copy and black restored after it.
        if (floatingPixels->GetDepth() == 1 && layer && layer->GetLayerType() == kMarkerLayer)
            RGBForeColor(&layer->GetMarkerColour());
        Rect extent;
        floatingPixels->GetSize(&extent);
        GrafPtr port = nullptr;
        GetPort(&port);
        floatingPixels->CopyOut(port, &extent, &destination, floatTransferMode, mask.get());
        ForeColor(blackColor);
    }
    // Forced, because the float has just been painted over the outline and the next step may not
    // be due yet.
    Ants(true);
}
