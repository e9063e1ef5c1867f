/*
 * Keeps one kernel object in step with everything that shows or uses it: the table edits it, the
 * settings pane and its data tool load and save it, and the size boxes, cell label and preview
 * reflect it. Commands and notifications change the kernel first and then refresh the views. Cell
 * edits only set previewDue, and Dawdle runs the preview once that time has come; loading or
 * normalising filters at once. Confirm starts ProcessLayers, and DoLayer filters a layer. While
 * initialising is set, loads start no preview.
 */
#include "CKernelFiltersDlg.h"

#include "CBetterSettingSaverUI.h"
#include "CFilters.h"
#include "CKernelDataTool.h"
#include "CKernelFilterTable.h"
#include "CROIPreviewPane.h"
#include "FiltersResources.h"

#include "controls/CBetterScrollPane.h"
#include "controls/CColourTextPane.h"
#include "controls/CSettingSaverUI.h"
#include "controls/CValidatedText.h"
#include "documents/CBenchMainDocument.h"
#include "image/CImageSelection.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Events.h"
#include "views/CControl.h"
#include "foundation/CBetterString.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "views/C3DPaneBorder.h"
#include "views/CApplication.h"
#include "views/CWindow.h"

#include <string>

namespace {

enum : short { kCellLabel = 3, kUndoName = 4, kDisplayBorder = 207 };
// In ticks of about a sixtieth of a second: half a second after opening, three seconds after an
// edit.
enum : UInt32 { kOpeningDelay = 30, kEditDelay = 180 };

CBetterString Number(long n)
{
    return CBetterString(std::to_string(n).c_str());
}

} // namespace

CKernelFiltersDlg::CKernelFiltersDlg(short dialogID, CDirectorOwner* owner, CBenchMainDocument* document)
    : CFiltersDlgDirector(dialogID, owner, document)
{
    CKernelFilterTable* theTable = dynamic_cast<CKernelFilterTable*>(FindViewByID(kTableItem));
    QX_ASSERT(theTable);
    table = theTable;
    CBetterScrollPane* theScroll = dynamic_cast<CBetterScrollPane*>(FindViewByID(kScrollItem));
    QX_ASSERT(theScroll);
    theScroll->DependUpon(table);
    table->SetKernelFilter(kernel);
    theScroll->InstallPanorama(table);
    table->SetScrollPane(theScroll);
    // Added only after SetKernelFilter has made its first selection, so that notification does not
    // reach the dialog; UpdateCurrentCellLbl below fills the label instead.
    table->AddDependent(this);
    columnDisplay = MakeSizeDisplay(kColumnsItem);
    rowDisplay = MakeSizeDisplay(kRowsItem);
    MakePreview(kPreviewPaneItem, kSwitcherItem);
    SetUpChoices();
    if (selection && selection->SelectionNotEmpty())
        region = RegionToFilter(*previewImage);
    settingsPane = dynamic_cast<CBetterSettingSaverUI*>(FindViewByID(kSettingsItem));
    if (!settingsPane)
        Failure(memFullErr, 0);
    settingsPane->AddDependent(this);
    auto* tool = new CKernelDataTool(gFilters, &kernel);
    tool->AddDependent(this);
    settingsPane->AttachDataTool(tool);
    // The pane and the tool both have this dialog as a dependant by now, so what they report as
    // loaded passes through ProviderChanged into the table. initialising is still set, so the
    // preview waits for the request below.
    settingsPane->LoadLastSelection();
    initialising = false;
    table->ScrollToCentre();
    RequestPreviewUpdate(kOpeningDelay);
    UpdateSizeBoxes();
    UpdateCurrentCellLbl();
    if (table->GetCellEditor())
        table->GetCellEditor()->BecomeGopher(true);
}

CKernelFiltersDlg::~CKernelFiltersDlg()
{
    // previewImage is released after this body has run, so the pane must let go of it first.
    if (previewPane)
        previewPane->SetGWorld(nullptr);
}

CColourTextPane* CKernelFiltersDlg::MakeSizeDisplay(short item)
{
    CPane* underlyingPane = dynamic_cast<CPane*>(FindViewByID(item));
    QX_ASSERT(underlyingPane);
    short width = 0, height = 0;
    underlyingPane->GetLengths(&width, &height);
    auto* display = new CColourTextPane(underlyingPane, this, width, height, 0, 0, sizELASTIC, sizELASTIC, false);
    display->SetAlign(teCenter);
    display->SetForeColour(0, 0, 0);
    underlyingPane->SetBorder(new C3DPaneBorder(kDisplayBorder));
    return display;
}

void CKernelFiltersDlg::UpdateSizeBoxes()
{
    if (columnDisplay)
        columnDisplay->SetText(Number(kernel.GetColumns()), smTruncEnd, true);
    if (rowDisplay)
        rowDisplay->SetText(Number(kernel.GetRows()), smTruncEnd, true);
}

void CKernelFiltersDlg::UpdateCurrentCellLbl()
{
    if (!FindViewByID(kCellLabelItem))
        Failure(memFullErr, 0);
    const CKernelFilterTable::KernelCell cell = table->GetSelectedKernelCell();
    CBetterString label(short(gRB + kMedianDialogOffset), kCellLabel);
    label.Replace("%1", Number(cell.x));
    label.Replace("%2", Number(cell.y));
    SetTextItemText(kCellLabelItem, label);
}

// The kernel changes first because the table and the size boxes read their sizes from it. Asking
// for a preview is left to the caller.
void CKernelFiltersDlg::ChangeSize(long rows, long columns)
{
    kernel.ChangeSize(rows, columns);
    table->FilterHasChanged();
    settingsPane->SavePossibleNotify();
    UpdateSizeBoxes();
}

