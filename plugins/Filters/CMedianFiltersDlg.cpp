/*
 * Lets the user choose a median window, previews it in the background and filters layers on OK. A
 * valid size typed goes through TakeSizes into the one filter object, and DoPreview restarts the
 * thread on the preview image; the thread's broadcast then refreshes the pane. DoLayer uses that
 * same filter directly, so the preview thread has to be stopped before layers are processed. The
 * sizes are kept between uses in a preference record.
 */
#include "CMedianFiltersDlg.h"

#include "CROIPreviewPane.h"
#include "FiltersResources.h"

#include "controls/CProgressBarPane.h"
#include "controls/CValidatedText.h"
#include "documents/CBenchMainDocument.h"
#include "views/CControl.h"
#include "foundation/CBureaucrat.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/events/Events.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CWindow.h"

#include <cmath>

namespace {

// kSmallest and kLargest are the inclusive limits of both window sides, for typed sizes and stored
// ones alike.
enum : short { kUndoName = 1, kSmallest = 3, kLargest = 21 };
enum : long { kSizeRecordBytes = 4 };

// The field's whole value, or -1 when it holds no number.
long FieldValue(CValidatedText* field)
{
    // The test for NaN comes before the conversion, as converting NaN to long is undefined.
    // Fractions are cut off: 5.9 gives 5.
    const double value = field->GetFPValue();
    return std::isnan(value) ? -1 : long(std::trunc(value));
}

} // namespace

CMedianFiltersDlg::CMedianFiltersDlg(short dialogID, CDirectorOwner* owner, CBenchMainDocument* document)
    : CFiltersDlgDirector(dialogID, owner, document)
{
    widthField = dynamic_cast<CValidatedText*>(FindViewByID(kWidthItem));
    heightField = dynamic_cast<CValidatedText*>(FindViewByID(kHeightItem));
    MakePreview(kPreviewPaneItem, kSwitcherItem);
    filter.windowHeight = kSmallest;
    filter.windowWidth = kSmallest;
    thread.AddDependent(this);
    thread.SetMedianFilter(&filter);
    CProgressBarPane* theProgressBar = dynamic_cast<CProgressBarPane*>(FindViewByID(kProgressItem));
    QX_ASSERT(theProgressBar);
    progressBar = theProgressBar;
    progressBar->SetStageProcess(&filter.GetProgress());
    progressBar->SetAutoHide(true);
    SetUpChoices();
    for (CValidatedText* field : { widthField, heightField })
        if (field)
            field->SetFPValue(kSmallest);
    // Comes after the defaults are set, so a missing or refused record leaves both sides at
    // kSmallest.
    ReadSizes();
}

CMedianFiltersDlg::~CMedianFiltersDlg()
{
    // The pass works with the filter, the preview image and its region, so it has to end before
    // any of them goes away.
    thread.Stop();
    WriteSizes();
    // The progress object belongs to the filter, so the bar must let go of it first.
    if (progressBar)
        progressBar->SetStageProcess(nullptr);
    if (previewPane)
        previewPane->SetGWorld(nullptr);
}

void CMedianFiltersDlg::ReadSizes()
{
    Handle record = GetPrefResource(kSizeRecord, gRB, kUserPrefLevel);
    if (!record)
        return;
    ScopeGuard dispose([record] { DisposeHandle(record); });
    // The record is two signed big-endian 16-bit values, width first: 5 wide by 9 high is 00 05 00
    // 09. One side out of range refuses the whole record.
    if (GetHandleSize(record) != kSizeRecordBytes)
        return;
    const long width = toolbox::LoadSignedBE16(*record), height = toolbox::LoadSignedBE16(*record + 2);
    if (width < kSmallest || width > kLargest || height < kSmallest || height > kLargest)
        return;
    filter.windowWidth = width;
    filter.windowHeight = height;
    if (widthField)
        widthField->SetFPValue(double(width));
    if (heightField)
        heightField->SetFPValue(double(height));
}

void CMedianFiltersDlg::WriteSizes() noexcept
{
    if (!widthField || !heightField)
        return;
    Handle record = NewHandleClear(kSizeRecordBytes);
    if (!record)
        return;
    // An empty field is stored as -1, which ReadSizes refuses by its range check.
    toolbox::StoreBE16(*record, UInt16(SInt16(FieldValue(widthField))));
    toolbox::StoreBE16(*record + 2, UInt16(SInt16(FieldValue(heightField))));
    // The handle is disposed of here only when the preference update fails.
    if (TryUpdateOrAddPrefResource(kSizeRecord, gRB, record, kUserPrefLevel) != noErr)
        DisposeHandle(record);
}

