/*
 * Connects the controls of the dialog to a TErosionInfo and keeps a preview of its effect up to
 * date. Clicks and edits arrive through DoCommand and ProviderChanged, are written to settings and
 * end in UpdateDialog, which starts the tool on its own thread with previewImage as the result.
 * The tool reports back through ProviderChanged, which redraws the preview or passes the error to
 * ThreadException. OK runs the same tool once more through gBinaryOper, with finalRun set so that
 * the preview is left alone. Messages are ignored while initialised is false, which covers
 * construction and destruction.
 */
#include "CErosionDlg.h"

#include "CBinaryOper.h"

#include "controls/CCheckBox.h"
#include "controls/CProgress.h"
#include "controls/CProgressBarPane.h"
#include "controls/CValidatedText.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CGWorldPreviewPane.h"
#include "documents/CLayerPopupPane.h"
#include "documents/CLayerPreviewPane.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "image/CGWLocker.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "plugin-host/CPlugLoader.h"
#include "views/CControl.h"
#include "views/CEditText.h"
#include "views/CPane.h"
#include "views/CWindow.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr unsigned long kBinaryLayers = 2;
constexpr short kErosionProgressTitle = 3;
constexpr short kProgressDelay = 180;

// Gives null when the plug-in object does not exist. The document pointer travels as a plain word
// in the info record, hence the cast.
CBenchMainDocument* FrontDocument()
{
    if (!gBinaryOper)
        return nullptr;
    tImageDocInfo info {};
    gBinaryOper->GetImageDocInfo(&info);
    return reinterpret_cast<CBenchMainDocument*>(info.words[0]);
}

// The mask bit of neighbour box k (0..7): the centre (bit 4) has no box.
unsigned NeighbourBit(short box)
{
    // Boxes 23 to 26 give bits 0 to 3 and boxes 27 to 30 give bits 5 to 8, so all eight together
    // make 0x1EF.
    const short k = short(box - kFirstNeighbourItem);
    return 1u << (k < 4 ? k : k + 1);
}

} // namespace

CErosionDlg::CErosionDlg(short dialogID, CDirectorOwner* owner, CBenchMainDocument* given)
    : CQuorvexDLOGDirector(dialogID, owner, gBinaryOper ? gBinaryOper->GetPlugIn() : nullptr,
          gBinaryOper ? gBinaryOper->GetClassRegistry() : nullptr)
    , document(given ? given : FrontDocument())
{
    QX_ASSERT(document);
    CLayerManager* manager = document->GetLayerManager();
    auto* layerPreview = Item<CLayerPreviewPane>(kErosionLayerPreviewItem);
    auto* popup = Item<CLayerPopupPane>(kErosionLayerPopupItem);
    popup->SetCriteria(kBinaryLayers);
    popup->SetLayerManager(manager);
    CLayer* current = manager->GetTopLayer();
    // The top layer is preselected only if it is a marker layer; otherwise the popup keeps the
    // selection it made itself.
    if (current && current->GetLayerType() == kMarkerLayer)
        popup->SelectByLayer(current);
    layerPreview->SetLayer(popup->GetSelectedLayer());
    // Lets the layer preview follow later choices in the popup without help from this class.
    layerPreview->DependUpon(popup);
    auto* resultPreview = Item<CGWorldPreviewPane>(kErosionResultPreviewItem);
    CLayer* source = Source();
    // Without a selectable binary layer there is nothing to preview, so construction fails here.
    if (!source)
        Failure(paramErr, 0);
    {
        CLayerLocker lock(source, false);
        Rect bounds;
        source->GetImage()->GetSize(&bounds);
        // The clone serves as a result image of the same size as the source. The dialog owns it,
        // and the pane below only points to it.
        previewImage.reset(source->GetImage()->Clone(&bounds));
        FailIfNull(previewImage.get());
    }
    resultPreview->SetGWorld(previewImage.get());
    auto* progress = dynamic_cast<CProgressBarPane*>(FindViewByID(kErosionProgressItem));
    QX_ASSERT(progress);
    progress->SetAutoHide(true);
    progress->SetStageProcess(tool.GetStagedProcess());
    const struct {
        short item;
        double minimum, maximum, value;
    } fields[] = { { kIterationsItem, 0, kMaxIterations, 1 }, { kCountItem, 0, kMaxNeighbourCount, 0 },
        { kAlternateCountItem, 0, kMaxNeighbourCount, 1 } };
    for (const auto& field : fields) {
        auto* text = Item<CValidatedText>(field.item);
        text->SetFPRange(field.minimum, field.maximum);
        text->SetFPValue(field.value);
    }
    // From here on the end or failure of a run reaches ProviderChanged.
    DependUpon(&tool);
    // The fields and buttons are set while messages are still ignored, so their values are not
    // copied into settings. What they show must therefore agree with the defaults of TErosionInfo.
    settings = TErosionInfo();
    SetupDefaultDisplay();
    // Set only when every view and the preview image are in place, because the handlers use them
    // without further checks. The call after it starts the first preview.
    initialised = true;
    UpdateDialog();
}

