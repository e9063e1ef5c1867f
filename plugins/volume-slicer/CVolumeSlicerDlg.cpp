/*
 * Runs the dialog in which the user sets up slices through a document's selected layers. Its state
 * lives in three places: the fields and radio buttons, the control pane's line and side length,
 * and the members that settings are saved from. DialogToLocal and LocalToDialog carry values
 * between controls and members. Messages from the controls arrive in ProviderChanged and button
 * commands in DoCommand; both renew the slice step before the slice position, which is multiplied
 * by it, and then the preview. Settings are loaded once the controls are ready and saved when the
 * dialog goes.
 */
#include "CVolumeSlicerDlg.h"

#include "CVolumeSlicePlan.h"
#include "CVolumeSlicer.h"
#include "CVolumeSlicerControlPane.h"
#include "CVolumeSlicerSettings.h"

#include "app/CSessionLog.h"
#include "controls/CBetterPopupPane.h"
#include "controls/CColourPickerPane.h"
#include "controls/CSettingSaverUI.h"
#include "controls/CValidatedText.h"
#include "documents/CBenchMainDocument.h"
#include "documents/CGWorldPreviewPane.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "image/CGWorld.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "image/LayerCriteria.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/storage/MacMemory.h"
#include "views/CWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr ResType kSettingsRecordType = 'RCUT';
// Colour tables of the blank colour, from the resource base: colours, or greys for deep grey stacks.
constexpr short kColourTable = 32, kGreyTable = 31;
constexpr double kSmallestRatio = 0.001;
constexpr long kFirstLayers = kCritSelected | kCritNoVideo;
constexpr short kErrorLevel = 512;
constexpr long kColourPicked = 'cOLR';

template <typename Pane> Pane* PaneOf(CQuorvexDLOGDirector& dialog, short item)
{
    return dynamic_cast<Pane*>(dialog.FindViewByID(item));
}

// A typed value as a 16-bit whole number; NaN is fallback.
SInt16 Whole16(double value, SInt16 fallback)
{
    if (std::isnan(value))
        return fallback;
    return SInt16(std::clamp(std::trunc(value), -32768.0, 32767.0));
}

} // namespace

// Without a selected layer that fits kFirstLayers the constructor stops early: nothing is
// observed, the popup is not filled and no settings are loaded. Otherwise the pane gets its image
// before the settings, because distances depend on the pane's scale.
CVolumeSlicerDlg::CVolumeSlicerDlg(short dialogID, CDirectorOwner* owner, CBenchMainDocument* source)
    : CQuorvexDLOGDirector(dialogID, owner, gVolumeSlicer ? gVolumeSlicer->GetPlugIn() : nullptr,
        gVolumeSlicer ? gVolumeSlicer->GetClassRegistry() : nullptr)
    , document(source)
{
    CommonInit();
    itsUserControlPane = PaneOf<CVolumeSlicerControlPane>(*this, kLinePaneItem);
    itsResultPane = PaneOf<CGWorldPreviewPane>(*this, kResultPreviewItem);
    itsBlankColour = PaneOf<CColourPickerPane>(*this, kBlankColourItem);
    QX_ASSERT(itsUserControlPane);
    QX_ASSERT(itsResultPane);
    QX_ASSERT(itsBlankColour);
    QX_ASSERT(document);
    theLM = document->GetLayerManager();
    QX_ASSERT(theLM);
    CLayer* first = FindFirstLayerByCrit(theLM, kFirstLayers);
    if (!first)
        return;
    first->GetDeferredImage();
    // Tested before the image is dereferenced below; a layer that still has none ends the
    // construction with a memory error.
    if (!first->GetImage())
        Failure(memFullErr, 0);
    CreateGWorldList();
    itsUserControlPane->SetGWorld(*first->GetImage());
    itsUserControlPane->MakeBorder();
    const short depth = first->GetImage()->GetDepth();
    // Depths 32 and 8 and mixed types take the colour table, other depths the grey one: a stack of
    // depth 16 that is not mixed uses the resource base plus 31.
    itsBlankColour->SetCTabID(short(gRB + (depth == 32 || depth == 8 || mixedTypes ? kColourTable : kGreyTable)));
    DependUpon(itsBlankColour);
    DependUpon(itsUserControlPane);
    for (short item : { kSlicePositionItem, kSliceCountItem, kSpacingRatioItem })
        if (CView* field = FindViewByID(item))
            DependUpon(field);
    if (auto* sets = PaneOf<CSettingSaverUI>(*this, kSettingSetsItem))
        DependUpon(sets);
    auto* layers = PaneOf<CBetterPopupPane>(*this, kLayerPopupItem);
    QX_ASSERT(layers);
    DependUpon(layers);
    layers->RemoveAllItems();
    // One item for each layer from the first one down, so that a popup choice is a place in this
    // order, counted from 1.
    for (CLayer* layer = first; layer; layer = FindLayerBelowByCrit(theLM, layer, kFirstLayers)) {
        Str255 name;
        layer->GetLayerName(name);
        layers->AppendMenuItem(name);
    }
    layers->SetSelectedItem(1, false);
    LoadSettingsFromPrefs();
    DoPreviewSlice();
}

