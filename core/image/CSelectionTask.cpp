/*
 * Follows the mouse drag that makes or moves an image selection and leaves the outcome in
 * itsRegion. SetDragParams must come first, as the tool and mode it stores steer the three
 * tracking calls. A new selection is kept as a rectangle or a list of points and becomes a region
 * at the end; a move starts from the current selection and shifts its outline or its floating
 * pixels. Apart from the lasso's trail, outlines are drawn in exclusive-or, so drawing the same
 * one again with the same pen erases it.
 */
#include "image/CSelectionTask.h"

#include "foundation/CRect.h"
#include "foundation/Failure.h"
#include "image/CImageSelection.h"
#include "image/CImageView.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Regions.h"
#include "views/CDrawingEnvironment.h"

namespace {

enum : short { kFeedbackPatternID = 128, kMoveOutlineCursorID = 131 };

Point ToPoint(const LongPt& p)
{
    Point q;
    LongToQDPt(&p, &q);
    return q;
}

Boolean IsMove(short mode)
{
    // Every mode from kSelectMoveOutline upward counts as a move, so the order of the mode values
    // matters.
    return mode >= kSelectMoveOutline;
}

Boolean IsLasso(short tool)
{
    return tool == kShrinkWrapLassoTool || tool == kLassoTool;
}

} // namespace

CSelectionTask::CSelectionTask(CImageSelection* owner)
    : CMouseTask(0)
    , itsRegion(NewRgn())
    , shapeRect { 0, 0, 0, 0 }
    , imageRect { 0, 0, 0, 0 }
    , tool(kRectSelectTool)
    , mode(kSelectReplace)
    , centred(false)
    , itsSelection(owner)
    , selectionUndone(false)
    , regionOrigin { 0, 0 }
    , anchor { 0, 0 }
    , regionInImage(false)
{
    FailIfNull(itsRegion);
}

CSelectionTask::~CSelectionTask()
{
    DisposeRegion();
}

void CSelectionTask::DisposeRegion()
{
    if (itsRegion)
        DisposeRgn(itsRegion);
    itsRegion = nullptr;
}

void CSelectionTask::SetDragParams(short newTool, short newMode, const Rect* newImageRect)
{
    tool = newTool;
    // The low four bits are the mode. The rest is cut off because a flag left in could make a new
    // selection compare as a move.
    mode = short(newMode & 0x0F);
    centred = (newMode & kSelectCentredFlag) != 0;
    imageRect = *newImageRect;
}

// Copies the region, so the caller keeps its own, and leaves the coordinate flag as it was.
void CSelectionTask::SetSelection(RgnHandle region)
{
    if (!itsRegion) {
        itsRegion = NewRgn();
        FailIfNull(itsRegion);
    }
    CopyRgn(region, itsRegion);
}

// Takes ownership of the handle and disposes of the one held before. Passing the region already
// held changes only the coordinate flag.
void CSelectionTask::SetSelection(RgnHandle region, Boolean inImageCoordinates)
{
    if (region != itsRegion)
        DisposeRegion();
    itsRegion = region;
    regionInImage = inImageCoordinates;
}

// Ownership passes to the caller; with itsRegion null the destructor has nothing to dispose of.
RgnHandle CSelectionTask::TakeRegion()
{
    RgnHandle region = itsRegion;
    itsRegion = nullptr;
    return region;
}

void CSelectionTask::SetupPen()
{
    itsSelection->GetView()->Prepare(false);
    PenSize(1, 1);
    if (PatHandle pattern = GetPattern(kFeedbackPatternID))
        PenPat(*pattern);
    else
        PenPat(&itsSelection->GetAntsPattern());
    PenMode(patXor);
}

// The pen of a move: the grey pattern, exclusive-or.
void CSelectionTask::SetupMovePen()
{
    SetupPen();
    Pattern grey;
    PenPat(GetQDGlobalsGray(&grey));
}

void CSelectionTask::BeginTracking(LongPt* startPt)
{
    CDrawingEnvironment environment;
    SetupPen();
    anchor = *startPt;
    Point start = ToPoint(*startPt);
    // The rectangle starts empty, so the first erasing FrameShape in TrackShape draws nothing.
    shapeRect = { start.v, start.h, start.v, start.h };
    if (IsMove(mode)) {
        SetupMovePen();
        RgnHandle copy = itsSelection->GetSelectionRgn();
        FailIfNull(copy);
        SetSelection(copy, false);
        Rect bounds;
        // The origin is noted before SelectionToScreen converts the region, because MovedOrigin
        // adds distances in image pixels to it.
        GetRegionBounds(itsRegion, &bounds);
        regionOrigin = { bounds.top, bounds.left };
        itsSelection->SelectionToScreen(itsRegion);
        if (mode == kSelectMoveOutline) {
            FrameRgn(itsRegion);
            if (CursHandle cursor = GetCursor(kMoveOutlineCursorID))
                SetCursor(*cursor);
        }
    } else if (IsLasso(tool)) {
        points.clear();
        points.push_back(anchor);
        MoveTo(start.h, start.v);
    }
}

// Maps both the drag distance and the zero point to the image and subtracts, so the view's offset
// cancels out. If a drag of 10 maps to 25 and zero maps to 20, the origin moves by 5.
Point CSelectionTask::MovedOrigin(const LongPt& current, const LongPt& start) const
{
    CImageView* view = itsSelection->GetView();
    Point delta = ToPoint({ current.v - start.v, current.h - start.h });
    Point zero = { 0, 0 };
    view->MapPointToImage(&delta, false);
    view->MapPointToImage(&zero, false);
    return { short(regionOrigin.v + delta.v - zero.v), short(regionOrigin.h + delta.h - zero.h) };
}