CErosionDlg::~CErosionDlg()
{
    // The order matters: messages are shut off, then the thread that writes into previewImage is
    // ended, then the pane lets go of the image. The members are destroyed before the base class,
    // so the pane would otherwise be left pointing at a freed image.
    initialised = false;
    tool.Terminate(false);
    // A plain cast is used in place of Item, which raises a failure for a missing view and must
    // not do so in a destructor.
    if (auto* preview = dynamic_cast<CGWorldPreviewPane*>(FindViewByID(kErosionResultPreviewItem)))
        preview->SetGWorld(nullptr);
}

// Never returns null: a missing item and one of another class both fail with resNotFound, so
// callers use the result directly.
template <class Pane> Pane* CErosionDlg::Item(short item)
{
    auto* pane = dynamic_cast<Pane*>(ItemView(item, resNotFound));
    if (!pane)
        Failure(resNotFound, 0);
    return pane;
}

CLayer* CErosionDlg::Source()
{
    return Item<CLayerPopupPane>(kErosionLayerPopupItem)->GetSelectedLayer();
}

// Unlike Item, this passes over a missing view in silence.
void CErosionDlg::EnableItem(short item, bool on)
{
    if (CView* view = FindViewByID(item)) {
        if (on)
            view->Enable();
        else
            view->Disable();
        if (auto* pane = dynamic_cast<CPane*>(view))
            pane->Refresh();
    }
}

void CErosionDlg::SetupDefaultDisplay()
{
    Item<CControl>(kOpeningItem)->SetValue(1);
    Item<CControl>(kInvertedCopyItem)->SetValue(1);
    Item<CControl>(kFlagBoxItem)->SetValue(0);
    Item<CControl>(kAlternateBoxItem)->SetValue(0);
    ActivateNumberOfNeighboursViews(false);
    ActivateAlternateNumberOfNeighboursViews(false);
    for (short box = kFirstNeighbourItem; box <= kLastNeighbourItem; ++box)
        Item<CControl>(box)->SetValue(1);
    EnableItem(kMethod2ViewItem, false);
}

void CErosionDlg::RadioButtonSelected(short item)
{
    // The five operation buttons follow the order of the operation codes, so item 7 gives kOpening
    // + 2. Inserting a button or a code means changing both lists.
    if (item >= kOpeningItem && item <= kFeatureDilationItem)
        settings.operation = UInt8(item - kOpeningItem + kOpening);
    else if (item == kInvertedCopyItem) {
        // Each method has its own group of controls; choosing one enables that group and disables
        // the other two.
        settings.method = kInvertedCopy;
        EnableItem(kMethod0ViewItem, true);
        EnableItem(kMethod2ViewItem, false);
        ActivateNumberOfNeighboursViews(false);
    } else if (item == kAllNeighboursItem) {
        settings.method = kAllNeighbours;
        EnableItem(kMethod0ViewItem, false);
        EnableItem(kMethod2ViewItem, false);
        ActivateNumberOfNeighboursViews(true);
    } else if (item == kChosenNeighboursItem) {
        settings.method = kChosenNeighbours;
        EnableItem(kMethod0ViewItem, false);
        EnableItem(kMethod2ViewItem, true);
        ActivateNumberOfNeighboursViews(false);
    } else
        QX_ASSERT(false);
    Item<CControl>(item)->SetValue(1);
    UpdateDialog();
}

void CErosionDlg::CheckBoxValueChanged(CCheckBox* box)
{
    QX_ASSERT(box);
    if (box == FindViewByID(kAlternateBoxItem)) {
        settings.alternate = box->IsChecked() ? 1 : 0;
        ActivateAlternateNumberOfNeighboursViews(settings.alternate != 0);
    } else if (box == FindViewByID(kFlagBoxItem))
        settings.flag = box->IsChecked() ? 1 : 0;
    // The mask is built anew from all eight boxes whichever box changed, so it cannot drift from
    // what is shown. With only the first box off it is 0x1EE.
    unsigned mask = 0;
    for (short item = kFirstNeighbourItem; item <= kLastNeighbourItem; ++item)
        if (Item<CCheckBox>(item)->IsChecked())
            mask |= NeighbourBit(item);
    settings.neighbourMask = SInt16(mask);
    UpdateDialog();
}

