// The density slicing dialog's work: the slice layers it makes, the ranges it takes from the selection, and its
// settings in the preferences and in settings files.

#include "CDensitySliceDlg.h"

#include "CDSPreview.h"
#include "CDensitySlice.h"
#include "SliceLayers.h"
#include "shared/analysis/CGWorldSlicer.h"

#include "app/CSessionLog.h"
#include "controls/CBetterPopupPane.h"
#include "controls/ProgressDialog.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CBetterDataFile.h"
#include "files/CNavigation.h"
#include "foundation/ApplicationSignature.h"
#include "foundation/CBetterString.h"
#include "foundation/CDataFile.h"
#include "foundation/CException.h"
#include "foundation/CHandleStream.h"
#include "foundation/Failure.h"
#include "foundation/MFileSpec.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "foundation/StreamMakers.h"
#include "image/CLayer.h"
#include "image/CLayerLocker.h"
#include "image/CLayerManager.h"
#include "image/LayerCriteria.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/storage/MacMemory.h"
#include "views/BusyCursors.h"
#include "views/QXModalDialog.h"

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr OSType kSettingsType = 'DNSL';
constexpr ResType kPrefsType = 'DSpp';
constexpr long kSelectedSliceableLayers = 13;
constexpr short kSkippedAlert = 1;
constexpr short kProgressDelay = 180;
constexpr short kSessionErrorLevel = 512;
constexpr short kOpenOptionFlags = 3;

// The slicer's record and the check box's byte, or the slicer's alone, in RGB or HSI mode. The bounds are taken as
// stored: a range whose minimum lies above its maximum is one the user typed, and selects what the slicer's rule
// says of it.
bool IsSoundRecord(const std::vector<UInt8>& bytes)
{
    // The size test comes first so that the two mode bytes read below are sure to exist.
    if (bytes.size() != size_t(CGWorldSlicer::kSettingsSize) && bytes.size() != size_t(CDensitySliceDlg::kRecordSize))
        return false;
    // The mode is stored high byte first: bytes 0 and 1 give 1, while 1 and 0 give 256 and are
    // refused.
    const int mode = (bytes[0] << 8) | bytes[1];
    return mode == 0 || mode == 1;
}

// Every range of both modes fitted to the scale of the image the dialog shows.
void FitRanges(CGWorldSlicer& slicer, const CSliceScale& scale)
{
    using Getter = unsigned short (CGWorldSlicer::*)() const;
    using Setter = void (CGWorldSlicer::*)(unsigned short, unsigned short);
    // Pairs each range's getters with its setter so that one loop serves all six. The ranges of
    // the mode not shown are included because the user can switch to them later without another
    // load.
    const struct {
        Getter minimum, maximum;
        Setter set;
    } ranges[] = {
        { &CGWorldSlicer::GetRedMin, &CGWorldSlicer::GetRedMax, &CGWorldSlicer::SetRedRange },
        { &CGWorldSlicer::GetGreenMin, &CGWorldSlicer::GetGreenMax, &CGWorldSlicer::SetGreenRange },
        { &CGWorldSlicer::GetBlueMin, &CGWorldSlicer::GetBlueMax, &CGWorldSlicer::SetBlueRange },
        { &CGWorldSlicer::GetHueMin, &CGWorldSlicer::GetHueMax, &CGWorldSlicer::SetHueRange },
        { &CGWorldSlicer::GetSatMin, &CGWorldSlicer::GetSatMax, &CGWorldSlicer::SetSatRange },
        { &CGWorldSlicer::GetIntMin, &CGWorldSlicer::GetIntMax, &CGWorldSlicer::SetIntRange },
    };
    for (const auto& range : ranges) {
        UInt16 low = (slicer.*range.minimum)();
        UInt16 high = (slicer.*range.maximum)();
        // The fitting works on the local copies; the slicer changes when the pair is written back.
        scale.FitRange(low, high);
        (slicer.*range.set)(low, high);
    }
}

