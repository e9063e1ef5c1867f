/*
 * Runs the Boolean dialog, in which two pop-ups choose the layers and a third the operation.
 * Messages arrive in ProviderChanged; a new layer or operation leads to UpdateDialog, which has
 * the tool compute the preview image on its own thread and hears of the end by a further message.
 * OK runs the same tool through gBinaryOper to make the new layer. Two flags steer the messages:
 * initialised is off while the dialog is set up, torn down or matching its panes, and finalRun
 * keeps the real run from touching the preview.
 */
#include "CBooleanOperDlg.h"

#include "CBinaryOper.h"

#include "controls/CBetterPopupPane.h"
#include "controls/CProgress.h"
#include "controls/CProgressBarPane.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CGWorldPreviewPane.h"
#include "documents/CLayerPopupPane.h"
#include "documents/CLayerPreviewPane.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CDeepGrayGWorld.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "plugin-host/CPlugLoader.h"
#include "views/CWindow.h"

#include <string>

namespace {

constexpr unsigned long kBinaryLayers = 2;
constexpr short kBooleanProgressTitle = 2;
constexpr short kProgressDelay = 180;

// Gives null when the module does not exist; the document is taken from the first word of the
// info.
CBenchMainDocument* FrontDocument()
{
    if (!gBinaryOper)
        return nullptr;
    tImageDocInfo info {};
    gBinaryOper->GetImageDocInfo(&info);
    return reinterpret_cast<CBenchMainDocument*>(info.words[0]);
}

bool IsBinary(const CLayer* layer)
{
    return layer && layer->GetLayerType() == kMarkerLayer;
}

} // namespace

CBooleanOperDlg::CBooleanOperDlg(short dialogID, CDirectorOwner* owner, CBenchMainDocument* given)
    : CQuorvexDLOGDirector(dialogID, owner, gBinaryOper ? gBinaryOper->GetPlugIn() : nullptr,
          gBinaryOper ? gBinaryOper->GetClassRegistry() : nullptr)
    , document(given ? given : FrontDocument())
{
    QX_ASSERT(document);
    CLayerManager* manager = document->GetLayerManager();
    CLayer* current = manager->GetTopLayer();
    auto* lhsPreview = Item<CLayerPreviewPane>(kBooleanLhsPreviewItem);
    auto* rhsPreview = Item<CLayerPreviewPane>(kBooleanRhsPreviewItem);
    resultPreview = Item<CGWorldPreviewPane>(kBooleanResultPreviewItem);
    {
        CLayerLocker lock(current, false);
        Rect bounds;
        current->GetImage()->GetSize(&bounds);
        // The preview starts as a clone of the top layer's image, so it has that layer's size and
        // pixel kind when the tool writes into it.
        previewImage.reset(current->GetImage()->Clone(&bounds));
        FailIfNull(previewImage.get());
    }
    resultPreview->SetGWorld(previewImage.get());
    lhsPopup = Item<CLayerPopupPane>(kBooleanLhsPopupItem);
    lhsPopup->SetLayerManager(manager);
    rhsPopup = Item<CLayerPopupPane>(kBooleanRhsPopupItem);
    // Only the right pop-up is given criteria. The left layer may be of another type, which is why
    // the feature operations are switched on and off by its type.
    rhsPopup->SetCriteria(kBinaryLayers);
    rhsPopup->SetLayerManager(manager);
    rhsPreview->SetLayer(rhsPopup->GetSelectedLayer());
    lhsPreview->SetLayer(current);
    lhsPopup->SelectByLayer(current);
    lhsPreview->DependUpon(lhsPopup);
    rhsPreview->DependUpon(rhsPopup);
    auto* progress = dynamic_cast<CProgressBarPane*>(FindViewByID(kBooleanProgressItem));
    QX_ASSERT(progress);
    progress->SetAutoHide(true);
    progress->SetStageProcess(tool.GetStagedProcess());
    DependUpon(&tool);
    operation = kBooleanAND;
    // Messages sent during the set-up went to the base class alone, so the first preview has to be
    // started by hand once the flag is on.
    initialised = true;
    SelectedLayerChanged();
}

