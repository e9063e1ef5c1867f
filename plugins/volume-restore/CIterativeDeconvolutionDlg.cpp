/*
 * Builds the deconvolution dialog and carries its settings between the fields, the preferences and
 * the named sets. The constructor works in a fixed order: settings, layer list, memory test,
 * volume, panes, first preview. Settings hold lengths in metres while the fields show micrometres
 * or nanometres, and LocalToDialog and DialogToLocal convert between the two. Edits of the optics,
 * presets and loaded sets raise needsSetUp; the start button flips running, and the idle step acts
 * on both. OK hides the window and turns the estimate into layers.
 */
#include "CIterativeDeconvolutionDlg.h"

#include "CIterativeDeconvolution.h"
#include "VolumeRestoreGlobals.h"
#include "XFFTVolume.h"
#include "XStackGeometry.h"
#include "memory/XLock.h"
#include "memory/XMemoryHandle.h"
#include "shared/widgets/CKRVLayerScalePane.h"

#include "controls/CBetterPopupPane.h"
#include "controls/CSettingSaverUI.h"
#include "controls/CValidatedText.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CGWorldPreviewPane.h"
#include "foundation/CException.h"
#include "foundation/CHandleStream.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "foundation/StreamMakers.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/ui/Dialogs.h"
#include "views/CWindow.h"

#include "shared/entry/PlugInUtilities.h"

#include <cmath>
#include <new>

namespace {

constexpr ResType kSettingsRecordType = 'VRST';
constexpr long kSetStreamBlock = 32768;
constexpr double kMicrometre = 1e-6;
constexpr double kNanometre = 1e-9;
constexpr short kInvalidSettingsAlert = 2;
const Str255 kNoText = { 0 };

// Presets of the immersion pop-up (item 1 first); 0 changes nothing.
constexpr double kImmersionPresets[] = { 1.0, 1.33, 1.515 };
// Presets of the wavelength pop-up in nanometres; 0 changes nothing.
constexpr double kWavelengthPresets[] = { 520, 595, 620, 572, 0, 456, 0, 510, 445 };

template <typename Pane> Pane* PaneOf(CQuorvexDLOGDirector& dialog, short item)
{
    return dynamic_cast<Pane*>(dialog.FindViewByID(item));
}

unsigned long ImageTypeOf(CLayer* layer)
{
    // A deferred image is read when the layer is first prepared for drawing.
    if (layer->GetImageTypeCode() == 0 && layer->PrepareToDrawFromImage())
        layer->FinishDrawing();
    return layer->GetImageTypeCode();
}

} // namespace

// A failure here, such as a refusal in CheckMemory, leaves before the object is complete: the
// destructor does not run, so the preferences stay as they were.
CIterativeDeconvolutionDlg::CIterativeDeconvolutionDlg(
    short dialogID, CDirectorOwner* owner, CBenchMainDocument* source)
    : CQuorvexDLOGDirector(dialogID, owner, gDeconvolution ? gDeconvolution->GetPlugIn() : nullptr,
        gDeconvolution ? gDeconvolution->GetClassRegistry() : nullptr)
    , document(source)
    , theLM(source ? source->GetLayerManager() : nullptr)
{
    QX_ASSERT(theLM);
    SetControlValue(kSourceDocumentItem, 1);
    SetControlValue(kNewDocumentItem, 0);
    LoadSettingsFromPrefs();
    previewPane = PaneOf<CGWorldPreviewPane>(*this, kDeconvolutionPreviewItem);
    settingSaver = PaneOf<CSettingSaverUI>(*this, kDeconvolutionSetsItem);
    QX_ASSERT(settingSaver);
    if (CView* progress = FindViewByID(kDeconvolutionProgressItem))
        progress->Hide();
    // The list must exist before the memory test and the volume, which take their plane size and
    // count from it.
    MakeLayerList();
    CheckMemory();
    stackVolume = LayersToVolume(layerList);
    // The middle layer, counted from 1: five layers give 5 / 2 + 1 = 3, and four also give 3.
    // PlacePanes selects this item, and UpdatePreview then reads the choice back from the pop-up.
    previewLayer = long(layerList.size()) / 2 + 1;
    PlacePanes();
    UpdatePreview();
}

