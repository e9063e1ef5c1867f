// The selection's region operations, magic wand and region-of-interest files.

#include "foundation/CRegion.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/MFileSpec.h"
#include "image/CImageSelection.h"
#include "image/CImageView.h"
#include "image/MagicWand.h"
#include "image/RegionOps.h"
#include "image/RoiFiles.h"
#include "toolbox/appleevents/AEDataModel.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/Regions.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Navigation.h"
#include "views/CApplication.h"
#include "views/CNavSession.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>

namespace {

enum : short { kSelectionTextsID = 136, kROIFileName = 18, kOpenROITitle = 32, kSaveROITitle = 33 };
enum : short { kFitRegionAlert = 274, kFitRegionItem = 1 };

// The open dialog offers all three types, while the save dialog uses only kNRoiFileType.
constexpr std::array<OSType, 3> kROIFileTypes = { kNRoiFileType, kRroiFileType, kTroiFileType };

// False means that the dialog was not confirmed, and *file is then left untouched.
bool AskForROIFile(MFileSpec* file)
{
    CNavSession session;
    session.options.optionFlags = 3;
    session.options.windowTitle = CNavSession::IndexedString(kSelectionTextsID, kOpenROITitle);
    session.MakeGetFileDialog(kROIFileTypes.data(), kROIFileTypes.size());
    if (!session.Run())
        return false;
    *file = session.Chosen();
    return true;
}

bool AskForROISaveFile(MFileSpec* file)
{
    CNavSession session;
    session.options.windowTitle = CNavSession::IndexedString(kSelectionTextsID, kSaveROITitle);
    session.options.saveFileName = CNavSession::IndexedString(kSelectionTextsID, kROIFileName);
    session.MakePutFileDialog(kNRoiFileType);
    if (!session.Run())
        return false;
    *file = session.SaveTarget();
    return true;
}

// QDError reports on the latest QuickDraw work, so this has to follow the region operation
// directly. Only a region that is too big or a lack of memory fails; other codes pass.
void FailOnRegionError()
{
    OSErr error = QDError();
    if (error == rgnTooBigErr || error == memFullErr)
        Failure(error, 0);
}

} // namespace

void CImageSelection::ShrinkSelection(CSelectionTask* task, Point start)
{
    itsView->MapPointToImage(&start, true);
    ShrinkRegionAround(task, start);
}

// The work is done on a copy in image coordinates. A task that keeps its region in screen
// coordinates has it converted on the way in and back again before it is stored. Without a layer,
// or when the shrinking reports no result, the task's region stays as it was.
void CImageSelection::ShrinkRegionAround(CSelectionTask* task, Point imageStart)
{
    CRegion working(task->GetRegion());
    if (!task->IsRegionInImage())
        ScreenToSelection(working);
    Rect frame;
    itsView->GetImageSrcFrame(&frame);
    CLayer* layer = itsView->GetCurrentLayer();
    if (!layer || !ShrinkRegionAroundObject(layer, &frame, working, imageStart, wandTolerance))
        return;
    if (!task->IsRegionInImage())
        SelectionToScreen(working);
    task->SetSelection(working);
}