// A handle stream over a copy of the bytes; the caller disposes of both.
struct BytesStream {
    explicit BytesStream(const std::vector<UInt8>& bytes)
    {
        // PtrToHand copies the bytes, so the vector may be a temporary that is gone before the
        // stream is read.
        FailIfOSErr(PtrToHand(bytes.data(), &handle, long(bytes.size())));
        stream.reset(NewBetterInputHandleStream(handle));
    }
    ~BytesStream()
    {
        // The stream reads from the handle and so has to go first.
        stream.reset();
        DisposeHandle(handle);
    }
    // A copy would share the handle, and it would be disposed of twice.
    BytesStream(const BytesStream&) = delete;
    BytesStream& operator=(const BytesStream&) = delete;
    Handle handle = nullptr;
    std::unique_ptr<CHandleStream> stream;
};

} // namespace

// ---- Slicing ---------------------------------------------------------------------------------------------------

void CDensitySliceDlg::SliceLayer(CLayer* source)
{
    // Makes one marker layer from the source with the slicer's present ranges, gives it the tint,
    // selects it and marks the document as changed.
    Str255 suffix, name;
    {
        // The loader's scope covers just the reading of the module's own string.
        CPlugLoader own(gDensitySlice);
        GetIndString(suffix, short(gRB + kSliceDialogTexts), kSliceSuffixText);
    }
    SliceLayerName(source, suffix, name);
    CLayerManager* manager = document->GetLayerManager();
    CLayer* slice = MakeSliceLayer(manager, source, *slicer, name, scale.Shift());
    slice->SetMarkerColour(slicer->GetTint());
    manager->SelectLayer(slice);
    document->SetChanged(true);
}

// Goes through the selected layers that can be sliced, and returns how many were passed over
// because the ranges were set on a scale of another depth.
long CDensitySliceDlg::SliceSelectedLayers()
{
    CLayerManager* manager = document->GetLayerManager();
    Str255 title, message;
    {
        CPlugLoader own(gDensitySlice);
        GetIndString(title, short(gRB + kSliceDialogTexts), kProgressTitleText);
        GetIndString(message, short(gRB + kSliceDialogTexts), kProgressMessageText);
    }
    // Stays 0 if no progress dialog is put up, in which case its message and delay are not set.
    long progress = 0;
    PutUpProgressDialog(&progress, CountLayersByCrit(manager, kSelectedSliceableLayers), title, 0);
    // Takes the progress dialog down on every way out, including a failure while a layer is being
    // made. The value is captured after the call above has filled it in.
    ScopeGuard takeDown([progress] { TakeDownProgressDialog(progress); });
    if (progress) {
        ProgressMessage(progress, message);
        SetProgressDelay(progress, kProgressDelay);
    }
    long skipped = 0, done = 0;
    for (CLayer* source = FindFirstLayerByCrit(manager, kSelectedSliceableLayers); source;
         source = FindLayerBelowByCrit(manager, source, kSelectedSliceableLayers)) {
        // With a scale of 8 bits or fewer this start value is kept, so no layer is skipped. Only
        // on a deeper scale is the layer's own depth read: with 16 bits in the dialog, a 12-bit
        // layer is counted as skipped.
        long bits = scale.Bits();
        if (scale.Bits() > 8) {
            CLayerLocker lock(source, false);
            bits = source->GetColourInfo();
        }
        if (bits != scale.Bits()) {
            ++skipped;
            CBetterString name;
            source->GetLayerName(name);
            std::string line(CBetterString(short(gRB + kSliceDialogTexts), kSkippedLayerText).View());
            if (const size_t at = line.find("%1"); at != std::string::npos)
                line.replace(at, 2, std::string(name.View()));
            // The name of the skipped layer goes to the session log if there is one; the count is
            // reported either way.
            if (gSessionLog)
                gSessionLog->AddMessage(CBetterString(line.c_str()), kSessionErrorLevel);
        } else {
            SliceLayer(source);
        }
        // Skipped layers count as done too, because the total includes them. When the update
        // returns false the loop ends, and the layers already made remain.
        if (!ProgressUpdate(progress, ++done))
            break;
    }
    return skipped;
}