void CErosionDlg::ActivateNumberOfNeighboursViews(bool on)
{
    EnableItem(kCountViewItem, on);
    EnableItem(kAlternateBoxItem, on);
    ActivateEditTextProperly(Item<CEditText>(kCountItem), on);
    // The alternate count is usable only when its group is active and its box is ticked, so
    // switching back to this method restores the state the box shows.
    ActivateAlternateNumberOfNeighboursViews(on && Item<CCheckBox>(kAlternateBoxItem)->IsChecked());
}

void CErosionDlg::ActivateAlternateNumberOfNeighboursViews(bool on)
{
    EnableItem(kAlternateCountViewItem, on);
    ActivateEditTextProperly(Item<CEditText>(kAlternateCountItem), on);
}

void CErosionDlg::ActivateEditTextProperly(CEditText* field, bool on)
{
    QX_ASSERT(field);
    // The field also stops taking clicks, in addition to being disabled.
    field->SetWantsClicks(on);
    if (on)
        field->Enable();
    else
        field->Disable();
    field->Refresh();
}

void CErosionDlg::EditTextValueChanged()
{
    // All three fields are read again on any edit. A field that does not hold a number gives NaN
    // and leaves its setting as it was.
    const double iterations = Item<CValidatedText>(kIterationsItem)->GetFPValue();
    // The value is limited while still a double, because converting one outside the SInt16 range
    // is undefined. Fractions are cut off: 2.7 becomes 2 and -3 becomes 0.
    if (!std::isnan(iterations))
        settings.iterations = iterations < iterationLimit ? SInt16(std::max(iterations, 0.0)) : SInt16(iterationLimit);
    const double count = Item<CValidatedText>(kCountItem)->GetFPValue();
    if (!std::isnan(count))
        settings.count = count < kMaxNeighbourCount ? SInt16(std::max(count, 0.0)) : kMaxNeighbourCount;
    const double alternate = Item<CValidatedText>(kAlternateCountItem)->GetFPValue();
    if (!std::isnan(alternate))
        settings.alternateCount = alternate < kMaxNeighbourCount ? SInt16(std::max(alternate, 0.0)) : kMaxNeighbourCount;
    UpdateDialog();
}

void CErosionDlg::IncreaseFieldBy(short item, SInt8 step)
{
    auto* field = Item<CValidatedText>(item);
    const double value = field->GetFPValue() + step;
    // A step past either end is dropped: at 0 passes, a step of -1 gives -1 and the field stays at
    // 0. NaN fails both comparisons, so an unreadable field is not touched either.
    if (value >= field->GetMinimumValue() && value <= field->GetMaximumValue()) {
        field->SetFPValue(value);
        field->Refresh();
    }
    const double now = field->GetFPValue();
    // The setting is taken from the field after the step, whether or not it moved; an unreadable
    // field counts as 0.
    const SInt16 taken = std::isnan(now) ? 0 : SInt16(now);
    switch (item) {
    case kCountItem:
        settings.count = taken;
        break;
    case kAlternateCountItem:
        settings.alternateCount = taken;
        break;
    case kIterationsItem:
        settings.iterations = taken;
        break;
    default:
        QX_ASSERT(false);
    }
    UpdateDialog();
}

void CErosionDlg::UpdateDialog()
{
    CLayer* source = Source();
    if (!source)
        return;
    auto* preview = Item<CGWorldPreviewPane>(kErosionResultPreviewItem);
    CLayerLocker lock(source, false);
    preview->SetGWForeColor(source->GetMarkerColour());
    try {
        // Starting a run ends the previous one, so quick changes do not pile up and only the
        // latest settings reach the preview.
        tool.ErosionProcess(source->GetImage(), previewImage.get(), settings, kUseOwnThread);
    } catch (const CException& failure) {
        // A failure raised while the run is being set up comes out of the call itself, not as a
        // kToolFailed message, so it is sent to the same handler here.
        ThreadException(SInt16(failure.error));
    }
}

void CErosionDlg::PreviewPaneChanged(CGWorldPreviewPane* pane, long change)
{
    // Changing the other pane can make it announce a change in turn, which would come back here. A
    // pane already in the list is being handled further up the call chain, so the exchange ends
    // there.
    if (std::find(synchronising.begin(), synchronising.end(), pane) != synchronising.end())
        return;
    synchronising.push_back(pane);
    CGWorldPreviewPane* other = pane == FindViewByID(kErosionLayerPreviewItem)
        ? Item<CGWorldPreviewPane>(kErosionResultPreviewItem)
        : Item<CGWorldPreviewPane>(kErosionLayerPreviewItem);
    // The mode is copied only when it was the thing that changed; the visible part is copied in
    // both cases.
    if (change == 'GWPm')
        other->SetMode(pane->GetMode());
    other->SetSourceRect(pane->GetSourceRect());
    other->Refresh();
    synchronising.pop_back();
}

