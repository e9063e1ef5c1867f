/*
 * Runs the measurement module's side of the host's callbacks: preferences, column definitions,
 * menu commands, document events and plug-in messages. The constructor takes the resource base
 * into gRB and then loads preferences and columns, whose resource ids count from it. Work on a
 * document's tables goes to that document's CMeasureDirector, which DirectorOf finds in the
 * document's own list and MakeMeasureDirector creates, either when the document is made or when
 * its file data is read. UpdateMenus remembers the director behind the front window, and DoCommand
 * later acts on that one. MakeMenus sets the disabled flag if another plug-in already holds the
 * signature, and most entry points then do nothing.
 */
#include "CMeasurements.h"

#include "CAdvMeasureDirector.h"
#include "MExportMeasurementsAutoTask.h"
#include "MMeasureFieldAutoTask.h"
#include "MMeasureFieldUsingMaskAutoTask.h"

#include "automation/AutomationRunner.h"

#include "CMeasureDirector.h"
#include "ColumnResources.h"
#include "MeasureClasses.h"
#include "MeasureNumberFormat.h"
#include "shared/entry/PlugInEntry.h"

#include "documents/CBenchMainDocument.h"
#include "documents/CLayerPanorama.h"
#include "files/CFileFilterManager.h"
#include "files/LiffPlugInMessages.h"
#include "foundation/AlertFunctions.h"
#include "foundation/CException.h"
#include "foundation/CHandleStream.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "foundation/StreamMakers.h"
#include "image/CGWorld.h"
#include "image/CImageSelection.h"
#include "image/CLayer.h"
#include "image/CLayerManager.h"
#include "image/CRegionTester.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInManager.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/quickdraw/OwnedRegion.h"
#include "views/CApplication.h"
#include "views/CBartender.h"
#include "views/CDesktop.h"
#include "views/CWindow.h"
#include "views/DialogUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

// The module constructed last; the destructor clears it only if it still points at the object
// going away.
CMeasurements* gMeasurements = nullptr;
// Resource base of the plug-in, zero until the constructor sets it. Command numbers and resource
// ids are offsets from it, so nothing here may look up a resource before then.
short gRB = 0;

namespace {

constexpr OSType kMeasureSignature = 'aMSR';
constexpr ResType kCustomColumnsType = 'cMSR';
constexpr short kMenuTexts = 5; // the string list of menu texts, from the resource base
constexpr short kHostMenu = 400;
constexpr short kSelectionMenu = 145;
constexpr short kImageMenu = 4;
constexpr short kBinaryLayerName = 7;
constexpr short kColumnsResourceName = 10;
// The preference panel's items, counted from its base item.
enum : short {
    kFixedDecimalsItem = 1,
    kSignificantDigitsItem = 2,
    kPrecisionItem = 3,
    kTabItem = 4,
    kCustomDelimiterItem = 5,
    kDelimiterItem = 6,
    kHeadingsItem = 7,
    kNumbersFrame = 10,
    kDiagonalItem = 12,
    kExportFrame = 13,
    kLayerTimeItem = 14
};
constexpr short kMostDigits = 15;

// An edit field is no control: it is greyed by its item's enable flag, and gives up the keyboard meanwhile.
void EnableField(DialogRef dialog, short item, bool enabled)
{
    DialogItemType type;
    Handle handle;
    Rect box;
    // Reads type, handle and box together because SetDialogItem writes all three back; only the
    // disable bit is meant to change.
    GetDialogItem(dialog, item, &type, &handle, &box);
    SetDialogItem(
        dialog, item, enabled ? DialogItemType(type & ~itemDisable) : DialogItemType(type | itemDisable), handle, &box);
}

// Turns any null pointer into a memFullErr failure, whatever was missing. Callers use the pointer
// straight afterwards, so they rely on Failure not returning.
void Require(const void* pointer)
{
    if (!pointer)
        Failure(memFullErr, 0);
}

} // namespace

CMeasurements::CMeasurements(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gMeasurements = this;
    ForceMeasureReferences();
    RegisterMeasureDialogClasses(registry);
    // Has to come before the three reads below, which all use gRB as a resource id; the lists
    // likewise have to exist before ReadColDefs fills them.
    gRB = GetResBase();
    for (auto& list : columns)
        list = std::make_unique<CColDefList>();
    ReadPanelPrefs();
    ReadPrivatePrefs();
    ReadColDefs();
}