CVolumeSlicerDlg::~CVolumeSlicerDlg()
{
    try {
        if (itsUserControlPane)
            SaveSettingsToPrefs();
    } catch (...) {
        // The settings are kept when they can be; a dialog that goes never fails for it.
    }
    // The pane gives up its image before the images themselves are released.
    if (itsResultPane)
        itsResultPane->SetGWorld(nullptr);
    DeleteImageList();
}

void CVolumeSlicerDlg::CommonInit()
{
    newDocument = nullptr;
    previewImage.reset();
    slicePosition = 1.0;
    sliceStep = 0.0;
    spacingRatio = 0.0;
    sliceCount = 0;
    countFollowsDistance = addToThisDocument = true;
    blankColour = RGBColor { 0, 0, 0 };
}

// The string is built while the loader object still exists, since locals are destroyed only after
// the return value is made.
CBetterString CVolumeSlicerDlg::Text(short index) const
{
    CPlugLoader own(gVolumeSlicer);
    return CBetterString(short(gRB + kSlicerTexts), index);
}

void CVolumeSlicerDlg::LogNoLayers() const
{
    if (gSessionLog)
        gSessionLog->AddMessage(Text(kNoLayersText), kErrorLevel);
}

// ---- Fields --------------------------------------------------------------------------------------------------------

double CVolumeSlicerDlg::FieldValue(short item)
{
    auto* field = PaneOf<CValidatedText>(*this, item);
    return field ? field->GetFPValue() : 0.0;
}

void CVolumeSlicerDlg::SetFieldValue(short item, double value)
{
    if (auto* field = PaneOf<CValidatedText>(*this, item)) {
        field->SetFPValue(value);
        field->Refresh();
    }
}

// An entry that is not a number counts as 1, which is both the first slice and the smallest useful
// count.
long CVolumeSlicerDlg::WholeField(short item)
{
    return Whole16(FieldValue(item), 1);
}

void CVolumeSlicerDlg::EnableUserCount(bool on)
{
    for (short item : { kSliceCountItem, kCountArrowsItem })
        if (FindViewByID(item))
            SetControlState(item, on);
}

// In image pixels and without its side: a side length of -50 at scale 4 is 200.
double CVolumeSlicerDlg::Distance() const
{
    return std::fabs(itsUserControlPane->GetSideLength() * itsUserControlPane->GetScale());
}

// A unit vector from the line toward the second line, on whichever side that lies; together with
// Distance it describes the whole path of the slices.
X2Vector<double> CVolumeSlicerDlg::SliceDirection() const
{
    const X2Vector<double> side = itsUserControlPane->GetSideVector();
    return itsUserControlPane->GetSideLength() < 0 ? side * -1.0 : side;
}

void CVolumeSlicerDlg::DialogToLocal()
{
    // The field counts slices from 1, the member from 0.
    slicePosition = double(WholeField(kSlicePositionItem)) - 1.0;
    sliceCount = Whole16(FieldValue(kSliceCountItem), 1);
    const double ratio = FieldValue(kSpacingRatioItem);
    // Zero and negative ratios are raised to 0.001 and ratios that are not finite become 1, so the
    // member is always a positive number.
    spacingRatio = std::isfinite(ratio) ? std::max(ratio, kSmallestRatio) : 1.0;
    countFollowsDistance = GetControlValue(kCountFollowsDistanceItem) != 0;
    addToThisDocument = GetControlValue(kThisDocumentItem) != 0;
    itsBlankColour->GetColour(&blankColour);
}

