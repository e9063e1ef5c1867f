// The ratio dialog's state: the preference record it is restored from and saved to, and the settings files.

#include "CRatioDlgDirector.h"

#include "CLayerListBox.h"
#include "CRatioing.h"
#include "CViewMenuPane.h"

#include "controls/CBetterPopupPane.h"
#include "controls/CRangeSliderPane.h"
#include "controls/CValidatedText.h"
#include "documents/CBetterDataFile.h"
#include "files/CNavigation.h"
#include "foundation/CBureaucrat.h"
#include "foundation/CDataFile.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/MFileSpec.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/storage/MacMemory.h"

#include <cstring>

namespace {

// Reads either kind of pop-up. A missing item (null view) or a view of another class counts as
// choice 1.
short SelectedItem(CView* view)
{
    if (auto* sort = dynamic_cast<CViewMenuPane*>(view))
        return sort->GetSelectedItem();
    if (auto* popup = dynamic_cast<CBetterPopupPane*>(view))
        return popup->GetSelectedItem();
    return 1;
}

} // namespace

// Shared by SaveState and WriteSettingsFile, so the preference and a settings file hold the same
// data. The settings come from the member, the rest is read from the controls at the moment of the
// call.
TRatioRecord CRatioDlgDirector::CurrentRecord()
{
    TRatioRecord record;
    record.settings = settings;
    SaveRemainingItems(record.items);
    return record;
}

void CRatioDlgDirector::RestoreState()
{
    // Reset first, so a missing preference leaves defaults and not the values of an earlier state.
    settings = TRatioSettings {};
    Handle saved = GetPrefResource(kRatioRecordType, short(gRB + kRatioPrefOffset), 0);
    if (!saved)
        return;
    // Decoded into a local record, so a failed decode cannot leave settings half filled. Only the
    // settings are taken here; the record's items are not applied by this method.
    TRatioRecord record;
    // The decoder gets a bare pointer into the handle's block, which the Memory Manager could
    // otherwise move during an allocation.
    HLock(saved);
    // A record that cannot be used leaves the defaults.
    if (DecodeRatioRecord(reinterpret_cast<const UInt8*>(*saved), size_t(GetHandleSize(saved)), record))
        settings = record.settings;
    DisposeHandle(saved);
}

void CRatioDlgDirector::SaveState()
{
    const TRatioRecord record = CurrentRecord();
    const auto bytes = EncodeRatioRecord(record.settings, record.items);
    Handle data = NewHandle(Size(bytes.size()));
    // Without memory the state is silently not saved, and the preference stays as it was.
    if (!data)
        return;
    // The handle needs no lock here, as memcpy allocates nothing that could move the block.
    std::memcpy(*data, bytes.data(), bytes.size());
    UpdateOrAddPrefResource(kRatioRecordType, short(gRB + kRatioPrefOffset), data, 0);
    DisposeHandle(data);
}

void CRatioDlgDirector::SaveRemainingItems(TRatioItems& items)
{
    items.scalePopup = SelectedItem(FindViewByID(kPreviewScaleItem));
    items.colourPopup = SelectedItem(FindViewByID(kColourTableItem));
    items.sort1Popup = SelectedItem(FindViewByID(kNumeratorSortItem));
    items.sort2Popup = SelectedItem(FindViewByID(kDenominatorSortItem));
    // A cell of -1, -1 records that the dialog has no such list.
    items.cell1 = fLayerList1 ? fLayerList1->GetLastSelectedCell() : Point { -1, -1 };
    items.cell2 = fLayerList2 ? fLayerList2->GetLastSelectedCell() : Point { -1, -1 };
    items.modulation = FindViewByID(kModulationItem) ? GetControlValue(kModulationItem) : short(kModulateNone);
}

void CRatioDlgDirector::LoadRemainingItems(const TRatioRecord& record)
{
    // Records without items leave the controls untouched.
    if (record.version <= 0 || !record.hasItems)
        return;
    const TRatioItems& items = record.items;
    const std::pair<short, short> popups[]
        = { { kPreviewScaleItem, items.scalePopup }, { kColourTableItem, items.colourPopup },
              { kNumeratorSortItem, items.sort1Popup }, { kDenominatorSortItem, items.sort2Popup } };
    for (const auto& [item, value] : popups) {
        if (auto* popup = dynamic_cast<CBetterPopupPane*>(FindViewByID(item)))
            popup->SetSelectedItem(value, false);
        // Called for the colour item even when the pop-up itself is absent, so the table still
        // follows the record.
        if (item == kColourTableItem)
            SetColorTable(value);
    }
    for (auto [list, cell] : { std::pair { fLayerList1, items.cell1 }, std::pair { fLayerList2, items.cell2 } }) {
        if (!list)
            continue;
        list->DeselectAll(false);
        // The stored cell may no longer match the document's layers. It is made the last selected
        // cell first, and highlighted only if the list then finds a layer for it; otherwise
        // nothing stays selected.
        list->SetLastSelectedCell(cell);
        if (list->GetLastSelectedLayer())
            list->SelectCell(cell, false, false);
    }
    // A record that carries no modulation value sets the control to none, whatever it showed
    // before.
    if (FindViewByID(kModulationItem))
        SetControlValue(kModulationItem, record.hasModulation ? items.modulation : short(kModulateNone));
}