CIterativeDeconvolutionDlg::~CIterativeDeconvolutionDlg()
{
    // The worker writes the volumes and uses the deconvolver, so its step must have ended before
    // any of them goes.
    StopStep();
    if (previewPane)
        previewPane->SetGWorld(nullptr);
    // Set-up gave the deconvolver bare pointers to the volumes, so it is reset ahead of them.
    deconvolver.Reset();
    stackVolume.reset();
    imageVolume.reset();
    resultVolume.reset();
    psfVolume.reset();
    previewImage.reset();
    try {
        SaveSettingsToPrefs();
    } catch (...) {
        // The settings are kept when they can be; a dialog that goes never fails for it.
    }
}

CBetterString CIterativeDeconvolutionDlg::RunText(short index) const
{
    CPlugLoader own(gDeconvolution);
    return CBetterString(short(gRB + kDeconvolutionRunTexts), index);
}

// ---- The stack ---------------------------------------------------------------------------------------------------

void CIterativeDeconvolutionDlg::MakeLayerList()
{
    layerList.clear();
    CLayer* top = theLM->GetLayerBelow(nullptr, kSelectedImageLayers);
    QX_ASSERT(top);
    const unsigned long key = ImageTypeOf(top);
    Rect size;
    top->GetLayerBounds(&size);
    // The list runs from the top layer down, so entry 0 becomes layer 1 of the volume and item 1
    // of the preview pop-up. Only width and height count, not position: under a 512 by 512 top, a
    // shifted layer of 512 by 512 is taken and one of 512 by 500 is left out.
    for (CLayer* layer = top; layer; layer = theLM->GetLayerBelow(layer, kSelectedImageLayers)) {
        Rect bounds;
        layer->GetLayerBounds(&bounds);
        // A layer of another size could not fill a plane of the volume.
        if (ImageTypeOf(layer) == key && bounds.right - bounds.left == size.right - size.left
            && bounds.bottom - bounds.top == size.bottom - size.top)
            layerList.push_back(layer);
    }
}

// Takes the memory of a whole run in one piece and gives it back on return; nothing is reserved,
// so a later step can still run short.
void CIterativeDeconvolutionDlg::CheckMemory()
{
    if (layerList.empty())
        return;
    Rect bounds;
    layerList.front()->GetLayerBounds(&bounds);
    const std::uint64_t bytes
        = XStackGeometry::RunBytes(bounds.right - bounds.left, bounds.bottom - bounds.top, long(layerList.size()));
    try {
        // Where size_t has 32 bits, a count such as 5 GB would be cut by the cast below and a far
        // smaller block tried. It is treated as a plain shortage and leads to the same alert.
        if (bytes > std::uint64_t(SIZE_MAX))
            Failure(memFullErr, 0);
        XMemoryHandle trial { std::size_t(bytes) };
        XLock lock(trial, kReadLock);
        return;
    } catch (const CException&) {
        // Not enough memory for a run: the user decides.
    } catch (const std::bad_alloc&) {
        // The engine's storage tells of memory running short this way.
    }
    Str255 kilobytes;
    CBetterString(XStackGeometry::Kilobytes(bytes).c_str()).GetPStr(kilobytes);
    // Button 1 gives up the dialog by failing out of the constructor; any other answer goes on in
    // spite of the shortage.
    if (DoAlert(short(gRB + kLowMemoryAlert), kilobytes, kNoText, kNoText, kNoText, gDeconvolution) == 1)
        Failure(1, 0);
}