CMeasurements::~CMeasurements()
{
    // The items go while the lists still exist; the unique_ptrs free the list objects themselves
    // only after this body.
    for (auto& list : columns)
        list->DisposeItems();
    if (gMeasurements == this)
        gMeasurements = nullptr;
}

// ---- Preferences ----------------------------------------------------------------------------------------

void CMeasurements::ReadPanelPrefs()
{
    // A missing preference gives the default settings. The bytes are turned into a value, so the
    // handle can be disposed of at once, and the number format follows the new settings straight
    // away.
    Handle stored = GetDescribedPref(gRB, kUserPrefLevel);
    panelPrefs = stored ? TMeasurePanelPrefs::Read(reinterpret_cast<const UInt8*>(*stored), GetHandleSize(stored))
                        : TMeasurePanelPrefs();
    if (stored)
        DisposeHandle(stored);
    SetupFloatFormat();
}

void CMeasurements::SetPanelPrefs(const TMeasurePanelPrefs& prefs)
{
    // Changes the settings in memory only: nothing is stored and no kPrefsChanged goes out, so the
    // next ReadPanelPrefs replaces them.
    panelPrefs = prefs;
    SetupFloatFormat();
}

void CMeasurements::SetupFloatFormat()
{
    // Any nonzero fixedDecimals chooses fixed decimals, zero significant digits; precision is the
    // digit count for either.
    measure_format::Set(panelPrefs.fixedDecimals != 0, SInt16(panelPrefs.precision));
    measure_format::Apply();
}

void CMeasurements::ReadPrivatePrefs()
{
    Handle stored = GetPrefResource(kMeasureSignature, gRB, kUserPrefLevel);
    privatePrefs = stored ? TMeasurePrivatePrefs::Read(reinterpret_cast<const UInt8*>(*stored), GetHandleSize(stored))
                          : TMeasurePrivatePrefs();
    if (stored)
        DisposeHandle(stored);
}

void CMeasurements::SetPrivatePrefs(const TMeasurePrivatePrefs* prefs)
{
    // A null argument stores the settings already held, which lets a caller save without changing
    // anything.
    if (prefs)
        privatePrefs = *prefs;
    Handle record = HandleOfRecord(privatePrefs.Stored());
    // After a successful update the handle is left with the preferences, so it is disposed of here
    // only on failure.
    if (UpdateOrAddPrefResource(kMeasureSignature, gRB, record, kUserPrefLevel) != noErr)
        DisposeHandle(record);
}

Handle CMeasurements::InitPrefs()
{
    // Builds the record from the settings in force, which are the defaults only if nothing was
    // stored.
    return HandleOfRecord(panelPrefs.Stored());
}

void CMeasurements::EnterPrefs(DialogRef dialog, short base, Handle record)
{
    if (disabled)
        return;
    InitFunkyDialog(dialog);
    // The settings in force fill the panel unless the caller hands in a record, which then takes
    // precedence.
    TMeasurePanelPrefs prefs = panelPrefs;
    if (record) {
        // Read works on a raw pointer into the block, so the block must not move until it is done.
        HLock(record);
        prefs = TMeasurePanelPrefs::Read(reinterpret_cast<const UInt8*>(*record), GetHandleSize(record));
        HUnlock(record);
    }
    // The fields' own character rules, in place of any another panel left on these item numbers.
    SetEditFieldType(dialog, short(base + kPrecisionItem), kFieldUnsignedDecimal);
    SetEditFieldType(dialog, short(base + kDelimiterItem), kFieldAny);
    // The texts first: the delimiter's field is greyed by the radio buttons afterwards.
    BetterSetIText(dialog, short(base + kDelimiterItem), prefs.customDelimiter);
    SetFPItem(dialog, short(base + kPrecisionItem), float(prefs.precision), 0);
    // Goes through the click handler so that the radio pairs, and the greying of the delimiter
    // field, are set by the same code as a real click.
    DoPrefClick(dialog, base, prefs.fixedDecimals ? kFixedDecimalsItem : kSignificantDigitsItem);
    DoPrefClick(dialog, base, prefs.tabDelimited ? kTabItem : kCustomDelimiterItem);
    SetItemValue(dialog, short(base + kHeadingsItem), prefs.exportHeadings ? 1 : 0);
    // The box has the opposite sense of the field: checked means layerTimeAsShown is 0. ExitPrefs
    // inverts it again.
    SetItemValue(dialog, short(base + kLayerTimeItem), prefs.layerTimeAsShown ? 0 : 1);
    SetItemValue(dialog, short(base + kDiagonalItem), prefs.diagonalPerimeter ? 1 : 0);
    SelectDialogItemText(dialog, short(base + kPrecisionItem), 0, 32767);
    // These two user items get a drawing routine here and are released again in ExitPrefs.
    for (short frame : { kNumbersFrame, kExportFrame })
        SetUniversalUserItem(dialog, short(base + frame), FrameGrayRectUserItem);
}