void CDensitySliceDlg::DoSlice()
{
    SetWatchCursor();
    // The current layer is sliced without a depth test, since the scale was taken from it.
    if (GetControlValue(kCurrentLayerItem)) {
        SliceLayer(layer);
        return;
    }
    // One alert is shown after the whole run, however many layers were skipped.
    if (SliceSelectedLayers() > 0) {
        CPlugLoader own(gDensitySlice);
        QXAlert(short(gRB + kSkippedAlert), nullptr);
    }
}

void CDensitySliceDlg::DoGrabFromROI()
{
    // When the selection yields no ranges, the views are left alone.
    if (!SetRangesFromSelection(*slicer, layer))
        return;
    RefreshViews();
}

// ---- Settings --------------------------------------------------------------------------------------------------

void CDensitySliceDlg::SaveSettingsTo(CStream& stream)
{
    // The slicer's bytes come first and the check box's byte last; LoadSettingsFrom relies on this
    // order when it takes the last byte of a full record.
    slicer->SaveSettingsTo(stream);
    stream.PutChar(char(GetControlValue(kOverlayItem) ? 1 : 0));
}

void CDensitySliceDlg::LoadSettingsFrom(CStream& stream)
{
    // Counts what is left from the present position, so the record need not start at the beginning
    // of the stream.
    const long size = stream.Size() - stream.Position();
    if (size != CGWorldSlicer::kSettingsSize && size != kRecordSize)
        Failure(gRB + kErrSettingsFile, 0);
    std::vector<UInt8> bytes(static_cast<size_t>(size));
    stream.GetRaw(bytes.data(), size);
    if (!IsSoundRecord(bytes))
        Failure(gRB + kErrSettingsFile, 0);
    {
        // The given stream has been read to the end of the record by now, so the slicer reads from
        // a second stream over the checked bytes.
        BytesStream record(bytes);
        slicer->LoadSettingsFrom(*record.stream);
    }
    // Stored ranges may come from an image of another depth, so they are fitted before any view
    // shows them.
    FitRanges(*slicer, scale);
    // A record of 32 bytes says nothing about the check box, which then keeps its state.
    if (size == kRecordSize)
        SetControlValue(kOverlayItem, bytes.back() ? 1 : 0);
    auto* mode = dynamic_cast<CBetterPopupPane*>(FindViewByID(kModeItem));
    FailIfNull(mode);
    mode->SetSelectedItem(slicer->GetMode() != 0 ? 2 : 1, false);
    // Matches neither mode, so UpdateText writes the labels whichever mode was loaded.
    labelledMode = -1;
    UpdateText();
    UpdateFields(false);
    UpdateSliders();
    SetTintFromSlicer();
    // The preview shows the tint as the check box now says.
    DoCommand(gRB + kOverlayCommand);
    RefreshPreview();
}

std::vector<UInt8> CDensitySliceDlg::SettingsBytes()
{
    std::unique_ptr<CHandleStream> stream(NewBetterOutputHandleStream(nullptr));
    FailIfNull(stream.get());
    SaveSettingsTo(*stream);
    // The length is taken from the write position, before the stream is closed, and limits what is
    // copied out of the handle below.
    const long size = stream->Position();
    stream->Close();
    Handle h = stream->GetStreamHandle();
    // The handle is disposed of separately, after its bytes have been copied into the result.
    ScopeGuard dispose([h] { DisposeHandle(h); });
    return std::vector<UInt8>(reinterpret_cast<UInt8*>(*h), reinterpret_cast<UInt8*>(*h) + size);
}

void CDensitySliceDlg::SaveSettingsToPrefs()
{
    const std::vector<UInt8> bytes = SettingsBytes();
    Handle data = nullptr;
    FailIfOSErr(PtrToHand(bytes.data(), &data, long(bytes.size())));
    ScopeGuard dispose([data] { DisposeHandle(data); });
    // The type and number must be the same as in LoadSettingsFromPrefs, or the stored record would
    // not be found again.
    UpdateOrAddPrefResource(kPrefsType, short(gRB + kSliceMenuTexts), data, 0);
}