CBooleanOperDlg::~CBooleanOperDlg()
{
    // Messages sent while the tool is being stopped now go to the base class and no longer reach
    // the handlers here.
    initialised = false;
    // The tool's run ends before the images it works on go.
    tool.Terminate(false);
    // The pane was given a plain pointer to previewImage, which is freed with this object, so the
    // pane lets go of it first.
    if (resultPreview)
        resultPreview->SetGWorld(nullptr);
}

// Fails when the item is not a pane of the wanted type, so callers use the result without a null
// test.
template <class Pane> Pane* CBooleanOperDlg::Item(short item)
{
    auto* pane = dynamic_cast<Pane*>(ItemView(item, resNotFound));
    if (!pane)
        Failure(resNotFound, 0);
    return pane;
}

CLayer* CBooleanOperDlg::Lhs()
{
    return lhsPopup->GetSelectedLayer();
}

CLayer* CBooleanOperDlg::Rhs()
{
    return rhsPopup->GetSelectedLayer();
}

void CBooleanOperDlg::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    // The base class sees messages only while the flag is off; afterwards they are handled here,
    // and reasons not listed are dropped.
    if (!initialised) {
        CQuorvexDLOGDirector::ProviderChanged(provider, reason, info);
        return;
    }
    switch (reason) {
    case 'GWPd':
    case 'GWPm': {
        auto* pane = dynamic_cast<CGWorldPreviewPane*>(provider);
        QX_ASSERT(pane);
        PreviewPaneChanged(pane, reason);
        break;
    }
    case 'LPsc':
        SelectedLayerChanged();
        break;
    case 'POP0':
        // Other pop-ups may send the same message, so the sender is checked. The item number is
        // used directly as the operation, so the order of the menu items must match the values of
        // TBooleanInfo.
        if (provider == FindViewByID(kBooleanOperatorItem)) {
            operation = TBooleanInfo(*static_cast<short*>(info));
            UpdateDialog();
        }
        break;
    case kToolFinished:
        // The final run writes to a new layer, so the preview has nothing new to show.
        if (!finalRun)
            RedrawSubview(kBooleanResultPreviewItem);
        break;
    case kToolFailed:
        ThreadException(*static_cast<SInt16*>(info));
        break;
    default:
        break;
    }
}

void CBooleanOperDlg::SelectedLayerChanged()
{
    CLayer* lhs = Lhs();
    if (!lhs)
        return;
    {
        CLayerLocker lock(lhs, false);
        const bool deepLhs = dynamic_cast<CDeepGrayGWorld*>(lhs->GetImage()) != nullptr;
        const bool deepPreview = dynamic_cast<CDeepGrayGWorld*>(previewImage.get()) != nullptr;
        // The result is written in the left layer's pixel kind, so changing between deep gray and
        // other images needs a new preview image.
        if (deepLhs != deepPreview) {
            // The order matters: the tool stops writing to the old image, the pane is given the
            // clone, and only the move at the end frees the old image.
            tool.Terminate(false);
            Rect bounds;
            lhs->GetImage()->GetSize(&bounds);
            std::unique_ptr<CGWorld> clone(lhs->GetImage()->Clone(&bounds));
            FailIfNull(clone.get());
            resultPreview->SetGWorld(clone.get());
            previewImage = std::move(clone);
        }
    }
    EnableOperationsBasedOnLhsLayerType();
    auto* operators = dynamic_cast<CBetterPopupPane*>(FindViewByID(kBooleanOperatorItem));
    QX_ASSERT(operators);
    // A feature operation cannot stay chosen over a left layer that is not binary. Feature AND
    // falls back to AND, and otherwise it was feature NAND, which falls back to NAND.
    if (!IsBinary(lhs) && CBooleanOperTool::IsFeatureOperation(TBooleanInfo(operators->GetSelectedItem()))) {
        // The pop-up's own message brings the operation and the preview up to date.
        operators->SetSelectedItem(operators->GetSelectedItem() == kBooleanFeatureAND ? kBooleanAND : kBooleanNAND, true);
        return;
    }
    UpdateDialog();
}

void CBooleanOperDlg::EnableOperationsBasedOnLhsLayerType()
{
    auto* operators = dynamic_cast<CBetterPopupPane*>(FindViewByID(kBooleanOperatorItem));
    QX_ASSERT(operators);
    const bool binary = IsBinary(Lhs());
    operators->SetItemState(kBooleanFeatureAND, binary);
    operators->SetItemState(kBooleanFeatureNAND, binary);
}

