#pragma once

// The selection of an image view: a region in image coordinates, empty when nothing is selected, drawn as
// marching ants. It changes only through selection tasks (CSelectionTask), each applied and kept as the one
// undoable selection change. It is the document's first target of commands and keys: it handles the
// selection and clipboard commands and the delete, function and arrow keys, and animates the ants at idle.
// Pixels lifted from the current layer by a move or a paste float over it until they are committed.

#include "foundation/CBureaucrat.h"
#include "foundation/LongCoordinates.h"
#include "image/CSelectionTask.h"
#include "toolbox/quickdraw/Pictures.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

class CGWorld;
class CImageEditTask;
class CImageView;
class MFileSpec;

// Broadcast through the view, with the selection, whenever the selection changes; 'TOOL' with a pointer to the
// tool number when a paste switches the view to the rectangle selection tool.
enum : long { kSelectionChanged = 'selx', kToolChanged = 'TOOL' };

// Commands the selection handles besides the framework's cut (18), copy (19), paste (20) and clear (21).
enum : long {
    cmdSelectAll = 23,
    cmdDeselectAll = 65,
    cmdOpenROI = 102,
    cmdSaveROI = 104,
    cmdUndoSelection = 2048,
    cmdInvertSelection = 2050,
    cmdSelectionItem2059 = 2059,
    cmdExpandSelection = 2060,
    cmdShrinkSelection = 2061,
    cmdFillSelectionHoles = 2062,
    cmdSimplifySelection = 2063,
    cmdSmoothSelection = 2064,
    cmdShrinkAroundSelection = 2065,
    cmdCropToSelection = 2071
};

// PutToClipboard's requests.
enum : short { kClipboardCopy = 0, kClipboardCut = 1, kClipboardClear = 2, kClipboardCopyShape = 3 };

// A region handle holds at most this many bytes to be a selection; a larger one fails with -500.
enum : long { kMaxSelectionRegionBytes = 0xC000 };

enum : SInt16 { kDefaultWandTolerance = 0x2020, kDefaultRefinementRadius = 4 };

class CImageSelection : public CBureaucrat {
public:
    // The view is both the supervisor and the view.
    explicit CImageSelection(CImageView* view);
    CImageSelection(CBureaucrat* supervisor, CImageView* view);
    ~CImageSelection() override;
    CImageSelection(const CImageSelection&) = delete;
    CImageSelection& operator=(const CImageSelection&) = delete;

    void DoKeyDown(char theChar, UInt8 keyCode, EventRecord* event) override;
    void DoAutoKey(char theChar, UInt8 keyCode, EventRecord* event) override;
    void DoCommand(long command) override;
    void Dawdle(SInt32* maxSleep) override;
    void UpdateMenus() override;
    // Forgets a pending float edit task that goes away with its layer.
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    // A new copy of the region, which the caller disposes of; null when memory runs out.
    virtual RgnHandle GetSelectionRgn() const;
    virtual void GetSelectionBounds(Rect* bounds) const;
    // The single way the region changes: -500 (and nothing changed) for a region CheckRegionIsValid refuses;
    // floating pixels are dropped without being committed; 'selx' and the area record are broadcast.
    virtual void SetSelection(RgnHandle region);
    // Sets the region to the rectangle directly, without task, broadcast or check.
    virtual void SetSelectionRect(const Rect* r);
    // In place: image to view coordinates, and back.
    virtual void SelectionToScreen(RgnHandle region) const;
    virtual void ScreenToSelection(RgnHandle region) const;
    virtual Boolean SelectionNotEmpty() const;
    // A click of a selection tool at a point of the view: tracks the drag, then applies and keeps the task.
    virtual void DragNewSelection(Point click, short modifiers, short tool);
    // Commits any floating pixels, refreshes the area and empties the region without broadcast.
    virtual void Kill();
    virtual void RefreshSelection(Boolean outlineOnly);
    // The view point mapped (pinned) to the image lies in the region.
    virtual Boolean PtInSelection(Point viewPoint) const;
    virtual void SetPatternID(short patternID);
    // Replaces the task's region by the pixels inside it that do not match the colour at start (view
    // coordinates).
    virtual void ShrinkSelection(CSelectionTask* task, Point start);
    // The same with start in image coordinates.
    void ShrinkRegionAround(CSelectionTask* task, Point imageStart);
    virtual void AutoScroll(LongPt viewPoint);

    // Floating pixels.
    virtual void FloatToImage();
    virtual void KillFloat();
    virtual void PutToClipboard(short how);
    virtual void ClipboardToFloat(Boolean shapeOnly);
    virtual void MakeFloatBuffer();
    virtual PicHandle GetSelectionPicture();
    virtual void EraseSelection();
    // 0: nothing to paste into; bit 0: a picture on the clipboard; bit 1: a region.
    virtual short CanPaste();
    // Moves the region and the floating pixels so that the region's top-left is at h, v (image coordinates).
    virtual void PlaceFloat(long h, long v, Boolean fast);

    // Marching ants: one step when at least 2 ticks have passed since the last; with force, draws anyway.
    virtual void Ants(Boolean force);
    virtual void ShowAnts();
    virtual void HideAnts();
    virtual void DrawFloat();