void CMeasurements::DoPrefClick(DialogRef dialog, short base, short item)
{
    if (disabled)
        return;
    // The item arrives already counted from base, so it is compared with the constants directly,
    // while every Dialog Manager call needs base added back. Each radio pair is set by hand, one
    // on and the other off.
    switch (item) {
    case kFixedDecimalsItem:
    case kSignificantDigitsItem:
        SetItemValue(dialog, short(base + kFixedDecimalsItem), item == kFixedDecimalsItem);
        SetItemValue(dialog, short(base + kSignificantDigitsItem), item == kSignificantDigitsItem);
        break;
    case kTabItem:
        SetItemValue(dialog, short(base + kTabItem), 1);
        SetItemValue(dialog, short(base + kCustomDelimiterItem), 0);
        // The custom delimiter's text stays in the field while greyed, so ExitPrefs still stores
        // it and it returns when the custom choice is made again.
        EnableField(dialog, short(base + kDelimiterItem), false);
        break;
    case kCustomDelimiterItem:
        SetItemValue(dialog, short(base + kCustomDelimiterItem), 1);
        SetItemValue(dialog, short(base + kTabItem), 0);
        EnableField(dialog, short(base + kDelimiterItem), true);
        break;
    default:
        break;
    }
    HandleCheckBoxes(dialog, short(base + item));
}

void CMeasurements::ExitPrefs(DialogRef dialog, short base, Handle record)
{
    if (disabled)
        return;
    // Runs on every way out below, including the return without a record and a failure, so the
    // frames and the dialog setup are released each time.
    ScopeGuard release([&] {
        for (short frame : { kNumbersFrame, kExportFrame })
            DisposeUserItem(dialog, short(base + frame));
        DisposeFunkyDialog(dialog);
    });
    if (!record)
        return;
    // A shorter record is grown to full size first, and the new bytes are zeroed because
    // SetHandleSize leaves them undefined. The handle is dereferenced afresh afterwards, since
    // resizing may move the block.
    if (GetHandleSize(record) < TMeasurePanelPrefs::kSize) {
        const long had = GetHandleSize(record);
        SetHandleSize(record, TMeasurePanelPrefs::kSize);
        FailIfOSErr(MemError());
        std::fill(*record + had, *record + TMeasurePanelPrefs::kSize, 0);
    }
    // Starts from the record's own values, so whatever the panel has no item for is carried over.
    // The panelPrefs member is not touched; it changes when PrefsUpdated reads the preferences
    // again.
    TMeasurePanelPrefs prefs = TMeasurePanelPrefs::Read(reinterpret_cast<const UInt8*>(*record), GetHandleSize(record));
    prefs.fixedDecimals = GetItemValue(dialog, short(base + kFixedDecimalsItem)) ? 1 : 0;
    prefs.tabDelimited = GetItemValue(dialog, short(base + kTabItem)) ? 1 : 0;
    prefs.exportHeadings = GetItemValue(dialog, short(base + kHeadingsItem)) ? 1 : 0;
    prefs.layerTimeAsShown = GetItemValue(dialog, short(base + kLayerTimeItem)) ? 0 : 1;
    prefs.diagonalPerimeter = GetItemValue(dialog, short(base + kDiagonalItem)) ? 1 : 0;
    // Whole digits only; more than a double holds would only show noise.
    const float precision = GetFPItem(dialog, short(base + kPrecisionItem));
    // NaN is sorted out first, since converting it to an integer is undefined, and keeps the
    // earlier precision. Other values are clamped and then cut to whole digits: 4.9 becomes 4, 20
    // becomes 15 and -1 becomes 0.
    prefs.precision = std::isnan(precision) ? prefs.precision : UInt16(std::clamp(precision, 0.0f, float(kMostDigits)));
    Str255 delimiter;
    BetterGetIText(dialog, short(base + kDelimiterItem), delimiter);
    // A Pascal string carries its length in byte 0. With the length held to 31, the copy below
    // moves at most 32 bytes, length byte included.
    delimiter[0] = std::min<UInt8>(delimiter[0], 31);
    std::copy_n(delimiter, delimiter[0] + 1, prefs.customDelimiter);
    const std::vector<UInt8> stored = prefs.Stored();
    std::copy(stored.begin(), stored.end(), reinterpret_cast<UInt8*>(*record));
}