// The fields and radio buttons are set first because UpdateSliceUnit and GetSlicePosition read
// them back from the dialog, not from the members. When the count follows the distance, the stored
// count written at first is replaced.
void CVolumeSlicerDlg::LocalToDialog()
{
    SetFieldValue(kSlicePositionItem, 1.0 + slicePosition);
    SetFieldValue(kSliceCountItem, sliceCount);
    SetFieldValue(kSpacingRatioItem, spacingRatio);
    SetControlValue(kCountFollowsDistanceItem, countFollowsDistance ? 1 : 0);
    SetControlValue(kUserCountItem, countFollowsDistance ? 0 : 1);
    EnableUserCount(!countFollowsDistance);
    if (countFollowsDistance)
        SetFieldValue(kSliceCountItem, Whole16(Distance(), 0));
    SetControlValue(kThisDocumentItem, addToThisDocument ? 1 : 0);
    SetControlValue(kNewDocumentItem, addToThisDocument ? 0 : 1);
    itsBlankColour->SetColour(&blankColour);
    itsUserControlPane->SetBackground(blankColour);
    UpdateSliceUnit();
    GetSlicePosition();
    for (short item : { kSlicePositionItem, kSliceCountItem, kSpacingRatioItem })
        RedrawSubview(item);
}

// Reads the position field and moves the pane's slice line to match, so sliceStep must be up to
// date. Field value 5 with a step of 2.5 is 10 image pixels from the line, or -10 when the second
// line lies on the negative side. A count that follows the distance is rewritten too and never
// shows less than 1.
void CVolumeSlicerDlg::GetSlicePosition()
{
    slicePosition = double(WholeField(kSlicePositionItem)) - 1.0;
    // The pane shows the slice on the side of the second line, whichever side that is.
    const double sign = itsUserControlPane->GetSideLength() < 0 ? -1.0 : 1.0;
    itsUserControlPane->SetCurrentSlice(slicePosition * sliceStep * sign);
    if (GetControlValue(kCountFollowsDistanceItem)) {
        SetFieldValue(kSliceCountItem, std::max<SInt16>(1, Whole16(Distance(), 1)));
        RedrawSubview(kSliceCountItem);
    }
}

// With a count that follows the distance, slices are one image pixel apart. Otherwise they are
// spread so that the first and last fall on the two lines: 5 slices over 200 pixels are 50 apart.
// A single slice gets step 0, which also avoids dividing by zero.
void CVolumeSlicerDlg::UpdateSliceUnit()
{
    if (GetControlValue(kCountFollowsDistanceItem)) {
        sliceStep = 1.0;
        return;
    }
    const long count = WholeField(kSliceCountItem);
    sliceStep = count > 1 ? Distance() / double(count - 1) : 0.0;
}

// A slice is as wide as the line is long, measured in image pixels.
short CVolumeSlicerDlg::GetNewDocumentWidth()
{
    return CVolumeSlicePlan::SideOf(itsUserControlPane->GetBaseLength() * itsUserControlPane->GetScale());
}

// Each valid layer adds a strip as high as the ratio, so 40 layers at 2.5 ask for a height of 100.
// A ratio that is not finite is replaced by 1 in the field as well, so that the dialog shows what
// is used.
short CVolumeSlicerDlg::GetNewDocumentHeight()
{
    spacingRatio = FieldValue(kSpacingRatioItem);
    if (!std::isfinite(spacingRatio)) {
        spacingRatio = 1.0;
        SetFieldValue(kSpacingRatioItem, 1.0);
        RedrawSubview(kSpacingRatioItem);
    }
    return CVolumeSlicePlan::SideOf(double(validLayers) * spacingRatio);
}

short CVolumeSlicerDlg::GetNumberOfValidLayers()
{
    // Limited before the conversion, because a larger count would not fit the 16-bit result.
    return SInt16(std::min(theLM->CountLayers(kValidLayers), 32767L));
}

CLayerManager* CVolumeSlicerDlg::GetTargetLM()
{
    if (GetControlValue(kThisDocumentItem))
        return theLM;
    // The new document is made at the first request and used again after that, so its size comes
    // from the fields and the line as they were then.
    if (!newDocument) {
        QX_ASSERT(gVolumeSlicer);
        newDocument = gVolumeSlicer->CloneDocument(GetNewDocumentWidth(), GetNewDocumentHeight());
    }
    return newDocument->GetLayerManager();
}

void CVolumeSlicerDlg::RedrawSubview(CPane* pane)
{
    if (!pane)
        return;
    pane->Prepare(true);
    short width = 0, height = 0;
    pane->GetLengths(&width, &height);
    const Rect r { 0, 0, height, width };
    // Erased before drawing, so that the old value does not show through the new one.
    EraseRect(&r);
    pane->Draw(&r);
}

// ---- Settings ------------------------------------------------------------------------------------------------------