void CMedianFiltersDlg::TakeSizes()
{
    filter.windowHeight = heightField ? FieldValue(heightField) : filter.windowHeight;
    filter.windowWidth = widthField ? FieldValue(widthField) : filter.windowWidth;
}

void CMedianFiltersDlg::DoPreview()
{
    // The old pass must be over before the image it writes to and the region it reads are
    // replaced.
    thread.Stop();
    RefreshPreviewImage();
    previewRegion = RegionToFilter(*previewImage);
    progressBar->Show();
    // A null destination makes the pass write its medians into previewImage itself.
    thread.SetParams(previewImage.get(), nullptr, previewRegion.get());
    thread.Start();
}

// Checks a size at each change of the text. Typing 15 passes through 1, which waits, then starts a
// preview at 15; 0 becomes 3 and 25 becomes 21, each with a beep.
void CMedianFiltersDlg::SizeTyped(CValidatedText* field)
{
    const long value = FieldValue(field);
    // One or two, or nothing yet: more digits may follow.
    if (value == 1 || value == 2 || value < 0)
        return;
    if (value >= kSmallest && value <= kLargest) {
        TakeSizes();
        DoPreview();
        return;
    }
    SysBeep(1);
    field->SetFPValue(value >= kLargest ? kLargest : kSmallest);
    // Selects the replaced number, at most two digits long, so that further typing overwrites it.
    field->SetSelection(0, 2, true);
}

// Settles what SizeTyped lets stand while typing: 1, 2, a negative number or an empty field
// becomes kSmallest once the field is left.
void CMedianFiltersDlg::SizeLeft(CValidatedText* theTextBox)
{
    QX_ASSERT(theTextBox);
    const long value = FieldValue(theTextBox);
    if (value == 1 || value == 2 || value < 0) {
        SysBeep(1);
        theTextBox->SetFPValue(kSmallest);
    }
}

void CMedianFiltersDlg::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    switch (reason) {
    case kValidatedTextChanged: {
        auto* field = dynamic_cast<CValidatedText*>(provider);
        if (!field)
            Failure(memFullErr, 0);
        if (field == widthField || field == heightField)
            SizeTyped(field);
        return;
    }
    case kResignedGopher:
        if (provider == widthField || provider == heightField) {
            SizeLeft(dynamic_cast<CValidatedText*>(provider));
            return;
        }
        // Another view's resignation goes on to the base class, unlike the cases that return.
        break;
    case kMedianPassEnded:
        if (previewPane)
            previewPane->Refresh();
        return;
    case kControlValueChanged:
        if (provider == FindViewByID(kPreviewItem) || provider == FindViewByID(kWithinSelectionItem))
            DoPreview();
        if (previewPane)
            previewPane->SetAntsShown(WithinSelection());
        return;
    }
    CFiltersDlgDirector::ProviderChanged(provider, reason, info);
}

void CMedianFiltersDlg::Dawdle(SInt32* maxSleep)
{
    CFiltersDlgDirector::Dawdle(maxSleep);
    if (previewPane)
        previewPane->Dawdle(maxSleep);
}

void CMedianFiltersDlg::DoCommand(long command)
{
    if (command != kOKCommand) {
        CFiltersDlgDirector::DoCommand(command);
        return;
    }
    // The preview and DoLayer share one filter, whose window sizes and progress must not change
    // under a running pass.
    thread.Stop();
    progressBar->SetStageProcess(nullptr);
    if (itsWindow)
        itsWindow->Hide();
    try {
        ProcessLayers(kUndoName, &filter.GetProgress());
    } catch (const CException&) {
        // A cancelled alert, or a failure on a layer: the layers done so far stay filtered.
    }
    EndDialog(kOKCommand, false);
}

void CMedianFiltersDlg::DoLayer(CLayer* layer)
{
    FailIfNull(layer);
    // Holds the layer locked until the function returns, so through both the filtering and the
    // broadcast.
    CLayerLocker lock(layer, true);
    TakeSizes();
    // Made anew for each layer from that layer's own image, and kept alive until ApplyFilter,
    // which runs here without the thread, has returned.
    std::unique_ptr<CRegion> region = RegionToFilter(*layer->GetImage());
    filter.ApplyFilter(layer->GetImage(), nullptr, region.get());
    if (CLayerManager* manager = layer->GetManager())
        manager->BroadcastChange(kLayerImageChanged, layer);
    document->SetChanged(true);
}
