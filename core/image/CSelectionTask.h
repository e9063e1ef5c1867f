#pragma once

// One change of an image selection: the undoable record of it and, while the mouse is down, the tracker that
// draws the shape being dragged. Before it is applied the region is the new shape (view coordinates unless
// flagged otherwise); once applied it holds the selection as it was, so that applying it back undoes it.

#include "foundation/CMouseTask.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <vector>

class CImageSelection;

// Tools of the image view that make selections.
enum : short {
    kRectSelectTool = 10240,
    kShrinkWrapLassoTool = 10241,
    kLassoTool = 10242,
    kOvalSelectTool = 10243,
    kMagicWandTool = 10244,
    // Nudging uses a number that is no selection tool: moves do not depend on the tool.
    kNoSelectTool = 2
};

// What applying a task does with the current selection.
enum : short {
    kSelectReplace = 0,
    kSelectAdd = 1,
    kSelectSubtract = 2,
    kSelectMoveOutline = 3,
    kSelectMovePixels = 4,
    kSelectCopyPixels = 5,
    // Added to a mode by SetDragParams' caller: rectangles and ovals are drawn centred on the start point.
    kSelectCentredFlag = 16
};

class CSelectionTask : public CMouseTask {
public:
    // Rectangle tool, mode 0, an empty region in view coordinates; -108 when no region can be made.
    explicit CSelectionTask(CImageSelection* owner);
    ~CSelectionTask() override;
    CSelectionTask(const CSelectionTask&) = delete;
    CSelectionTask& operator=(const CSelectionTask&) = delete;

    // The low 4 bits of mode are the mode, bit 4 the centred flag.
    void SetDragParams(short tool, short mode, const Rect* imageRect);
    // Copies the region in; the task's region stays in the coordinates it was in.
    void SetSelection(RgnHandle region);
    // Takes the region itself (disposing of the previous one) and records its coordinates.
    void SetSelection(RgnHandle region, Boolean inImageCoordinates);
    // Hands the region over to the caller; the task is left without one.
    RgnHandle TakeRegion();
    // Pen for the drag feedback: 1 by 1, the selection pattern, pattern exclusive-or.
    void SetupPen();

    void BeginTracking(LongPt* startPt) override;
    void KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;
    void EndTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;

    RgnHandle GetRegion() const { return itsRegion; }
    short GetTool() const { return tool; }
    short GetMode() const { return mode; }
    Boolean IsCentred() const { return centred; }
    Boolean IsRegionInImage() const { return regionInImage; }
    Boolean IsSelectionUndone() const { return selectionUndone; }
    void ToggleSelectionUndone() { selectionUndone = !selectionUndone; }
    const Rect& GetShapeRect() const { return shapeRect; }
    const Rect& GetImageRect() const { return imageRect; }
    Point GetRegionOrigin() const { return regionOrigin; }
    const std::vector<LongPt>& GetPoints() const { return points; }
    CImageSelection* GetImageSelection() const { return itsSelection; }

private:
    void DisposeRegion();
    void TrackShape(const LongPt& current, const LongPt& start);
    void FrameShape() const;
    void SetupMovePen();
    void RecordShapeRegion();
    void RecordLassoRegion();
    // d = current - start in image pixels (not pinned), added to the region origin.
    Point MovedOrigin(const LongPt& current, const LongPt& start) const;

    RgnHandle itsRegion;
    Rect shapeRect;
    Rect imageRect;
    SInt16 tool;
    SInt16 mode;
    Boolean centred;
    CImageSelection* itsSelection;
    Boolean selectionUndone;
    Point regionOrigin;
    LongPt anchor;
    std::vector<LongPt> points;
    Boolean regionInImage;
};