CVolumeSlicerSettings CVolumeSlicerDlg::CurrentSettings()
{
    DialogToLocal();
    CVolumeSlicerSettings settings;
    // These points are exchanged when the second line lies on the negative side, which is why the
    // distance can be stored without a sign. The two must stay together: the exchanged line with a
    // positive distance describes the same slices.
    settings.start = itsUserControlPane->GetLineStartPoint();
    settings.end = itsUserControlPane->GetLineEndPoint();
    const double scale = itsUserControlPane->GetScale();
    // Taken back to pane pixels, the unit in which UseTheseSettings expects it.
    settings.distance = std::fabs(itsUserControlPane->GetSideLength() * scale) / scale;
    settings.slicePosition = slicePosition;
    settings.count = sliceCount;
    settings.ratio = spacingRatio;
    settings.countFollowsDistance = countFollowsDistance;
    settings.addToThisDocument = addToThisDocument;
    settings.blank = blankColour;
    return settings;
}

void CVolumeSlicerDlg::ShowSettings(const CVolumeSlicerSettings& stored)
{
    CVolumeSlicerSettings settings = stored;
    settings.Validate();
    // The pane comes first, because TakeSettings works out distance and step from its side length.
    // The slice position passed here is only provisional: GetSlicePosition, reached through
    // TakeSettings, sets it again from the step.
    itsUserControlPane->UseTheseSettings(
        settings.start, settings.end, settings.distance, settings.slicePosition, settings.blank);
    TakeSettings(settings);
}

void CVolumeSlicerDlg::TakeSettings(const CVolumeSlicerSettings& settings)
{
    blankColour = settings.blank;
    slicePosition = settings.slicePosition;
    sliceCount = settings.count;
    spacingRatio = settings.ratio;
    countFollowsDistance = settings.countFollowsDistance;
    addToThisDocument = settings.addToThisDocument;
    itsUserControlPane->SetBackground(blankColour);
    LocalToDialog();
}

void CVolumeSlicerDlg::SaveSettingsToPrefs()
{
    // Encoded before the handle is allocated, so a failure while encoding leaves no handle behind.
    const std::vector<UInt8> record = CurrentSettings().EncodeRecord();
    Handle data = NewHandle(Size(record.size()));
    FailIfNull(data);
    std::memcpy(*data, record.data(), record.size());
    CPlugLoader own(gVolumeSlicer);
    // The preferences take the handle.
    UpdateOrAddPrefResource(kSettingsRecordType, gRB, data, kUserPrefLevel);
}

void CVolumeSlicerDlg::LoadSettingsFromPrefs()
{
    CVolumeSlicerSettings settings;
    Handle record = nullptr;
    {
        CPlugLoader own(gVolumeSlicer);
        record = GetPrefResource(kSettingsRecordType, gRB, kUserPrefLevel);
    }
    // The record is disposed of however the method is left, also when showing the settings fails.
    ScopeGuard release([record] {
        if (record)
            DisposeHandle(record);
    });
    // A missing or short record gives the defaults.
    if (!record || !settings.DecodeRecord(reinterpret_cast<const UInt8*>(*record), GetHandleSize(record)))
        settings = CVolumeSlicerSettings();
    // Without a record the pane keeps its own line; the position field then shows 2.
    if (!record)
        TakeSettings(settings);
    else
        ShowSettings(settings);
}

void CVolumeSlicerDlg::SaveSettingsToHandle(Handle data)
{
    FailIfNull(data);
    CurrentSettings().WriteStream(data);
}

// The handle is only read and stays with the caller. The preview is made after the settings have
// reached both the pane and the fields.
void CVolumeSlicerDlg::LoadSettingsFromHandle(Handle data)
{
    FailIfNull(data);
    CVolumeSlicerSettings settings;
    settings.ReadStream(data);
    ShowSettings(settings);
    DoPreviewSlice();
    itsUserControlPane->Refresh();
}

// ---- Messages and commands -----------------------------------------------------------------------------------------

void CVolumeSlicerDlg::ShowLayer(short place)
{
    short n = 1;
    CLayer* layer = FindFirstLayerByCrit(theLM, kFirstLayers);
    for (; layer && n < place; ++n)
        layer = theLM->GetLayerBelow(layer, kValidLayers);
    if (!layer)
        return;
    layer->GetDeferredImage();
    if (!layer->GetImage())
        return;
    itsUserControlPane->SetGWorld(*layer->GetImage());
}

