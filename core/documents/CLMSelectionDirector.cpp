/*
 * Runs a modal dialog holding a stack of stage rows, and turns the rows into a tSelectInfo handle
 * or rebuilds them from one. Rows are numbered from 1 to stageCount, and each is found again by
 * the view ID kStageID plus its number. The count is changed before the window is resized, because
 * ExtendDialog and ReduceDialog choose which buttons to show from the new count. Rows come and go
 * at the bottom only, which keeps the numbers without gaps.
 */
#include "documents/CLMSelectionDirector.h"

#include "documents/CLSStagePane.h"
#include "documents/LayerSelectInfo.h"
#include "foundation/Failure.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CWindow.h"

namespace {

enum : short { kAreaInset = 16, kAreaTop = 32, kAreaBottom = 50 };
enum : long { kStageID = 'Stg0' };

} // namespace

CLMSelectionDirector::CLMSelectionDirector(short dialogID, CDirectorOwner* owner)
    : CQuorvexDLOGDirector(dialogID, owner, nullptr, nullptr)
    , itsStageArea(nullptr)
    , stageCount(0)
{
    if (!itsWindow)
        Failure(memFullErr, 0);
    ShowItem(kRemoveItem, false);
    Rect port;
    GetPortBounds(itsWindow->GetMacPort(), &port);
    InsetRect(&port, kAreaInset, kAreaInset);
    // On top of the 16 pixel inset, this starts the stage area 48 pixels below the top of the port
    // and ends it 66 above the bottom.
    port.top = short(port.top + kAreaTop);
    port.bottom = short(port.bottom - kAreaBottom);
    itsStageArea = new CPane(itsWindow, itsWindow, short(port.right - port.left), short(port.bottom - port.top),
        port.left, port.top, sizELASTIC, sizELASTIC);
    itsStageArea->SetWantsClicks(true);
}

long CLMSelectionDirector::DoModal()
{
    return DoModalDialog(kOK);
}

CLSStagePane* CLMSelectionDirector::GetStage(short stage)
{
    // The cast gives null both for an ID that is not found and for a view of another class, so
    // callers test the result.
    return dynamic_cast<CLSStagePane*>(itsWindow->FindViewByID(kStageID + stage));
}

void CLMSelectionDirector::DoCommand(long command)
{
    switch (command) {
    case kOK:
    case kCancel:
        CDialogDirector::DoCommand(command);
        break;
    case kAddStage:
        if (stageCount <= kMaxSelectStages - 1)
            InstallStage(short(stageCount + 1));
        break;
    case kRemoveStage:
        DeleteStage();
        break;
    default:
        // The stages' own commands stay with the stages.
        break;
    }
}

void CLMSelectionDirector::InstallStage(short stage)
{
    // Refusing other numbers keeps the IDs consecutive, which GetStage and the loops over the
    // stages depend on.
    if (stage != stageCount + 1 || stage > kMaxSelectStages)
        return;
    stageCount = stage;
    if (stage > 1)
        ExtendDialog();
    LongRect area;
    itsStageArea->GetFrame(&area);
    // Row n lies 38 * (n - 1) pixels down the stage area, so the third starts at 76.
    auto* pane = new (std::nothrow) CLSStagePane(
        itsStageArea, this, short(area.right - area.left - 2), kStageHeight, 0, short(kStageHeight * (stage - 1)));
    FailIfNull(pane);
    pane->SetProperty(short(stage % 9));
    pane->SetID(kStageID + stage);
    // The last row has nothing after it to join, so its And/Or pop-up is hidden and the row above
    // gets its own back.
    pane->HideShowAORMenu(false);
    if (CLSStagePane* previous = GetStage(short(stage - 1)))
        previous->HideShowAORMenu(true);
}