void CErosionDlg::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (!initialised)
        return;
    switch (reason) {
    case 'GWPd':
    case 'GWPm': {
        auto* pane = dynamic_cast<CGWorldPreviewPane*>(provider);
        QX_ASSERT(pane);
        PreviewPaneChanged(pane, reason);
        break;
    }
    case 'CON0':
        if (auto* box = dynamic_cast<CCheckBox*>(provider))
            CheckBoxValueChanged(box);
        break;
    case 'VTxC':
        EditTextValueChanged();
        break;
    case 'LPsc':
        UpdateDialog();
        break;
    case kToolFinished:
        // The final run writes to a new layer, so the preview has nothing new to show.
        if (!finalRun)
            RedrawSubview(kErosionResultPreviewItem);
        break;
    case kToolFailed:
        // With this reason, info points to the error code of the tool.
        ThreadException(*static_cast<SInt16*>(info));
        break;
    default:
        break;
    }
    CQuorvexDLOGDirector::ProviderChanged(provider, reason, info);
}

void CErosionDlg::DoCommand(long command)
{
    if (!initialised) {
        CQuorvexDLOGDirector::DoCommand(command);
        return;
    }
    // The buttons send their item number added to the resource base, so subtracting it gives
    // numbers that compare with the item constants.
    const long own = command - gRB;
    if (command == kOKCommand) {
        if (itsWindow)
            itsWindow->Hide();
        EnableTheMenus();
        try {
            DoErosionOperation();
        } catch (const CException& failure) {
            finalRun = false;
            // Cancelling the final run closes the dialog as if Cancel had been pressed; any other
            // failure goes on to the caller.
            if (failure.error != userCanceledErr)
                throw;
            EndDialog(kCancelCommand, false);
            return;
        }
        finalRun = false;
        EndDialog(kOKCommand, false);
    } else if (command == kCancelCommand)
        EndDialog(kCancelCommand, false);
    else if ((own >= kOpeningItem && own <= kFeatureDilationItem) || own == kInvertedCopyItem
        || own == kAllNeighboursItem || own == kChosenNeighboursItem)
        RadioButtonSelected(short(own));
    else if (own >= kFirstStepCommand && own <= kLastStepCommand) {
        const short fields[] = { kIterationsItem, kCountItem, kAlternateCountItem };
        // Commands come in pairs, up then down: 53 is 3 past the first, so 3 / 2 picks the count
        // field and the odd remainder makes the step -1.
        IncreaseFieldBy(fields[(own - kFirstStepCommand) / 2], (own - kFirstStepCommand) % 2 ? -1 : 1);
    } else
        CQuorvexDLOGDirector::DoCommand(command);
}

void CErosionDlg::DoErosionOperation()
{
    CLayer* source = Source();
    if (!source || !gBinaryOper)
        Failure(paramErr, 0);
    TAutoErosionInfo info;
    info.erosion = settings;
    info.bringToTop = 1;
    CBetterString title;
    {
        CPlugLoader own(gBinaryOper);
        title = CBetterString(short(gRB + kDialogTextsOffset), kErosionProgressTitle);
    }
    CProgress progress(100, title, 0, kProgressDelay);
    progress.SetStageProcess(tool.GetStagedProcess());
    // Must be set before the run starts, since messages of the tool can arrive while it is going
    // on.
    finalRun = true;
    Str255 noName = { 0 };
    // The dialog's own tool is handed over because the progress box above is attached to its
    // stages.
    gBinaryOper->DoUnvalidatedErosionOper(source, noName, info, &tool);
}

void CErosionDlg::ThreadException(SInt16 error)
{
    // A failed preview run may have left the image half written or showing older settings, so it
    // is blanked. In the final run the preview is not involved.
    if (!finalRun && previewImage) {
        {
            CGWLocker lock(previewImage.get(), false);
            previewImage->Clear();
        }
        RedrawSubview(kErosionResultPreviewItem);
    }
    // The feature dilation failure is reported with the layer concerned, a cancellation is passed
    // over in silence, and the rest goes to the general report.
    if (error == gRB + kErrFeatureDilation)
        gBinaryOper->ReportLayerFailure(Source());
    else if (error != userCanceledErr)
        ReportFailure(-1, nullptr);
}