    // Deletes the last task and keeps this one; the task already kept fails the assertion.
    virtual void SetTask(CSelectionTask* task);
    virtual void UndoSelection();
    // Applies a task (undo false), or toggles an applied one back and forth (undo true).
    virtual void SelectionTask(CSelectionTask* task, Boolean undo);
    // Applies a new task that holds a copy of region (image coordinates) and keeps it: the region takes no trip
    // through the view, whose zoom would round it.
    void ApplyNewImageTask(RgnHandle imageRegion, short mode, short tool);
    virtual void SelectAll();
    virtual void ComplementSelection();
    // t is clamped to 0-127 and stored as (t << 8) | t; the preference 'Wand' 128 is written.
    virtual void SetWandTolerance(short t);
    virtual void MagicWandClick(Point viewPoint, short modifiers);
    // The number of pixels in the region, and the width and height of its bounds; 0, 0, 0 when empty.
    virtual long CalcTrueArea(short* width, short* height) const;
    virtual void SaveROIToDisk();
    virtual void OpenROI();
    virtual void DeselectAll();
    virtual void Expand();
    virtual void Shrink();
    virtual void Outline();
    virtual void Simplify();
    virtual void Smooth();
    virtual void ShrinkAround();
    // True when the handle exists and holds at most kMaxSelectionRegionBytes.
    virtual Boolean CheckRegionIsValid(RgnHandle region) const;
    // Both in view coordinates: broadcasts 'maus' and 'mdrg' (image coordinates) through the view.
    virtual void FeedbackMouseInfo(Point current, Point start);
    virtual void NudgeSelection(UInt8 keyCode, short modifiers);
    virtual void ReadAntsPrefs();
    // Region-file readers: the file's region, image coordinates, into region; noErr when it was read, else
    // the region is left as it was.
    virtual OSErr OpenQuorvexROIFileToRegion(const MFileSpec& spec, RgnHandle region);
    virtual OSErr OpenNewQuorvexROIFileToRegion(const MFileSpec& spec, RgnHandle region);
    virtual OSErr OpenTessivaneROIFileToRegion(const MFileSpec& spec, RgnHandle region);

    void ReadWandPrefs();
    void SaveWandPrefs();

    CImageView* GetView() const { return itsView; }
    UInt16 GetWandTolerance() const { return wandTolerance; }
    Boolean AntsShown() const { return antsShown; }
    const Pattern& GetAntsPattern() const { return antsPattern; }
    const RGBColor& GetAntsForeground() const { return antsForeground; }
    const RGBColor& GetAntsBackground() const { return antsBackground; }
    CSelectionTask* GetLastTask() const { return itsTask; }
    CGWorld* GetFloatingPixels() const { return floatingPixels; }
    short GetFloatTransferMode() const { return floatTransferMode; }
    short GetFloatOpacity() const { return floatOpacity; }
    short GetRefinementRadius() const { return refinementRadius; }
    CImageEditTask* GetFloatEditTask() const { return floatEditTask; }
    // Replaces (deleting) the pending float edit task.
    void SetFloatEditTask(CImageEditTask* task);
    // Hands the pending float edit task over to the caller.
    CImageEditTask* ReleaseFloatEditTask();

protected:
    // Applies a new task that holds region (view coordinates), mode 0, and keeps it.
    void ApplyNewTask(RgnHandle viewRegion, short mode, short tool);
    // The region copied, mapped to view coordinates; the caller disposes of it.
    RgnHandle CopyToView() const;
    void DeleteFloat();
    void DeleteFloatEditTask();
    void BroadcastSelectionChange();
    void ApplyRegion(RgnHandle working, short mode);
    void SwapWithTask(CSelectionTask* task);
    void StepAntsPattern();
    void DrawAnts();
    short ModeForClick(Point click, short modifiers) const;
    // Tracks the mouse until it is released; false when the pixels were dragged out of the window instead.
    Boolean TrackDrag(CSelectionTask* task, Point click);
    Boolean DraggedOutOfWindow(Point mouse) const;
    void DragOutOfWindow(CSelectionTask* task, LongPt* current, LongPt* previous, LongPt* start, Point click);
    // 'mdrg' through the view, both points (view coordinates) mapped to the image.
    void BroadcastDrag(Point start, Point current, Boolean dragging);
    void EnableSelectionCommands();
    void RunEditCommand(short nameIndex, short how);
    // Paste: the clipboard's region as the new selection (false when there is none), then its picture lifted
    // into floating pixels under the selection (centred in the visible image when there was no region).
    Boolean PasteRegion();
    void PastePicture(Boolean hadRegion);

    RgnHandle itsRegion;
    UInt16 wandTolerance;
    Boolean antsShown;
    SInt32 antsTick;
    CSelectionTask* itsTask;
    CImageView* itsView;
    CGWorld* floatingPixels;
    Pattern antsPattern;
    SInt16 floatTransferMode;
    SInt16 floatOpacity;
    RGBColor antsForeground;
    RGBColor antsBackground;
    SInt16 refinementRadius;
    CImageEditTask* floatEditTask;
};