void CImageSelection::MagicWandClick(Point viewPoint, short modifiers)
{
    Rect dest;
    itsView->GetImageDestFrame(&dest);
    if (viewPoint.h < dest.left || viewPoint.h >= dest.right || viewPoint.v < dest.top || viewPoint.v >= dest.bottom) {
        PostEvent(mouseUp, 0);
        DragNewSelection(viewPoint, modifiers, kRectSelectTool);
        return;
    }
    if (PtInSelection(viewPoint)) {
        DragNewSelection(viewPoint, modifiers, kRectSelectTool);
        return;
    }
    Point seed = viewPoint;
    itsView->MapPointToImage(&seed, true);
    Rect frame;
    itsView->GetImageSrcFrame(&frame);
    CLayer* layer = itsView->GetCurrentLayer();
    if (!layer)
        quorvex_assertion_failed("srcGW", __FILE__, __LINE__);
    // The wand counts from the frame's corner, so the seed is made relative to it and the found
    // region is shifted back. With frame.left at 10, a seed at 35 becomes 25 and the region moves
    // right by 10; for a frame at the origin both steps change nothing.
    seed.h = short(seed.h - frame.left);
    seed.v = short(seed.v - frame.top);
    // The pointer owns the task until it is released to SetTask, so a failure in the fill or in
    // the selection step frees it.
    auto task = std::make_unique<CSelectionTask>(this);
    RgnHandle found = WandFillRegion(layer, &frame, seed, wandTolerance);
    OffsetRgn(found, frame.left, frame.top);
    // Shift adds and Shift with Option subtracts; Option alone still replaces.
    short mode = kSelectReplace;
    if (modifiers & shiftKey)
        mode = (modifiers & optionKey) ? kSelectSubtract : kSelectAdd;
    task->SetDragParams(kMagicWandTool, mode, &dest);
    task->SetSelection(found, true);
    SelectionTask(task.get(), false);
    SetTask(task.release());
}

void CImageSelection::Outline()
{
    // The handle can be disposed at once because filled holds its own region. An empty result
    // leaves the current selection in place.
    RgnHandle filledHandle = FillRegionHoles(itsRegion);
    CRegion filled(filledHandle);
    DisposeRgn(filledHandle);
    if (EmptyRgn(filled))
        return;
    ApplyNewImageTask(filled, kSelectReplace, kRectSelectTool);
}

// CloseRegion works on a copy and errors are checked before the task is applied, so a failure
// leaves the selection as it was. Smooth takes the same steps with OpenRegion.
void CImageSelection::Simplify()
{
    CRegion closed(itsRegion);
    CloseRegion(closed, refinementRadius);
    FailOnRegionError();
    ApplyNewImageTask(closed, kSelectReplace, kRectSelectTool);
}

void CImageSelection::Smooth()
{
    CRegion opened(itsRegion);
    OpenRegion(opened, refinementRadius);
    FailOnRegionError();
    ApplyNewImageTask(opened, kSelectReplace, kRectSelectTool);
}

void CImageSelection::SaveROIToDisk()
{
    if (!SelectionNotEmpty())
        return;
    MFileSpec file;
    if (AskForROISaveFile(&file))
        SaveSelectionAsROIFile(this, file);
}

void CImageSelection::OpenROI()
{
    MFileSpec file;
    if (AskForROIFile(&file))
        OpenROIFileAsSelection(this, file);
}

namespace {

// Offers to fit a region drawn on an image of another frame to the view's frame.
void FitToFrame(CImageView* view, RgnHandle region, const Rect& stored)
{
    Rect current;
    view->GetImageSrcFrame(&current);
    if (EqualRect(&stored, &current))
        return;
    // MapRgn scales as well as moves: from a stored frame 200 wide to a current one 100 wide, both
    // starting at 0, an edge at 50 goes to 25. Any other answer keeps the coordinates from the
    // file.
    if (Alert(kFitRegionAlert, nullptr) == kFitRegionItem)
        MapRgn(region, &stored, &current);
}

} // namespace

OSErr CImageSelection::OpenQuorvexROIFileToRegion(const MFileSpec& spec, RgnHandle region)
{
    Rect stored;
    OSErr error = ReadRroiFile(spec, region, &stored);
    // The stored frame is used only after a successful read.
    if (error == noErr)
        FitToFrame(itsView, region, stored);
    return error;
}

OSErr CImageSelection::OpenNewQuorvexROIFileToRegion(const MFileSpec& spec, RgnHandle region)
{
    Rect stored;
    OSErr error = ReadNRoiFile(spec, region, &stored);
    if (error == noErr)
        FitToFrame(itsView, region, stored);
    return error;
}

// This reader gives back no frame, so no fit is offered as it is for the other two formats.
OSErr CImageSelection::OpenTessivaneROIFileToRegion(const MFileSpec& spec, RgnHandle region)
{
    return ReadTroiFile(spec, region);
}