void CSelectionTask::KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt)
{
    if (EqualLongPt(currPt, prevPt))
        return;
    CDrawingEnvironment environment;
    if (mode == kSelectMovePixels || mode == kSelectCopyPixels) {
        // The float is made on the first real movement, so a click alone leaves the pixels
        // untouched. It must be made before the erase, which would otherwise remove what is to be
        // moved; a copy skips the erase.
        if (!itsSelection->GetFloatingPixels()) {
            itsSelection->MakeFloatBuffer();
            if (mode == kSelectMovePixels)
                itsSelection->EraseSelection();
        }
        Point origin = MovedOrigin(*currPt, *startPt);
        PenNormal();
        itsSelection->PlaceFloat(origin.h, origin.v, true);
    } else if (mode == kSelectMoveOutline) {
        SetupMovePen();
        Point corner = MovedOrigin(*currPt, *startPt);
        CImageView* view = itsSelection->GetView();
        view->MapPointFromImage(&corner);
        // Half an image pixel in screen pixels, for a zoom in per cent: 400 gives 2, and anything
        // below 200 gives 0. EndTracking adds the same amount back.
        short nudge = short(view->GetZoom() / 200);
        corner.h = short(corner.h - nudge);
        corner.v = short(corner.v - nudge);
        // Erases the outline at its old place. It is drawn again only after AutoScroll, so no
        // outline is on the screen while the view scrolls.
        FrameRgn(itsRegion);
        Rect bounds;
        GetRegionBounds(itsRegion, &bounds);
        OffsetRgn(itsRegion, short(corner.h - bounds.left), short(corner.v - bounds.top));
    }
    if (IsMove(mode)) {
        itsSelection->AutoScroll(*currPt);
        if (mode == kSelectMoveOutline)
            FrameRgn(itsRegion);
        return;
    }
    SetupPen();
    if (IsLasso(tool)) {
        itsSelection->AutoScroll(*currPt);
        points.push_back(*currPt);
        // The trail is drawn in copy mode, as exclusive-or would blot out points where the line
        // crosses itself.
        PenMode(patCopy);
        Point from = ToPoint(*prevPt);
        Point to = ToPoint(*currPt);
        MoveTo(from.h, from.v);
        LineTo(to.h, to.v);
    } else if (tool == kOvalSelectTool || tool == kRectSelectTool)
        TrackShape(*currPt, *startPt);
    UInt32 finalTicks;
    Delay(2, &finalTicks);
}

void CSelectionTask::TrackShape(const LongPt& current, const LongPt& start)
{
    // The old frame is erased before scrolling and the new one drawn after it, since a scrolled
    // frame could no longer be erased at its former coordinates.
    FrameShape();
    LongPt corner = start;
    // The start point becomes the centre: from 100 to a mouse at 130 the opposite corner is 2 *
    // 100 - 130 = 70.
    if (centred)
        corner = { 2 * start.v - current.v, 2 * start.h - current.h };
    itsSelection->AutoScroll(current);
    shapeRect = CRect(ToPoint(current), ToPoint(corner));
    FrameShape();
}

void CSelectionTask::FrameShape() const
{
    if (tool == kOvalSelectTool)
        FrameOval(&shapeRect);
    else
        FrameRect(&shapeRect);
}

void CSelectionTask::EndTracking(LongPt*, LongPt*, LongPt*)
{
    CDrawingEnvironment environment;
    SetupPen();
    if (!IsMove(mode)) {
        RgnHandle fresh = NewRgn();
        FailIfNull(fresh);
        SetSelection(fresh, false);
        if (tool == kOvalSelectTool || tool == kRectSelectTool) {
            // Erases the last frame left by TrackShape; the call in RecordShapeRegion is recorded
            // and does not show.
            FrameShape();
            RecordShapeRegion();
        } else if (IsLasso(tool))
            RecordLassoRegion();
    } else if (mode == kSelectMoveOutline) {
        SetupMovePen();
        FrameRgn(itsRegion);
        // The outline was drawn half an image pixel up and left of where it goes; mapping that drawn position
        // back to the image would lose a pixel whenever the zoom is 200 per cent or more.
        short nudge = short(itsSelection->GetView()->GetZoom() / 200);
        OffsetRgn(itsRegion, nudge, nudge);
    }
}

void CSelectionTask::RecordShapeRegion()
{
    // Between OpenRgn and CloseRgn the pen is hidden and framing calls are collected as the
    // region's outline.
    OpenRgn();
    FrameShape();
    CloseRgn(itsRegion);
}

void CSelectionTask::RecordLassoRegion()
{
    // Returning to the anchor closes the loop, so the straight line from the last point to the
    // first is part of the outline.
    points.push_back(anchor);
    // The trail was not drawn in exclusive-or, so it goes away by redrawing the view.
    itsSelection->GetView()->Refresh();
    OpenRgn();
    Point first = ToPoint(points.front());
    MoveTo(first.h, first.v);
    for (size_t i = 1; i < points.size(); ++i) {
        Point next = ToPoint(points[i]);
        LineTo(next.h, next.v);
    }
    CloseRgn(itsRegion);
    points.clear();
}