void CDensitySliceDlg::LoadSettingsFromPrefs()
{
    Handle saved = GetPrefResource(kPrefsType, short(gRB + kSliceMenuTexts), 0);
    // With nothing stored, the slicer and the controls keep the values they have.
    if (!saved)
        return;
    ScopeGuard dispose([saved] { DisposeHandle(saved); });
    try {
        // Keeps the block from moving while a plain pointer into it is used to copy the bytes.
        HLock(saved);
        const auto* first = reinterpret_cast<const UInt8*>(*saved);
        BytesStream record(std::vector<UInt8>(first, first + GetHandleSize(saved)));
        LoadSettingsFrom(*record.stream);
    } catch (const CException&) {
        // A record that cannot be used leaves the defaults.
    }
}

void CDensitySliceDlg::WriteSettingsFile(const MFileSpec& file)
{
    // The record is built before the file is opened, so a failure here does not touch the disk.
    std::vector<UInt8> bytes = SettingsBytes();
    CBetterDataFile out;
    out.SpecifySpec(file);
    // The clean-up is armed before the safe save begins and dismissed only after CloseSafe has
    // succeeded, so a failure in any step between abandons the save.
    ScopeGuard abandon([&out] { out.CleanUpSafeSaveOnException(); });
    out.OpenSafe();
    out.WriteSome(reinterpret_cast<char*>(bytes.data()), (long long)bytes.size());
    out.SetCreatorTypeOnDisk(kApplicationSignature, kSettingsType);
    out.CloseSafe();
    abandon.Dismiss();
    out.Close();
}

void CDensitySliceDlg::ReadSettingsFile(const MFileSpec& file)
{
    std::vector<UInt8> bytes;
    {
        CDataFile in;
        in.SpecifySpec(file);
        in.Open(fsRdPerm);
        ScopeGuard close([&in] { in.DoClose(false); });
        const long long length = in.GetLength();
        // The length is checked before the buffer is sized, so a large file of another kind is
        // refused without being read.
        if (length != CGWorldSlicer::kSettingsSize && length != kRecordSize)
            Failure(gRB + kErrSettingsFile, 0);
        bytes.resize(size_t(length));
        in.ReadSome(reinterpret_cast<char*>(bytes.data()), length);
    }
    // By now the inner scope has closed the file, so a record that is refused does not leave it
    // open.
    BytesStream record(bytes);
    LoadSettingsFrom(*record.stream);
}

void CDensitySliceDlg::DoSaveSettings()
{
    CNavigation dialog;
    {
        CPlugLoader own(gDensitySlice);
        Str255 text;
        GetIndString(text, short(gRB + kSliceDialogTexts), kSaveTitleText);
        dialog.SetWindowTitleForNextDialogFromPascalString(text);
        GetIndString(text, short(gRB + kSliceDialogTexts), kDefaultFileNameText);
        dialog.SetDefaultFilenameForNextDialogFromPascalString(text);
    }
    MFileSpec file;
    // Cancelling ends here, before any file is written.
    if (!dialog.PickSingleFileForSave(file, kSettingsType))
        return;
    SetWatchCursor();
    WriteSettingsFile(file);
}

void CDensitySliceDlg::DoLoadSettings()
{
    CNavigation dialog;
    {
        CPlugLoader own(gDensitySlice);
        Str255 title;
        GetIndString(title, short(gRB + kSliceDialogTexts), kOpenTitleText);
        dialog.SetWindowTitleForNextDialogFromPascalString(title);
    }
    // The list is emptied first so that the settings type is the only one in it.
    dialog.ClearFileTypeList();
    dialog.AddFileTypeToList(kSettingsType);
    dialog.SetOptionFlagsForNextDialog(kOpenOptionFlags);
    MFileSpec file;
    unsigned long type = 0;
    if (!dialog.PickSingleFileToOpen(file, &type))
        return;
    SetWatchCursor();
    ReadSettingsFile(file);
}