void CIterativeDeconvolutionDlg::PlacePanes()
{
    for (short item : { kImmersionPresetsItem, kWavelengthPresetsItem })
        if (auto* popup = PaneOf<CBetterPopupPane>(*this, item))
            popup->SetSelectedItem(0, false);
    auto* layers = PaneOf<CBetterPopupPane>(*this, kPreviewLayerItem);
    QX_ASSERT(layers);
    for (CLayer* layer : layerList) {
        Str255 name;
        layer->GetLayerName(name);
        layers->AppendMenuItem(name);
    }
    layers->SetSelectedItem(short(previewLayer), false);
    // Both frames are turned into their enclosures' coordinates, which Place is given. With the
    // pop-up's right edge at 180 the arrows start at 186, at their old height.
    if (auto* arrows = dynamic_cast<CPane*>(FindViewByID(kPreviewLayerArrowsItem))) {
        LongRect popupFrame, arrowsFrame;
        layers->GetFrame(&popupFrame);
        layers->FrameToEnclR(&popupFrame);
        arrows->GetFrame(&arrowsFrame);
        arrows->FrameToEnclR(&arrowsFrame);
        arrows->Place(short(popupFrame.right + 6), short(arrowsFrame.top), false);
    }
    scalePane = PaneOf<CKRVLayerScalePane>(*this, kLayerScaleItem);
    if (scalePane) {
        scalePane->SetAbove(0);
        scalePane->SetBelow(0);
        scalePane->SetCount(long(layerList.size()));
    }
}

CLayerManager* CIterativeDeconvolutionDlg::GetTargetLM()
{
    // The choice is read at the time of the call. A new document is made once and remembered, so a
    // second call returns the same one rather than another empty document.
    if (GetControlValue(kSourceDocumentItem))
        return theLM;
    if (!newDocument) {
        QX_ASSERT(gDeconvolution);
        newDocument = gDeconvolution->CloneDocument(document);
    }
    return newDocument->GetLayerManager();
}

// ---- Settings ------------------------------------------------------------------------------------------------------

void CIterativeDeconvolutionDlg::LocalToDialog()
{
    // From metres to the field's unit: a zStep of 2.5e-7 shows as 0.25 and a wavelength of 5.2e-7
    // as 520.
    const std::pair<short, double> values[] = { { kZStepItem, settings.zStep / kMicrometre },
        { kPixelSizeItem, settings.pixelSize / kMicrometre }, { kBinningItem, double(settings.binning) },
        { kMagnificationItem, settings.magnification }, { kImmersionIndexItem, settings.immersionIndex },
        { kApertureItem, settings.numericalAperture }, { kWavelengthItem, settings.wavelength / kNanometre },
        { kMaxIterationsItem, double(settings.maxIterations) } };
    for (const auto& [item, value] : values)
        if (auto* field = PaneOf<CValidatedText>(*this, item))
            field->SetFPValue(value);
}

void CIterativeDeconvolutionDlg::DialogToLocal()
{
    // The fallback is in the field's own unit, so that a missing field gives the old setting back
    // once the factor is applied.
    auto value = [this](short item, double fallback) {
        auto* field = PaneOf<CValidatedText>(*this, item);
        return field ? field->GetFPValue() : fallback;
    };
    // Whole numbers out of range of their field are left as they were.
    auto whole = [](double v, double low, double high, double fallback) {
        // Tested before the cast, because turning a double outside the integer's range into an
        // integer is undefined in C++. 3.7 becomes 3, while NaN or an iteration limit of -1 leaves
        // the old value.
        return std::isfinite(v) && v >= low && v <= high ? std::trunc(v) : fallback;
    };
    settings.zStep = value(kZStepItem, settings.zStep / kMicrometre) * kMicrometre;
    settings.pixelSize = value(kPixelSizeItem, settings.pixelSize / kMicrometre) * kMicrometre;
    settings.binning
        = SInt32(whole(value(kBinningItem, settings.binning), -2147483648.0, 2147483647.0, settings.binning));
    settings.magnification = value(kMagnificationItem, settings.magnification);
    settings.immersionIndex = value(kImmersionIndexItem, settings.immersionIndex);
    settings.numericalAperture = value(kApertureItem, settings.numericalAperture);
    settings.wavelength = value(kWavelengthItem, settings.wavelength / kNanometre) * kNanometre;
    settings.maxIterations
        = UInt32(whole(value(kMaxIterationsItem, settings.maxIterations), 0, 4294967295.0, settings.maxIterations));
}

void CIterativeDeconvolutionDlg::SaveSettingsTo(CStream& stream)
{
    DialogToLocal();
    settings.PutTo(stream);
}