// ---- Settings files ---------------------------------------------------------------------------------------

void CRatioDlgDirector::SaveParams()
{
    CPlugLoader own(gRatioing);
    CNavigation dialog;
    Str255 text;
    // One buffer serves all three texts, so each must be handed to the dialog before the next one
    // overwrites it.
    DialogText(kSavePromptText).GetPStr(text);
    dialog.SetPromptForNextDialogFromPascalString(text);
    DialogText(kDefaultFileNameText).GetPStr(text);
    dialog.SetDefaultFilenameForNextDialogFromPascalString(text);
    DialogText(kSaveTitleText).GetPStr(text);
    dialog.SetWindowTitleForNextDialogFromPascalString(text);
    MFileSpec file;
    if (!dialog.PickSingleFileForSave(file, kRatioRecordType))
        return;
    WriteSettingsFile(file);
}

void CRatioDlgDirector::LoadParams()
{
    CPlugLoader own(gRatioing);
    CNavigation dialog;
    Str255 title;
    DialogText(kLoadTitleText).GetPStr(title);
    dialog.SetWindowTitleForNextDialogFromPascalString(title);
    // The list is emptied first, so that the settings type is the only one on it.
    dialog.ClearFileTypeList();
    dialog.AddFileTypeToList(kRatioRecordType);
    MFileSpec file;
    unsigned long type = 0;
    if (!dialog.PickSingleFileToOpen(file, &type))
        return;
    ReadSettingsFile(file);
}

void CRatioDlgDirector::WriteSettingsFile(MFileSpec& file)
{
    const TRatioRecord record = CurrentRecord();
    auto bytes = EncodeRatioRecord(record.settings, record.items);
    CBetterDataFile out;
    out.SpecifySpec(file);
    // Set up before the file is opened, so a failure in opening, writing, setting the type or
    // closing abandons the safe save.
    ScopeGuard abandon([&out] { out.CleanUpSafeSaveOnException(); });
    out.OpenSafe();
    out.WriteSome(reinterpret_cast<char*>(bytes.data()), (long long)bytes.size());
    // The same type that LoadParams filters on; a file without it would not match there.
    out.SetCreatorTypeOnDisk(kRatioFileCreator, kRatioRecordType);
    out.CloseSafe();
    // Dismissed only after CloseSafe has returned, when there is no longer an unfinished save to
    // abandon.
    abandon.Dismiss();
    out.Close();
}

void CRatioDlgDirector::ReadSettingsFile(MFileSpec& file)
{
    std::array<UInt8, kRatioRecordLength> bytes {};
    long long length = 0;
    {
        CDataFile in;
        in.SpecifySpec(file);
        in.Open(fsRdPerm);
        // Made after Open succeeds, so it closes only an opened file, including when reading
        // throws. The block ends before decoding, so the file is already closed when the failure
        // below is raised.
        ScopeGuard close([&in] { in.DoClose(false); });
        length = in.GetLength();
        if (length > 0 && length <= (long long)bytes.size())
            in.ReadSome(reinterpret_cast<char*>(bytes.data()), length);
    }
    TRatioRecord record;
    // An empty file fails on the length test without reaching the decoder. The record is local and
    // is applied only past this point, which is what leaves the dialog unchanged on failure.
    if (length <= 0 || !DecodeRatioRecord(bytes.data(), size_t(length), record))
        Failure(gRB + kErrSettingsFile, 0);
    ApplySettings(record.settings);
    LoadRemainingItems(record);
}

void CRatioDlgDirector::ApplySettings(const TRatioSettings& loaded)
{
    settings.minRatio = loaded.minRatio;
    settings.maxRatio = loaded.maxRatio;
    settings.mappingType = loaded.mappingType;
    settings.threshold1 = loaded.threshold1;
    settings.threshold2 = loaded.threshold2;
    settings.hardMin = loaded.hardMin;
    settings.hardMax = loaded.hardMax;
    settings.thresholdLimits = loaded.thresholdLimits;
    // The maximum goes first when its new place is not below the slider's current minimum, so the
    // thumbs do not cross. From 10..20 to 30..40, 40 is at least 10, giving 10..40 and then
    // 30..40. From 50..60 to 10..20, 20 is below 50, so the minimum moves first: 10..60, then
    // 10..20.
    if (fRangeSlider)
        PlaceRatioThumbs(RatioPosition(settings.maxRatio) >= fRangeSlider->GetMinValue(), false);
    ShowRatioTexts();
    ShowMapping();
    for (CValidatedText* text : { fThreshold1Text, fThreshold2Text }) {
        if (!text)
            continue;
        text->SetFPValue(text == fThreshold1Text ? settings.threshold1 : settings.threshold2);
        // Setting the value is followed by an explicit broadcast, with the reason for a field that
        // has lost the focus, so that the text's listeners take up the loaded threshold.
        text->BroadcastChange(kResignedGopher, nullptr);
    }
    // Comes last, when the range, the mapping and both thresholds are all in place.
    ApplyRange();
}