void CLMSelectionDirector::DeleteStage()
{
    // The first row stays: only a second or later one can be removed.
    if (stageCount < 2)
        return;
    if (CLSStagePane* last = GetStage(stageCount)) {
        // The row's rectangle must be taken and erased while the pane still exists to convert it.
        last->Prepare(true);
        LongRect frame;
        last->GetFrame(&frame);
        Rect erase;
        last->FrameToQDR(&frame, &erase);
        EraseRect(&erase);
        last->DeleteObjects();
        delete last;
    }
    --stageCount;
    ReduceDialog();
    CView::ForceNextPrepare();
    if (CLSStagePane* last = GetStage(stageCount))
        last->HideShowAORMenu(false);
}

void CLMSelectionDirector::MoveItem(long id, short dv)
{
    if (auto* pane = dynamic_cast<CPane*>(itsWindow->FindViewByID(id)))
        pane->Offset(0, dv, true);
}

void CLMSelectionDirector::ShowItem(long id, Boolean show)
{
    CView* view = itsWindow->FindViewByID(id);
    if (!view)
        return;
    if (show)
        view->Show();
    else
        view->Hide();
}

void CLMSelectionDirector::ExtendDialog()
{
    // The remove button moves while still hidden, so at the second row it appears in its new
    // place.
    MoveItem(kRemoveItem, kStageHeight);
    if (stageCount > 1)
        ShowItem(kRemoveItem, true);
    for (long id : { 1L, 2L, long(kAddItem), long(kNoteItem) })
        MoveItem(id, kStageHeight);
    if (stageCount > kMaxSelectStages - 1)
        ShowItem(kAddItem, false);
    Rect bounds;
    GetPortBounds(itsWindow->GetMacPort(), &bounds);
    // The strip is the 38 pixels the window is about to gain, measured from the old bottom edge
    // before ChangeSize moves it.
    Rect strip { bounds.bottom, bounds.left, short(bounds.bottom + kStageHeight), bounds.right };
    itsWindow->ChangeSize(short(bounds.right - bounds.left), short(bounds.bottom - bounds.top + kStageHeight));
    itsWindow->Prepare(true);
    EraseRect(&strip);
}

void CLMSelectionDirector::ReduceDialog()
{
    for (long id : { 1L, 2L, long(kAddItem), long(kRemoveItem), long(kNoteItem) })
        MoveItem(id, short(-kStageHeight));
    if (stageCount < kMaxSelectStages)
        ShowItem(kAddItem, true);
    if (stageCount < 2)
        ShowItem(kRemoveItem, false);
    Rect bounds;
    // Read before the resize, these bounds give both the area to erase and the size to shrink
    // from.
    GetPortBounds(itsWindow->GetMacPort(), &bounds);
    itsWindow->Prepare(true);
    EraseRect(&bounds);
    itsWindow->ChangeSize(short(bounds.right - bounds.left), short(bounds.bottom - bounds.top - kStageHeight));
}

tSelectInfo** CLMSelectionDirector::GetSelectionInfo()
{
    // Cleared memory matters: GetStageParams leaves fields it has no value for untouched, and
    // those then read as zero.
    Handle handle = NewHandleClear(SelectInfoSize(stageCount));
    if (!handle)
        return nullptr;
    auto info = reinterpret_cast<tSelectInfo**>(handle);
    (**info).count = stageCount;
    (**info).zero = 0;
    for (short stage = 1; stage <= stageCount; ++stage) {
        if (CLSStagePane* pane = GetStage(stage))
            pane->GetStageParams(StageOf(info, stage - 1));
    }
    return info;
}

void CLMSelectionDirector::SetSelectionInfo(tSelectInfo** info)
{
    if (!info || StoredStageCount(info) < 1)
        return;
    short count = short(std::min<long>(StoredStageCount(info), kMaxSelectStages));
    // Rows that already exist are refilled, since InstallStage ignores their numbers. Stages are
    // numbered from 1 but records from 0.
    for (short stage = 1; stage <= count; ++stage) {
        InstallStage(stage);
        // A copy: making a stage's controls may move memory.
        tStageInfo record = *StageOf(info, stage - 1);
        if (CLSStagePane* pane = GetStage(stage))
            pane->SetStageParams(&record);
    }
}