void CIterativeDeconvolutionDlg::LoadSettingsFrom(CStream& stream)
{
    if (!settings.GetFrom(stream))
        return;
    LocalToDialog();
    // The point-spread function was computed from the old optics, so the next step must set up
    // again.
    needsSetUp = true;
}

void CIterativeDeconvolutionDlg::SaveSettingsToPrefs()
{
    std::unique_ptr<CHandleStream> stream(NewBetterOutputHandleStream(nullptr));
    if (!stream)
        Failure(memFullErr, 0);
    SaveSettingsTo(*stream);
    stream->Close();
    Handle record = stream->GetStreamHandle();
    stream.reset();
    if (!record)
        return;
    // The stream's handle keeps its first block whole: the record is what was written.
    SetHandleSize(record, XDeconvolutionSettings::kRecordSize);
    // The preferences take the handle.
    CPlugLoader own(gDeconvolution);
    UpdateOrAddPrefResource(kSettingsRecordType, gRB, record, kUserPrefLevel);
}

void CIterativeDeconvolutionDlg::LoadSettingsFromPrefs()
{
    Handle record = nullptr;
    try {
        CPlugLoader own(gDeconvolution);
        record = GetPrefResource(kSettingsRecordType, gRB, kUserPrefLevel);
        // The code is of no account here: it only leads to the catch below, and the user is not
        // told.
        if (!record)
            Failure(memFullErr, 0);
        std::unique_ptr<CHandleStream> stream(NewBetterInputHandleStream(record));
        if (!stream)
            Failure(memFullErr, 0);
        LoadSettingsFrom(*stream);
        stream->Close();
    } catch (const CException&) {
        // No usable record: the settings keep their presets.
    }
    if (record)
        DisposeHandle(record);
    // Run even when nothing was loaded, so that the fields show the presets.
    LocalToDialog();
}

void CIterativeDeconvolutionDlg::LoadSettingsFromHandle(Handle data)
{
    FailIfNull(data);
    CHandleStream stream(data, kSetStreamBlock, false);
    stream.Open(kStreamRead);
    LoadSettingsFrom(stream);
    stream.Close();
}

void CIterativeDeconvolutionDlg::SaveSettingsToHandle(Handle data)
{
    FailIfNull(data);
    // Emptied first, so that no bytes of a longer earlier record stay behind the new one.
    SetHandleSize(data, 0);
    CHandleStream stream(data, kSetStreamBlock, false);
    stream.Open(kStreamWrite);
    SaveSettingsTo(stream);
    stream.Close();
}

// ---- Messages and commands -----------------------------------------------------------------------------------------

void CIterativeDeconvolutionDlg::PresetChosen(short popupItem, short item)
{
    const bool immersion = popupItem == kImmersionPresetsItem;
    const double* presets = immersion ? kImmersionPresets : kWavelengthPresets;
    const short count = immersion ? short(std::size(kImmersionPresets)) : short(std::size(kWavelengthPresets));
    // Items count from 1, so wavelength item 2 reads presets[1], 595, and item 5 finds a 0 and
    // changes nothing. Item 0, passed when the message brings no item, ends here too.
    if (item < 1 || item > count || presets[item - 1] == 0)
        return;
    if (auto* field = PaneOf<CValidatedText>(*this, immersion ? kImmersionIndexItem : kWavelengthItem)) {
        field->SetFPValue(presets[item - 1]);
        field->Refresh();
    }
    needsSetUp = true;
}