void CMeasurements::PrefsUpdated(Handle)
{
    if (disabled)
        return;
    // Ignores the handle passed in and reads the stored preference again. The broadcast comes last
    // so that dependents asking for the settings already get the new ones.
    ReadPanelPrefs();
    BroadcastChange(kPrefsChanged, nullptr);
}

// ---- Column definitions ---------------------------------------------------------------------------------

void CMeasurements::ReadColDefs()
{
    // Index 0, 1 and 2 here are tables 1, 2 and 3 for GetColumns. The built-in columns come from
    // resources gRB, gRB + 1 and gRB + 2, and the custom ones are read into the same lists after
    // them.
    for (short table = 0; table < 3; ++table)
        column_resources::ReadColsFromResource(columns[table].get(), short(gRB + table));
    ReadCustomColumns();
}

void CMeasurements::ReadCustomColumns()
{
    Handle stored = GetPrefResource(kCustomColumnsType, gRB, kUserPrefLevel);
    if (!stored)
        return;
    try {
        std::unique_ptr<CHandleStream> stream(NewBetterInputHandleStream(stored));
        FailIfNull(stream.get());
        // Limits the objects the stream may create to column definitions, whatever class the
        // stored data names.
        stream->SetAllowedClasses({ &typeid(CColDef) });
        // The three lists lie one after another in a single stream without any mark here to tell
        // them apart, so this order must match the writing loop in SaveCustomColDefs.
        for (auto& list : columns)
            column_resources::ReadColsFromStream(list.get(), *stream);
    } catch (const CException&) {
        // Custom columns that cannot be read are left out: those read before stay.
    }
    // The stream was destroyed on leaving the try block, so nothing reads from the handle any
    // more.
    DisposeHandle(stored);
}

void CMeasurements::SaveCustomColDefs()
{
    Handle data = NewHandle(0);
    FailIfNull(data);
    try {
        std::unique_ptr<CHandleStream> stream(NewBetterOutputHandleStream(data));
        for (auto& list : columns)
            column_resources::WriteCustomCols(list.get(), *stream);
        // Closed before the size of the handle is looked at below, so that the output is complete
        // by then.
        stream->Close();
    } catch (...) {
        DisposeHandle(data);
        throw;
    }
    Str255 name;
    GetIndString(name, gRB, kColumnsResourceName);
    // Empty data is not stored at all. The handle is disposed of in that case and when the update
    // fails; after a success it belongs to the preferences.
    if (GetHandleSize(data) == 0 || UpdateOrAddPrefToFile(kCustomColumnsType, gRB, data, name, kUserPrefLevel) != noErr)
        DisposeHandle(data);
}

// ---- Directors ------------------------------------------------------------------------------------------

CMeasureDirector* CMeasurements::DirectorOf(CBenchMainDocument* document) const
{
    // A null document simply gives null. The list counts from 1, and the first measurement
    // director in it is taken. Unlike GetMeasureFromImageDoc, this does not look at the disabled
    // flag.
    CPtrArray<CDirector>* directors = document ? document->GetDirectors() : nullptr;
    for (long n = 1; directors && n <= directors->GetNumItems(); ++n)
        if (auto* director = dynamic_cast<CMeasureDirector*>(directors->NthItem(n)))
            return director;
    return nullptr;
}

CMeasureDirector* CMeasurements::GetMeasureFromImageDoc(CBenchMainDocument* document) const
{
    return disabled ? nullptr : DirectorOf(document);
}

CMeasureDirector* CMeasurements::MakeMeasureDirector(CBenchMainDocument* document)
{
    // The unique_ptr frees the director if SetupDirector fails. After release, ProviderChanged
    // drops the returned pointer, so from then on the director is reached through the document's
    // list.
    auto director = std::make_unique<CAdvMeasureDirector>(document);
    director->SetupDirector();
    return director.release();
}