void CVolumeSlicerDlg::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    switch (reason) {
    case CVolumeSlicerControlPane::kLineMoved:
        DoPreviewSlice();
        return;
    // No preview is made here, because during a drag the pane sends kLineMoved afterwards, and
    // that message makes it.
    case CVolumeSlicerControlPane::kSecondLineMoved:
        UpdateSliceUnit();
        GetSlicePosition();
        return;
    // The pane has put its slice back on the line, so the field goes to the first slice to agree
    // with it.
    case CVolumeSlicerControlPane::kCurrentSliceReset:
        SetFieldValue(kSlicePositionItem, 1);
        return;
    case kColourPicked:
        if (info) {
            blankColour = *static_cast<RGBColor*>(info);
            itsUserControlPane->SetBackground(blankColour);
        }
        return;
    case 'POP0':
        if (provider == FindViewByID(kLayerPopupItem) && info)
            ShowLayer(*static_cast<short*>(info));
        return;
    case kValidatedTextChanged: {
        auto* field = dynamic_cast<CView*>(provider);
        const long id = field ? field->GetID() : 0;
        if (id == kSlicePositionItem || id == kSliceCountItem) {
            // The position can't pass the count: with 12 typed and a count of 8 it becomes 8. Step
            // and pane follow only for these two fields; a new ratio needs just the preview.
            if (WholeField(kSlicePositionItem) > WholeField(kSliceCountItem))
                SetFieldValue(kSlicePositionItem, double(WholeField(kSliceCountItem)));
            UpdateSliceUnit();
            GetSlicePosition();
        }
        DoPreviewSlice();
        itsUserControlPane->Refresh();
        return;
    }
    case CSettingSaverUI::kSetLoaded:
        LoadSettingsFromHandle(static_cast<Handle>(info));
        return;
    case CSettingSaverUI::kSetSaving:
        SaveSettingsToHandle(static_cast<Handle>(info));
        return;
    default:
        CQuorvexDLOGDirector::ProviderChanged(provider, reason, info);
    }
}

void CVolumeSlicerDlg::DoCommand(long command)
{
    if (command == kOKCommand) {
        // Slicing starts only when the dialog agrees to end, and with its window already hidden.
        if (EndDialog(kOKCommand, true)) {
            itsWindow->Hide();
            DoSlice();
        }
        return;
    }
    const long own = command - gRB;
    // Both are read before any field changes, so the cases below work from the values at the time
    // of the command.
    const long position = WholeField(kSlicePositionItem), count = WholeField(kSliceCountItem);
    switch (own) {
    case kCountFollowsDistanceCommand:
    case kUserCountCommand:
        // The radio buttons are set by hand and before UpdateSliceUnit, which reads them to choose
        // the step. The position returns to 1 because the old one belonged to another spacing.
        SetControlValue(kCountFollowsDistanceItem, own == kCountFollowsDistanceCommand ? 1 : 0);
        SetControlValue(kUserCountItem, own == kUserCountCommand ? 1 : 0);
        SetFieldValue(kSlicePositionItem, 1);
        UpdateSliceUnit();
        GetSlicePosition();
        EnableUserCount(own == kUserCountCommand);
        if (own == kCountFollowsDistanceCommand)
            SetFieldValue(kSliceCountItem, Whole16(Distance(), 0));
        break;
    case kRatioUpCommand:
    case kRatioDownCommand: {
        double ratio = FieldValue(kSpacingRatioItem);
        if (own == kRatioUpCommand)
            ratio += 1.0;
        else if (ratio >= 1.0)
            ratio -= 1.0;
        else if (ratio < 0.0)
            ratio = kSmallestRatio;
        SetFieldValue(kSpacingRatioItem, ratio);
        break;
    }
    case kNextSliceCommand:
        SetFieldValue(kSlicePositionItem, double(std::min(position + 1, count)));
        GetSlicePosition();
        break;
    case kPreviousSliceCommand:
        SetFieldValue(kSlicePositionItem, double(std::max(position - 1, 1L)));
        GetSlicePosition();
        break;
    case kMoreSlicesCommand:
        SetFieldValue(kSliceCountItem, double(std::min(count + 1, 32767L)));
        // A new count changes the step, so it is renewed before the position: going from 5 to 6
        // slices over 200 pixels takes it from 50 to 40.
        UpdateSliceUnit();
        GetSlicePosition();
        break;
    case kFewerSlicesCommand:
        if (count > 1) {
            SetFieldValue(kSliceCountItem, double(count - 1));
            // The last slice is going away, so a position on it moves to the new last one. A count
            // of 1 is not lowered.
            if (position > count - 1)
                SetFieldValue(kSlicePositionItem, double(count - 1));
        }
        UpdateSliceUnit();
        GetSlicePosition();
        break;
    default:
        CQuorvexDLOGDirector::DoCommand(command);
        break;
    }
    // Apart from OK, each command ends here, also those passed on to the base class.
    DoPreviewSlice();
    itsUserControlPane->Refresh();
}