void CIterativeDeconvolutionDlg::FieldEdited(CCollaborator* sender)
{
    auto* field = dynamic_cast<CValidatedText*>(sender);
    CView* fields = FindViewByID(kDeconvolutionFieldsItem);
    if (!field || !fields)
        return;
    bool inside = false;
    for (CView* view = field->GetEnclosure(); view && !inside; view = view->GetEnclosure())
        inside = view == fields;
    if (!inside)
        return;
    const long id = field->GetID();
    // The pop-up's announcement of its new item is no choice of a preset: the typed value stays.
    ignorePresets = true;
    // Lowers the flag on each way out, also when a pop-up throws; left up, it would silence later
    // preset choices.
    ScopeGuard listen([this] { ignorePresets = false; });
    if (id == kImmersionIndexItem)
        PaneOf<CBetterPopupPane>(*this, kImmersionPresetsItem)->SetSelectedItem(1, false);
    if (id == kWavelengthItem)
        PaneOf<CBetterPopupPane>(*this, kWavelengthPresetsItem)->SetSelectedItem(1, false);
    // The range relies on item numbers 4 to 10 being the sampling and optics fields. The iteration
    // limit is item 37, so changing it keeps the estimate and its volumes.
    if (id >= kZStepItem && id <= kWavelengthItem)
        needsSetUp = true;
    settingSaver->SavePossibleNotify();
}

void CIterativeDeconvolutionDlg::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    switch (reason) {
    case CSettingSaverUI::kSetLoaded:
        LoadSettingsFromHandle(static_cast<Handle>(info));
        return;
    case CSettingSaverUI::kSetSaving:
        SaveSettingsToHandle(static_cast<Handle>(info));
        return;
    case 'POP0': {
        auto* popup = dynamic_cast<CBetterPopupPane*>(provider);
        const short id = popup ? short(popup->GetID()) : 0;
        if (id == kImmersionPresetsItem || id == kWavelengthPresetsItem) {
            if (!ignorePresets)
                PresetChosen(id, info ? *static_cast<short*>(info) : 0);
        } else {
            // UpdatePreview returns at once while a step is on the worker; the end of that step
            // then shows the new choice.
            UpdatePreview();
        }
        return;
    }
    case kValidatedTextChanged:
        FieldEdited(provider);
        return;
    default:
        CQuorvexDLOGDirector::ProviderChanged(provider, reason, info);
    }
}

void CIterativeDeconvolutionDlg::StepPreviewLayer(int direction)
{
    auto* layers = PaneOf<CBetterPopupPane>(*this, kPreviewLayerItem);
    if (!layers)
        return;
    const short current = layers->GetSelectedItem(), count = layers->GetItemCount();
    short next = short(current + direction);
    // Held at the ends: with five layers, 5 + 1 falls back to 5 and 1 - 1 rises to 1.
    if (next < 1)
        next = 1;
    if (next > count)
        next = count;
    layers->SetSelectedItem(next, true);
    // Stopped, nothing else would bring the preview up to date.
    if (!running)
        UpdatePreview();
}

void CIterativeDeconvolutionDlg::DoCommand(long command)
{
    if (command == kOKCommand) {
        // A refused end keeps the dialog open and makes no layers. When it is accepted, only the
        // window is hidden: the dialog object and its volumes are still there for MakeNewLayers.
        if (EndDialog(kOKCommand, true)) {
            itsWindow->Hide();
            MakeNewLayers();
        }
        return;
    }
    const long own = command - gRB;
    if (own == kStartStopCommand) {
        // SettingsUsable tests the settings, not the fields, so the fields are read first. A
        // set-up already on the worker is not disturbed, as it holds its own copy.
        DialogToLocal();
        buttonStateChanged = true;
        // A stop skips the test and its alert; only a start needs valid settings. Starting again
        // with needsSetUp still down goes on from the estimate reached.
        running = !running && SettingsUsable();
        // The step under way ends at its next stop point; its end is taken by a later idle step.
        if (!running)
            job.RequestStop();
    } else if (own == kPreviousLayerCommand) {
        StepPreviewLayer(-1);
    } else if (own == kNextLayerCommand) {
        StepPreviewLayer(1);
    } else {
        CQuorvexDLOGDirector::DoCommand(command);
    }
}

bool CIterativeDeconvolutionDlg::SettingsUsable()
{
    // Null lets the run start; otherwise the returned text goes into the alert and the run stays
    // stopped.
    const char* field = settings.InvalidField();
    if (!field)
        return true;
    Str255 name;
    CBetterString(field).GetPStr(name);
    DoAlert(short(gRB + kInvalidSettingsAlert), name, kNoText, kNoText, kNoText, gDeconvolution);
    return false;
}