void CMeasurements::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (reason == kDocumentMade && !disabled) {
        auto* document = static_cast<CBenchMainDocument*>(info);
        if (!document)
            quorvex_assertion_failed("theDoc", __FILE__, __LINE__);
        // Reading a file's measurement block or resources may already have made a director for
        // this document, and a second one would be hidden behind the first in DirectorOf.
        if (!DirectorOf(document)) {
            CPlugLoader own(this);
            MakeMeasureDirector(document);
        }
        return;
    }
    CAutoModule::ProviderChanged(provider, reason, info);
}

void CMeasurements::AppStartingUp()
{
    // Being a dependent of the application is what brings its broadcasts, among them
    // kDocumentMade, to ProviderChanged.
    if (!disabled && gApplication)
        DependUpon(gApplication);
}

// ---- Menus and commands ---------------------------------------------------------------------------------

void CMeasurements::MakeMenus()
{
    CPlugInManager* manager = ApplicationPlugInManager();
    CPlugIn* first = manager ? manager->GetPlugInSignature(kMeasureSignature) : nullptr;
    // Only the plug-in the manager returns for the signature stays active. Another copy marks
    // itself disabled here, before it installs any menu item.
    if (first && first != GetPlugIn()) {
        disabled = true;
        return;
    }
    CPlugLoader own(this);
    auto install = [&](short menu, short position, short text, const char* key, long command) {
        // A Pascal string of length 1 holding a dash, which the Menu Manager draws as a separator;
        // it stays as it is when text is 0.
        Str255 item = { 1, '-' };
        if (text > 0) {
            GetIndString(item, short(gRB + kMenuTexts), text);
            FailIfOSErr(ResError());
            const size_t length = std::strlen(key);
            // Appends the key suffix just past the last character and then raises the length byte:
            // a text of 10 characters with "/M" becomes 12. The Menu Manager takes the slash and
            // letter as the command key.
            std::memcpy(item + 1 + item[0], key, length);
            item[0] = UInt8(item[0] + length);
        }
        InstallMenuItem(menu, position, item, command);
    };
    // The host puts its menu in the bar with the first item a plug-in installs.
    const short menu = kHostMenu;
    install(menu, -1, 0, "", 0);
    install(menu, -1, 1, "/M", gRB + kShowWindowCommand);
    install(menu, -1, 3, "/R", gRB + kRecordCommand);
    // Uses the selection menu if it is found, or if there is no bartender to ask; otherwise the
    // item goes into the image menu.
    const short selectionMenu = !gBartender || gBartender->FindMacMenu(kSelectionMenu) ? kSelectionMenu : kImageMenu;
    install(selectionMenu, 11, 5, "", gRB + kROIToBinaryCommand);
}

void CMeasurements::UpdateMenus()
{
    if (!disabled) {
        // Cleared on each update, so commands do not reach the director of a window that is no
        // longer in front.
        currentDirector = nullptr;
        CWindow* front = gDesktop ? gDesktop->GetTopWindow() : nullptr;
        // The front window may be supervised by the image document or by the measurement director
        // itself, and both lead to the same director.
        CBureaucrat* owner = front ? front->GetSupervisor() : nullptr;
        if (auto* document = dynamic_cast<CBenchMainDocument*>(owner))
            currentDirector = DirectorOf(document);
        else if (auto* director = dynamic_cast<CMeasureDirector*>(owner))
            currentDirector = director;
        if (currentDirector) {
            CPlugLoader own(this);
            Str255 text;
            CWindow* window = currentDirector->GetWindow();
            // Texts 1 and 2 are the two states of the window item, 3 and 4 those of the recording
            // item. MakeMenus installs 1 and 3, the states for a hidden window and no recording.
            GetIndString(text, short(gRB + kMenuTexts), window && window->IsVisible() ? 2 : 1);
            if (gBartender)
                gBartender->SetCmdText(gRB + kShowWindowCommand, text);
            EnableCommand(gRB + kShowWindowCommand);
            GetIndString(text, short(gRB + kMenuTexts), currentDirector->IsRecording() ? 4 : 3);
            if (gBartender)
                gBartender->SetCmdText(gRB + kRecordCommand, text);
            EnableCommand(gRB + kRecordCommand);
        }
    }
    EnableCommand(gRB + kROIToBinaryCommand);
    CAutoModule::UpdateMenus();
}