// A later request replaces the earlier one, so quick edits are filtered once: with 180 ticks,
// edits at 1000 and 1100 give a single preview at 1280 or soon after.
void CKernelFiltersDlg::RequestPreviewUpdate(UInt32 ticks)
{
    previewDue = TickCount() + ticks;
}

void CKernelFiltersDlg::UpdatePreview()
{
    RefreshPreviewImage();
    std::unique_ptr<CRegion> limit = RegionToFilter(*previewImage);
    // The qualified name calls CKernelFilter's version directly, whatever CBetterKernelFilter
    // overrides.
    kernel.CKernelFilter::ApplyFilter(previewImage.get(), nullptr, limit.get());
    if (previewPane)
        previewPane->Refresh();
}

void CKernelFiltersDlg::Dawdle(SInt32* maxSleep)
{
    if (previewDue != kNoPreviewDue && TickCount() >= previewDue) {
        // Cleared before the work, so a preview that fails is not started again on the next call.
        previewDue = kNoPreviewDue;
        UpdatePreview();
        if (table->GetCellEditor())
            table->GetCellEditor()->BecomeGopher(true);
    }
    if (previewPane)
        previewPane->Dawdle(maxSleep);
    if (itsWindow)
        itsWindow->Prepare(false);
}

void CKernelFiltersDlg::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    switch (reason) {
    case CSettingSaverUI::kSetLoaded:
        kernel.LoadFrom(static_cast<Handle>(info));
        [[fallthrough]];
    // A built-in kernel is already in place when its tool reports it, whereas a saved set has to
    // be read from the handle first. Both then need the same refresh.
    case kBuiltInKernelLoaded:
        table->NewFilterHasBeenLoaded();
        UpdateSizeBoxes();
        if (!initialising)
            UpdatePreview();
        return;
    case CSettingSaverUI::kSetSaving:
        // Commits what is still in the cell editor, so that the saved set contains it.
        table->MakeFilterUpToDate();
        kernel.SaveTo(static_cast<Handle>(info));
        return;
    case kKernelValueEdited:
        RequestPreviewUpdate(kEditDelay);
        settingsPane->SavePossibleNotify();
        return;
    case kTableSelectionChanged:
        if (provider == table)
            UpdateCurrentCellLbl();
        return;
    case kControlValueChanged:
        if (!initialising && (provider == FindViewByID(kPreviewItem) || provider == FindViewByID(kWithinSelectionItem)))
            UpdatePreview();
        if (!initialising && previewPane)
            previewPane->SetAntsShown(WithinSelection());
        return;
    }
    CFiltersDlgDirector::ProviderChanged(provider, reason, info);
}

void CKernelFiltersDlg::DoCommand(long command)
{
    const long b = gRB;
    if (command == b + kAddRowsOffset) {
        // Sizes are odd and move by two, which keeps a centre cell. With a limit of 21, 19 passes
        // and becomes 21, while 21 fails the test.
        if (kernel.GetRows() <= CBetterKernelFilter::kLargest - 1)
            ChangeSize(kernel.GetRows() + 2, kernel.GetColumns());
    } else if (command == b + kAddColumnsOffset) {
        if (kernel.GetColumns() <= CBetterKernelFilter::kLargest - 1)
            ChangeSize(kernel.GetRows(), kernel.GetColumns() + 2);
    } else if (command == b + kRemoveRowsOffset) {
        if (kernel.GetRows() > CBetterKernelFilter::kSmallest) {
            ChangeSize(kernel.GetRows() - 2, kernel.GetColumns());
            RequestPreviewUpdate(kEditDelay);
        }
    } else if (command == b + kRemoveColumnsOffset) {
        if (kernel.GetColumns() > CBetterKernelFilter::kSmallest) {
            ChangeSize(kernel.GetRows(), kernel.GetColumns() - 2);
            RequestPreviewUpdate(kEditDelay);
        }
    } else if (command == b + kNormaliseOffset) {
        kernel.Normalise();
        // Refills the editor from the normalised values and returns to the centre cell; a stale
        // number in the editor could otherwise be written back over them.
        table->NewFilterHasBeenLoaded();
        settingsPane->SavePossibleNotify();
        UpdatePreview();
    } else if (command == kOKCommand) {
        Confirm();
    } else {
        CFiltersDlgDirector::DoCommand(command);
    }
}

void CKernelFiltersDlg::Confirm()
{
    // No preview may fall due while the layers are being filtered.
    previewDue = kNoPreviewDue;
    table->MakeFilterUpToDate();
    if (itsWindow)
        itsWindow->Hide();
    try {
        ProcessLayers(kUndoName, nullptr);
    } catch (const CException& failure) {
        // A cancelled run ends the dialog with kCancelCommand; other failures go on to end it with
        // kOKCommand.
        if (failure.error == userCanceledErr) {
            EndDialog(kCancelCommand, true);
            return;
        }
        // The window is hidden already: the dialog ends, after saying why unless the user stopped it.
        if (failure.error != kSilentFailure && gApplication)
            gApplication->ReportException(short(failure.error), failure.message);
    }
    EndDialog(kOKCommand, false);
}

void CKernelFiltersDlg::DoLayer(CLayer* layer)
{
    FailIfNull(layer);
    // The lock lasts to the end of the method, so it still holds while dependants react to the
    // broadcast.
    CLayerLocker lock(layer, true);
    std::unique_ptr<CRegion> limit = RegionToFilter(*layer->GetImage());
    kernel.CKernelFilter::ApplyFilter(layer->GetImage(), nullptr, limit.get());
    if (CLayerManager* manager = layer->GetManager())
        manager->BroadcastChange(kLayerImageChanged, layer);
    document->SetChanged(true);
}