// Does nothing until both layers are chosen. With the tool on its own thread the result comes
// later as kToolFinished or kToolFailed; a failure raised by the call itself is handled in the
// same way as the latter.
void CBooleanOperDlg::UpdateDialog()
{
    CLayer* lhs = Lhs();
    CLayer* rhs = Rhs();
    if (!lhs || !rhs)
        return;
    CLayerLocker lhsLock(lhs, false);
    CLayerLocker rhsLock(rhs, false);
    resultPreview->SetGWForeColor(lhs->GetMarkerColour());
    try {
        tool.BooleanProcess(lhs->GetImage(), rhs->GetImage(), previewImage.get(), operation, kUseOwnThread);
    } catch (const CException& failure) {
        ThreadException(SInt16(failure.error));
    }
}

// Gives the other two preview panes the source rectangle of the one that changed, and its mode
// only when the mode was the change.
void CBooleanOperDlg::PreviewPaneChanged(CGWorldPreviewPane* pane, long change)
{
    const Rect source = pane->GetSourceRect();
    const short mode = pane->GetMode();
    CGWorldPreviewPane* panes[] = { Item<CGWorldPreviewPane>(kBooleanLhsPreviewItem),
        Item<CGWorldPreviewPane>(kBooleanRhsPreviewItem), resultPreview };
    // Setting the others can make them send the same messages. With the flag off these go to the
    // base class instead of coming back here and starting another round.
    initialised = false;
    for (CGWorldPreviewPane* other : panes) {
        if (other == pane)
            continue;
        if (change == 'GWPm')
            other->SetMode(mode);
        other->SetSourceRect(source);
        other->Refresh();
    }
    initialised = true;
}

void CBooleanOperDlg::DoCommand(long command)
{
    if (!initialised) {
        CQuorvexDLOGDirector::DoCommand(command);
        return;
    }
    switch (command) {
    case kOKCommand:
        if (itsWindow)
            itsWindow->Hide();
        EnableTheMenus();
        try {
            // A run cancelled by the user closes the dialog as if Cancel had been chosen; any
            // other failure is passed on to the caller. Either way finalRun is reset first, so
            // that later messages count as preview messages again.
            DoLogicalOperation();
        } catch (const CException& failure) {
            finalRun = false;
            if (failure.error != userCanceledErr)
                throw;
            EndDialog(kCancelCommand, false);
            return;
        }
        finalRun = false;
        EndDialog(kOKCommand, false);
        break;
    case kCancelCommand:
        EndDialog(kCancelCommand, false);
        break;
    default:
        break;
    }
}

void CBooleanOperDlg::DoLogicalOperation()
{
    CLayer* lhs = Lhs();
    CLayer* rhs = Rhs();
    if (!lhs || !rhs || !gBinaryOper)
        Failure(paramErr, 0);
    TAutoBoolOperInfo info;
    info.operation = operation;
    info.bringToTop = 1;
    CBetterString title;
    {
        CPlugLoader own(gBinaryOper);
        title = CBetterString(short(gRB + kDialogTextsOffset), kBooleanProgressTitle);
    }
    CProgress progress(100, title, 0, kProgressDelay);
    progress.SetStageProcess(tool.GetStagedProcess());
    // Set before the run starts, because messages from the tool can arrive during it and must
    // leave the preview alone.
    finalRun = true;
    // A length byte of 0 makes an empty Pascal string, so the new layer gets the document's next
    // layer name.
    Str255 noName = { 0 };
    gBinaryOper->DoUnvalidatedBooleanOper(lhs, rhs, noName, info, &tool);
}

// Handles failures from the tool's messages and from starting a preview. A failed preview is
// blanked so that no earlier or half-made result stays on view. The two feature errors are
// reported with the name of the layer concerned, a cancellation passes silently, and other errors
// get the general report.
void CBooleanOperDlg::ThreadException(SInt16 error)
{
    if (!finalRun && previewImage) {
        {
            CGWLocker lock(previewImage.get(), false);
            previewImage->Clear();
        }
        RedrawSubview(kBooleanResultPreviewItem);
    }
    if (error == gRB + kErrFeaturesLhs || error == gRB + kErrFeaturesRhs)
        gBinaryOper->ReportLayerFailure(error == gRB + kErrFeaturesLhs ? Lhs() : Rhs());
    else if (error != userCanceledErr)
        ReportFailure(-1, nullptr);
}