void CMeasurements::DoCommand(long command)
{
    // Handled ahead of the switch because it works on the front document's selection and needs no
    // current director. The switch lists it again only to do nothing.
    if (!disabled && UInt16(command - gRB) == kROIToBinaryCommand)
        DoROIToBinary();
    if (!disabled && currentDirector) {
        switch (UInt16(command - gRB)) {
        case kShowWindowCommand:
            // Works as a toggle: a hidden window is selected, a visible one closed.
            if (CWindow* window = currentDirector->GetWindow()) {
                if (!window->IsVisible())
                    window->Select();
                else
                    currentDirector->CloseWind(window);
            }
            currentDirector->RegisterWindow();
            break;
        case kROIToBinaryCommand:
            break;
        case kRecordCommand:
            if (currentDirector->IsRecording())
                currentDirector->StopRecording();
            else
                currentDirector->StartRecording();
            break;
        default:
            break;
        }
    }
    // The base class gets every command, including those handled above.
    CAutoModule::DoCommand(command);
}

void CMeasurements::RegisterAutomatorTasks()
{
    CPlugLoader own(this);
    MAutomatorTask::RegisterTask(new MExportMeasurementsAutoTask());
    MAutomatorTask::RegisterTask(new MMeasureFieldAutoTask());
    MAutomatorTask::RegisterTask(new MMeasureFieldUsingMaskAutoTask());
}

void CMeasurements::DoROIToBinary()
{
    // The front window must be supervised by the image document itself. With a director's window
    // in front, the document is null and the checks below end in a failure.
    CWindow* front = gDesktop ? gDesktop->GetTopWindow() : nullptr;
    auto* document = front ? dynamic_cast<CBenchMainDocument*>(front->GetSupervisor()) : nullptr;
    CLayerManager* layers = document ? document->GetLayerManager() : nullptr;
    CImageSelection* selection
        = document && document->GetPanorama() ? document->GetPanorama()->GetSelection() : nullptr;
    // Both checks come before the layer is made, so a failure here leaves nothing to undo.
    Require(layers);
    Require(selection);
    if (!selection->SelectionNotEmpty())
        return;
    CBetterString name(gRB, kBinaryLayerName);
    name += layers->GetNextLayerID();
    Str255 title;
    name.GetPStr(title);
    CLayer* layer = layers->AddNewLayer(kMarkerLayer, 1, title, true);
    Require(layer);
    try {
        if (!layer->PrepareToDrawToImage())
            Failure(memFullErr, 0);
        // Leaving the try block runs this before the catch clause starts, so drawing is finished
        // on the layer before it is removed and deleted.
        ScopeGuard finish([layer] { layer->FinishDrawing(); });
        // Holds the region for as long as the tester uses it; being declared first, it is also
        // destroyed last.
        toolbox::OwnedRegion outline(selection->GetSelectionRgn());
        CRegionTester inside(outline.get());
        CGWorld& image = *layer->GetImage();
        Rect bounds;
        image.GetSize(&bounds);
        for (long y = bounds.top; y < bounds.bottom; ++y) {
            // Rows and columns are counted from the corner of the bounds, which need not be at
            // zero, while the tester gets the unshifted coordinates.
            UInt8* row = reinterpret_cast<UInt8*>(image.GetBaseAddress() + (y - bounds.top) * image.GetRowBytes());
            for (long x = bounds.left; x < bounds.right; ++x)
                if (inside.Contains(x, y))
                    row[(x - bounds.left) / 8] |= UInt8(0x80 >> ((x - bounds.left) % 8));
        }
    } catch (...) {
        // Takes the half-made layer out of the document before deleting it, then passes the
        // failure on.
        layers->RemoveLayer(layer, false);
        delete layer;
        throw;
    }
    // Reached only when the whole selection has been drawn, so an incomplete layer is not
    // selected.
    layers->SelectLayer(layer);
    document->GetPanorama()->Refresh();
}

CBetterString CMeasurements::WindowTitle() const
{
    CBetterString title;
    // Without the resource, or with one too short to hold a length byte, the title stays empty.
    if (Handle window = GetResource('WIND', gRB)) {
        // The title follows the window record's 18 bytes of bounds, kind, visibility, close box and refcon.
        const long size = GetHandleSize(window);
        if (size > 18) {
            // The length byte is not allowed to reach past the resource. With 30 bytes in all, 11
            // follow it, so a stored length of 40 is cut to 11.
            const UInt8 length = std::min<UInt8>(UInt8((*window)[18]), UInt8(size - 19));
            title.SetFromPtr(*window + 19, length);
        }
    }
    return title;
}

void CMeasurements::AlertDamagedBlock()
{
    CPlugLoader own(this);
    ErrorAlert(short(gRB + kDamagedBlockText), 0);
}

// ---- Messages -------------------------------------------------------------------------------------------

void CMeasurements::HandleExtractMeasure(TExtractMeasureStruct* query)
{
    // Each check guards the next step: the query before its document, the document before its
    // director. What is missing is raised as a failure, not returned as a result code, and the
    // other three query handlers do the same.
    Require(query);
    Require(query->document);
    CMeasureDirector* director = GetMeasureFromImageDoc(query->document);
    Require(director);
    director->ExtractMeasure(query->table, query->name, query->row, query->result);
}

void CMeasurements::HandleFindMeasure(TFindMeasureStruct* query)
{
    Require(query);
    Require(query->document);
    CMeasureDirector* director = GetMeasureFromImageDoc(query->document);
    Require(director);
    // Checked before the search starts, since its outcome can only be delivered through this
    // pointer.
    Require(query->result);
    *query->result = SInt32(director->FindMeasure(query->table, query->name, query->value, query->start));
}

void CMeasurements::HandleExtractColNames(TColumnNamesStruct* query)
{
    Require(query);
    Require(query->document);
    CMeasureDirector* director = GetMeasureFromImageDoc(query->document);
    Require(director);
    Require(query->names);
    director->ExtractColumnNames(query->table, query->names);
}

void CMeasurements::HandleCountMeasures(TCountMeasuresStruct* query)
{
    Require(query);
    Require(query->document);
    CMeasureDirector* director = GetMeasureFromImageDoc(query->document);
    Require(director);
    Require(query->result);
    *query->result = SInt32(director->CountMeasures(query->table));
}

short CMeasurements::DispatchPlugMessage(short message, void* data)
{
    // A disabled copy answers noErr to every message and does not pass it to the base class
    // either.
    if (disabled)
        return noErr;
    switch (message) {
    case kAutoMsgRegisterTasks:
        RegisterAutomatorTasks();
        return noErr;
    case kLiffMsgDocumentBlock: {
        // The message number alone decides what data is cast to, so a sender must pass exactly the
        // record that belongs to it.
        auto* record = static_cast<LiffBlockRecord*>(data);
        // A document without a director has nothing to write, which still counts as success.
        if (CMeasureDirector* director = DirectorOf(record->document))
            director->WriteMeasuresToLiff(record);
        return noErr;
    }
    case kLiffMsgReadBlock: {
        auto* record = static_cast<LiffBlockRecord*>(data);
        // A block with another tag is turned down with paramErr before any director is looked for
        // or made.
        if (UInt16(record->block.tag) != kMeasureBlockTag)
            return paramErr;
        CMeasureDirector* director = DirectorOf(record->document);
        // The block may be read before kDocumentMade arrives, so the director is made here if
        // needed; ProviderChanged then finds it and makes no second one.
        if (!director && record->document)
            director = MakeMeasureDirector(record->document);
        if (director)
            director->ReadMeasuresFromLiff(record);
        return noErr;
    }
    case kLiffMsgWriteResources: {
        auto* record = static_cast<LiffResourceRecord*>(data);
        if (CMeasureDirector* director = DirectorOf(record->document))
            director->WriteResourcesToLiff(record);
        return noErr;
    }
    case kLiffMsgReadResources: {
        auto* record = static_cast<LiffResourceRecord*>(data);
        CMeasureDirector* director = DirectorOf(record->document);
        // Resources may likewise come before any director exists, so this follows the same rule as
        // the block message.
        if (!director && record->document)
            director = MakeMeasureDirector(record->document);
        if (director)
            director->ReadResourcesFromLiff(record);
        return noErr;
    }
    case kMeasureMsgExtract:
        HandleExtractMeasure(static_cast<TExtractMeasureStruct*>(data));
        return noErr;
    case kMeasureMsgFind:
        HandleFindMeasure(static_cast<TFindMeasureStruct*>(data));
        return noErr;
    case kMeasureMsgColumnNames:
        HandleExtractColNames(static_cast<TColumnNamesStruct*>(data));
        return noErr;
    case kMeasureMsgCount:
        HandleCountMeasures(static_cast<TCountMeasuresStruct*>(data));
        return noErr;
    default:
        return CAutoModule::DispatchPlugMessage(message, data);
    }
}
