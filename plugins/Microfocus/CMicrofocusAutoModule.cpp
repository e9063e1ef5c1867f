/*
 * Keeps a list of focus devices and the ID of the current one, and carries out moves, marks,
 * presets and the focus search on it. At start-up the devices register through DispatchPlugMessage
 * before the palette is built and the stored settings are read. Commands from the palette reach
 * DoMFCommand, whose moves go through SetFocusPosition: that clamps the target, moves the device
 * and reports the position read back. The palette learns of changes by the broadcasts sent through
 * Tell.
 */
#include "CMicrofocusAutoModule.h"

#include "CMicrofocusPalette.h"
#include "MicrofocusSettings.h"
#include "app/CSessionLog.h"
#include "controls/CPaletteDock.h"
#include "controls/CProgress.h"
#include "controls/CValidatedText.h"
#include "foundation/CClassRegistry.h"
#include "foundation/CException.h"
#include "foundation/CFloatVariable.h"
#include "foundation/Failure.h"
#include "foundation/FinishAfter.h"
#include "foundation/Preferences.h"
#include "image/CLayer.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInManager.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/CUserDataFormatFloatStrategy.h"
#include "shared/analysis/MAutoFocusHelper.h"
#include "shared/devices/DeviceManagers.h"

#include <algorithm>
#include <cmath>

// Set by the constructor and cleared by the destructor, so the palette, which may outlive the
// module, can see whether there is still a module to tell.
CMicrofocusAutoModule* gModule = nullptr;

namespace {

enum : short { kCallbackGetFreePaletteDock = 12 };
enum : short { kManagerTexts = 15000, kPaletteTexts = 15002, kUserDataNames = 15003, kUserDataIcon = 15030 };
enum : short { kTitleText = 1, kNoDevicesText = 4, kCountBefore = 5, kCountAfter = 6, kKindText = 8, kFoundText = 11 };
enum : short { kSearchMessage = 2 };
enum : short { kInfoLevel = 1024, kWarningLevel = 512, kUserDataGroup = 4, kUserDataDecimals = 2 };
enum : short { kProgressFlags = 1, kProgressDelay = 180 };
// The search's progress, whatever its range.
constexpr long kProgressSteps = 1000;
constexpr double kMicrons = 1000000.0;

double InWindow(double position)
{
    return std::clamp(position, CMicrofocusAutoModule::kWindowMinimum, CMicrofocusAutoModule::kWindowMaximum);
}

} // namespace

// After a failed search the device goes back to where the search found it; the search's failure is the one
// reported, whatever this move meets.
void CMicrofocusAutoModule::ReturnTo(CMicrofocus& device, double position)
{
    try {
        // Sent straight to the device and not through SetFocusPosition, which would clamp a start
        // position outside the window.
        device.MFGoToPosition(position, 0);
        ReportPosition(&device, false);
    } catch (...) {
    }
}

CMicrofocusAutoModule::CMicrofocusAutoModule(CPlugIn* plugIn)
    : CAutoModule(plugIn)
    , itsDevices(new CPtrArray<CMicrofocus>(3))
    , itsRegistry(std::make_unique<CClassRegistry>())
{
    gModule = this;
    itsRegistry->RegisterClass(CBetterString("CValidatedText"), _TCLNewCValidatedText);
}

CMicrofocusAutoModule::~CMicrofocusAutoModule()
{
    for (long n = 1; n <= itsDevices->GetNumItems(); ++n)
        CancelDependency(itsDevices->NthItem(n));
    delete itsDevices;
    // The palette belongs to its dock and may outlive the module; one that went first has said so.
    if (itsPalette)
        itsPalette->CancelDependency(this);
    if (gModule == this)
        gModule = nullptr;
}

CBetterString CMicrofocusAutoModule::Text(short list, short index)
{
    // The strings are in the plug-in's own resources, hence the loader. A CException while reading
    // one gives an empty string, so a title or a log line does not fail for want of its text.
    CPlugLoader own(this);
    try {
        return CBetterString(list, index);
    } catch (const CException&) {
        return CBetterString();
    }
}

void CMicrofocusAutoModule::Tell(long reason, void* info)
{
    // Info may point to a local variable of the caller, such as the index in SetMFDeviceByID, so a
    // dependant must read it during the call and not keep the pointer.
    CCollaborator::BroadcastChange(reason, info);
}

void CMicrofocusAutoModule::TellLimits()
{
    // The palette shows top and bottom relative to the zero offset, so a new zero makes all three
    // stale.
    Tell(kZeroChanged, &itsZeroOffset);
    Tell(kTopChanged, &itsTop);
    Tell(kBottomChanged, &itsBottom);
}

// ---- Start-up and close --------------------------------------------------------------------------------

void CMicrofocusAutoModule::AppStartingUp()
{
    // The devices register while this call runs, so the list is filled before ConstructInterfaces
    // decides whether a palette is needed.
    InitialiseMFDevices();
    itsDevicesAdded = false;
    ConstructInterfaces();
    // Sent after the stored settings are in, because the palette answers by marking the step size
    // it finds then.
    Tell(kReady);
    RegisterUserDataStrategies();
}

void CMicrofocusAutoModule::InitialiseMFDevices()
{
    if (CPlugInManager* manager = ApplicationPlugInManager())
        manager->SendToEachModule(kMicrofocusMsgRegisterAll, nullptr);
}

void CMicrofocusAutoModule::ConstructInterfaces()
{
    if (CountMFDevices() > 0) {
        // The palette depends on the manager from its constructor on, so it has to exist before
        // the settings are read for their broadcasts to reach it. Without devices no palette is
        // made here.
        MakePalette(kMicrofocusManager);
        InitMFDeviceFromPrefs();
        if (itsDevicesAdded && itsPalette)
            itsPalette->Refresh();
    }
    ReportToLog();
    itsDevicesAdded = false;
}

CPaletteDock* CMicrofocusAutoModule::GetNewPaletteDock()
{
    long dock = 0;
    if (CallHost(kCallbackGetFreePaletteDock, {}, &dock) != noErr)
        return nullptr;
    return reinterpret_cast<CPaletteDock*>(dock);
}

void CMicrofocusAutoModule::MakePalette(unsigned long signature)
{
    CPaletteDock* dock = GetNewPaletteDock();
    if (!dock)
        Failure(memFullErr, 0);
    auto* palette = new CMicrofocusPalette(dock, this);
    itsPalette = palette;
    CBetterString title = Text(kManagerTexts, kTitleText);
    Str255 text;
    title.GetPStr(text);
    palette->SetPaletteTitle(text);
    palette->SetSignature(long(signature));
    dock->AddPalette(palette);
    palette->MakeAvailableToUser(true);
}

void CMicrofocusAutoModule::InitMFDeviceFromPrefs()
{
    ManagerRecord stored(GetPrefResource(MicrofocusSettings::kRecordType, kResBase, kUserPrefLevel));
    // A missing record or one of another size is not decoded; the first device is taken and the
    // other settings keep their values. ConstructInterfaces has made sure that there is a first
    // device.
    if (stored.Get() && GetHandleSize(stored.Get()) == MicrofocusSettings::kRecordSize)
        SetDeviceConfigFromHandle(stored.Get());
    else
        SetMFDeviceByIndex(1);
    // SetDeviceConfigFromHandle stores the limits without announcing them, and a position told so
    // far was relative to the old zero; both are sent afresh here.
    TellLimits();
    ReportPosition(Current(), false);
}

void CMicrofocusAutoModule::SetDeviceConfigFromHandle(Handle record)
{
    MicrofocusSettings settings;
    if (!settings.Decode(record))
        Failure(memFullErr, 0);
    itsCurrentID = settings.deviceID;
    long index = 0;
    // A stored device that is no longer registered is replaced by the first one, which fails with
    // 15002 if the list is empty. A stored kNoDevice is respected.
    if (itsCurrentID != kNoDevice && !FindDevice(itsCurrentID, &index))
        SetMFDeviceByIndex(1);
    FindDevice(itsCurrentID, &index);
    Tell(kDeviceChanged, &index);
    itsTop = settings.top;
    itsBottom = settings.bottom;
    itsZeroOffset = settings.zeroOffset;
    itsStepSize = settings.stepSize;
    itsPresets = settings.presets;
}

Handle CMicrofocusAutoModule::GetDeviceConfigHandle()
{
    MicrofocusSettings settings;
    settings.deviceID = itsCurrentID;
    settings.presets = itsPresets;
    settings.top = itsTop;
    settings.bottom = itsBottom;
    settings.zeroOffset = itsZeroOffset;
    settings.stepSize = itsStepSize;
    return settings.Encode();
}

void CMicrofocusAutoModule::SaveMFPrefs()
{
    StoreManagerRecord(MicrofocusSettings::kRecordType, kResBase, GetDeviceConfigHandle());
}

// The devices go with their plug-ins, also when the settings cannot be saved.
void CMicrofocusAutoModule::ReleaseDevices()
{
    // Dependencies and list entries go before the plug-ins are told to delete their devices, so
    // the list holds no pointer to one that is gone.
    for (long n = 1; n <= itsDevices->GetNumItems(); ++n)
        CancelDependency(itsDevices->NthItem(n));
    itsDevices->Empty();
    itsCurrentID = kNoDevice;
    if (CPlugInManager* manager = ApplicationPlugInManager())
        manager->SendToEachModule(kMicrofocusMsgDeleteAll, nullptr);
}

short CMicrofocusAutoModule::DispatchPlugMessage(short message, void* data)
{
    switch (message) {
    case kPlugMsgAboutToClose:
        // Saving has to come first: ReleaseDevices sets the current ID to kNoDevice, and that
        // would be stored in place of the user's device.
        FinishAfter([this] { SaveMFPrefs(); }, [this] { ReleaseDevices(); });
        return noErr;
    case kCaptureMsgFrameCaptured:
        if (data)
            AddMicrofocusPositionUserData(*static_cast<CLayer*>(data));
        return noErr;
    case kMicrofocusMsgRegister:
        // The registering plug-in gets a CException as the result of the message and not as an
        // exception: a null device gives 15004.
        try {
            AddMFDevice(static_cast<CMicrofocus*>(data));
        } catch (const CException& failure) {
            return short(failure.error);
        }
        return noErr;
    case kMsgAutoFocusAndStop:
        DoAutoFocusAndStop(itsCurrentID);
        return noErr;
    default:
        return CAutoModule::DispatchPlugMessage(message, data);
    }
}

void CMicrofocusAutoModule::Idle()
{
    if (itsPalette)
        itsPalette->Idle();
}

void CMicrofocusAutoModule::ProviderChanged(CCollaborator*, long, void*)
{
}

// ---- Devices -------------------------------------------------------------------------------------------

CMicrofocus* CMicrofocusAutoModule::FindDevice(unsigned long id, long* index)
{
    // Empty entries are skipped and the first match wins. When nothing matches, index is left
    // untouched, so callers set it to 0 beforehand.
    for (long n = 1; n <= itsDevices->GetNumItems(); ++n) {
        CMicrofocus* device = itsDevices->NthItem(n);
        if (device && device->GetID() == id) {
            if (index)
                *index = n;
            return device;
        }
    }
    return nullptr;
}

CMicrofocus* CMicrofocusAutoModule::GetMFDevice(long index)
{
    // Each kind of bad index raises its own error, so callers use the result without a null check.
    // With two devices, 0 gives 15001 and 3 gives 15002.
    if (index == 0)
        Failure(kErrIndexZero, 0);
    if (index < 0 || index > itsDevices->GetNumItems())
        Failure(kErrIndexOutside, 0);
    CMicrofocus* device = itsDevices->NthItem(index);
    if (!device)
        Failure(kErrNoDeviceThere, 0);
    return device;
}

void CMicrofocusAutoModule::AddMFDevice(CMicrofocus* device)
{
    if (!device)
        Failure(kErrNullDevice, 0);
    if (itsDevices->Offset(device) >= 0)
        return;
    device->SetDeviceRefCon(0);
    itsDevices->Add(device);
    DependUpon(device);
    itsDevicesAdded = true;
    ReportMFDeviceToLog(device);
}

long CMicrofocusAutoModule::CountMFDevices()
{
    return itsDevices->GetNumItems();
}

void CMicrofocusAutoModule::GetMFDeviceName(long index, unsigned char* name)
{
    GetMFDevice(index)->GetName(name);
}

void CMicrofocusAutoModule::SetMFDeviceName(long, unsigned char*)
{
}

long CMicrofocusAutoModule::GetMFDeviceIndexFromName(unsigned char*)
{
    return 0;
}

void CMicrofocusAutoModule::BuildMenuOfMFDeviceNames(MenuRef)
{
}

long CMicrofocusAutoModule::GetCurrentDeviceIndex()
{
    long index = 0;
    FindDevice(itsCurrentID, &index);
    return index;
}

CMicrofocus* CMicrofocusAutoModule::Current()
{
    return itsCurrentID == kNoDevice ? nullptr : FindDevice(itsCurrentID, nullptr);
}

CMicrofocus* CMicrofocusAutoModule::DeviceOrCurrent(unsigned long id)
{
    // An ID that is not in the list falls back to the current device, so a move addressed to an
    // absent device is carried out by the current one. DoAutoFocusAndStop has no such fallback.
    CMicrofocus* device = id == kNoDevice ? nullptr : FindDevice(id, nullptr);
    return device ? device : Current();
}

void CMicrofocusAutoModule::SetMFDeviceByIndex(long index)
{
    const UInt32 old = itsCurrentID;
    // Fetched before the current ID is changed, so a bad index fails and leaves the old choice in
    // place.
    CMicrofocus* device = GetMFDevice(index);
    itsCurrentID = device->GetID();
    ReportPosition(device, false);
    if (itsCurrentID == old)
        return;
    Tell(kDeviceChanged, &index);
    if (itsAutoFocusOnSelect)
        DoAutoFocusAndStop(itsCurrentID);
}

void CMicrofocusAutoModule::SetMFDeviceByID(unsigned long id)
{
    if (id == itsCurrentID)
        return;
    long index = 0;
    if (CMicrofocus* device = FindDevice(id, &index)) {
        itsCurrentID = device->GetID();
        ReportPosition(device, false);
    } else {
        // An unknown ID deselects: index is still 0 and tells the palette that no device is
        // current.
        itsCurrentID = kNoDevice;
    }
    Tell(kDeviceChanged, &index);
    if (itsAutoFocusOnSelect)
        DoAutoFocusAndStop(itsCurrentID);
}

// ---- Positions -----------------------------------------------------------------------------------------

double CMicrofocusAutoModule::GetFocusPosition(unsigned long id)
{
    CMicrofocus* device = DeviceOrCurrent(id);
    return device ? InWindow(device->MFGetPosition()) : 0.0;
}

void CMicrofocusAutoModule::SetFocusPosition(unsigned long id, double position, long wait)
{
    CMicrofocus* device = DeviceOrCurrent(id);
    if (!device)
        return;
    device->MFGoToPosition(InWindow(position), wait);
    ReportPosition(device, false);
}

void CMicrofocusAutoModule::StepFocusPosition(double distance)
{
    CMicrofocus* device = Current();
    if (!device)
        return;
    // Starts from the unclamped reading; only the sum is clamped, so a step at the window's edge
    // is shortened: 0.00995 plus 0.0001 ends at 0.00999999.
    device->MFGoToPosition(InWindow(device->MFGetPosition() + distance), 0);
    ReportPosition(device, false);
}

void CMicrofocusAutoModule::SetHardCentre()
{
    // The middle of the device's travel, not of the marked top and bottom as for kGoMiddle. A
    // travel of 0 to 0.03 gives 0.015, which SetFocusPosition holds at 0.00999999.
    if (CMicrofocus* device = Current())
        SetFocusPosition(itsCurrentID, (device->MFGetMaximumTravelLimit() + device->MFGetMinimumTravelLimit()) * 0.5, 0);
}

void CMicrofocusAutoModule::GoToPresetPosition(short preset)
{
    if (preset < 1 || preset > 5)
        Failure(kErrBadPreset, 0);
    MoveCurrent(itsPresets[size_t(preset - 1)]);
}

void CMicrofocusAutoModule::RecordPresetPosition(short preset)
{
    if (preset < 1 || preset > 5)
        Failure(kErrBadPreset, 0);
    itsPresets[size_t(preset - 1)] = GetFocusPosition(itsCurrentID);
}

void CMicrofocusAutoModule::SetStepSize(double step)
{
    itsStepSize = step;
}

double CMicrofocusAutoModule::GetStepSize()
{
    return itsStepSize;
}

double CMicrofocusAutoModule::GetMFRange()
{
    // Top and bottom are marks that limit no move; the range is negative when the top was set
    // below the bottom.
    return itsTop - itsBottom;
}

double CMicrofocusAutoModule::GetZeroOffset()
{
    return itsZeroOffset;
}

void CMicrofocusAutoModule::ReportPosition(CMicrofocus* device, unsigned char all)
{
    if (!device)
        device = Current();
    if (!device)
        return;
    if (all)
        TellLimits();
    double relative = device->MFGetPosition() - itsZeroOffset;
    Tell(kPositionChanged, &relative);
}

void CMicrofocusAutoModule::MoveCurrent(double position)
{
    SetFocusPosition(itsCurrentID, position, 0);
}

void CMicrofocusAutoModule::DoMFCommand(long command)
{
    const double position = GetFocusPosition(itsCurrentID);
    // The five preset commands follow each other, so the distance from the first gives the number:
    // 15012 - 15010 + 1 is preset 3, and 15017 records it.
    if (command >= kGoPreset1 && command < kGoPreset1 + 5) {
        GoToPresetPosition(short(command - kGoPreset1 + 1));
        return;
    }
    if (command >= kRecordPreset1 && command < kRecordPreset1 + 5) {
        RecordPresetPosition(short(command - kRecordPreset1 + 1));
        return;
    }
    switch (command) {
    case kSetTop:
        itsTop = position;
        Tell(kTopChanged, &itsTop);
        break;
    case kGoTop:
        MoveCurrent(itsTop);
        break;
    case kSetBottom:
        itsBottom = position;
        Tell(kBottomChanged, &itsBottom);
        break;
    case kGoBottom:
        MoveCurrent(itsBottom);
        break;
    case kSetZero:
        itsZeroOffset = position;
        // True sends the limits too, since they are shown relative to the zero that has just
        // moved.
        ReportPosition(nullptr, true);
        break;
    case kGoZero:
        MoveCurrent(itsZeroOffset);
        break;
    case kGoMiddle:
        MoveCurrent((itsTop + itsBottom) * 0.5);
        break;
    case kStepUp:
        MoveCurrent(position + itsStepSize);
        break;
    case kStepDown:
        MoveCurrent(position - itsStepSize);
        break;
    case kToggleAutoFocus:
        itsAutoFocusOnSelect = !itsAutoFocusOnSelect;
        if (itsAutoFocusOnSelect)
            DoAutoFocusAndStop(itsCurrentID);
        else
            Tell(kAutoFocusOff);
        break;
    case kAutoFocus:
        DoAutoFocusAndStop(itsCurrentID);
        break;
    case kHardCentre:
        SetHardCentre();
        break;
    case kReportPosition:
        ReportPosition(nullptr, false);
        break;
    case kNoCurrentDevice:
        SetMFDeviceByID(kNoDevice);
        break;
    case kClearZero:
        itsZeroOffset = 0.0;
        ReportPosition(nullptr, true);
        break;
    default:
        break;
    }
}

// ---- The focus search ----------------------------------------------------------------------------------

// The search's limits are offsets from where the device stands: what it can reach of its travel inside the
// position window, so that no target of the search lies beyond either.
void CMicrofocusAutoModule::DoAutoFocusAndStop(unsigned long id)
{
    CMicrofocus* device = FindDevice(id, nullptr);
    if (!device)
        return;
    MAutoFocusHelper search;
    const double low = std::max(device->MFGetMinimumTravelLimit(), kWindowMinimum) * kMicrons;
    const double high = std::min(device->MFGetMaximumTravelLimit(), kWindowMaximum) * kMicrons;
    const double start = device->MFGetPosition() * kMicrons;
    // Offsets from the start in micrometres. A travel of 0 to 0.004 m with the device at 0.001 m
    // gives -1000 and 3000. Comparing with 0.0 keeps the start itself within the limits even when
    // it lies outside the window.
    const double lo = std::min(low - start, 0.0);
    const double hi = std::max(high - start, 0.0);
    search.SetLimits(lo, hi);
    // The longer side is the measure for the progress; it is at least 1.0, so that the division
    // below is not by zero.
    const double span = std::max({ std::fabs(lo), std::fabs(hi), 1.0 });
    CPlugLoader own(this);
    CProgress progress(kProgressSteps, CBetterString(), kProgressFlags, kProgressDelay);
    progress.SetIndMessage(kPaletteTexts, kSearchMessage);
    long shown = 0;
    try {
        for (double step = search.Iterate(); step != 0.0; step = search.Iterate()) {
            const double target = std::clamp(start + search.GetOffset(), low, high);
            device->MFGoToPosition(target / kMicrons, 0);
            if (device->MFGetPosition() * kMicrons != start)
                ReportPosition(device, false);
            // Smaller steps count as closer to the end: with a span of 3000, a step of 750 gives
            // 1000 * 2250 / 3000 = 750. The maximum keeps the bar from running back when a step
            // grows.
            shown = std::max(shown, long(double(kProgressSteps) * (span - std::min(std::fabs(step), span)) / span));
            // A false from Update ends the loop without a failure, so the device stays where the
            // search has brought it.
            if (!progress.Update(shown))
                break;
        }
    } catch (...) {
        ReturnTo(*device, start / kMicrons);
        throw;
    }
    progress.Complete();
}

// ---- Log and layer data --------------------------------------------------------------------------------

void CMicrofocusAutoModule::ReportMFDeviceToLog(CMicrofocus* device)
{
    if (!gSessionLog || !device)
        return;
    CBetterString line = Text(kManagerTexts, kFoundText);
    line.Replace(CBetterString("%1"), Text(kManagerTexts, kKindText));
    Str255 name;
    device->GetName(name);
    line.Replace(CBetterString("%2"), CBetterString(name));
    gSessionLog->AddMessage(line, kInfoLevel);
}

void CMicrofocusAutoModule::ReportToLog()
{
    if (!gSessionLog)
        return;
    if (CountMFDevices() == 0) {
        gSessionLog->AddMessage(Text(kManagerTexts, kNoDevicesText), kWarningLevel);
        return;
    }
    CBetterString line = Text(kManagerTexts, kCountBefore);
    line += CountMFDevices();
    line += Text(kManagerTexts, kCountAfter);
    gSessionLog->AddMessage(line, kInfoLevel);
}

void CMicrofocusAutoModule::RegisterUserDataStrategies()
{
    auto strategy = std::make_unique<CUserDataFormatFloatStrategy>(
        Text(kUserDataNames, 1), CBetterString(), CBetterString(" \xB5m"), kUserDataIcon, kUserDataDecimals);
    strategy->SetGroup(kUserDataGroup);
    if (CPlugIn* userData = ApplicationPlugIn(kUserDataSignature))
        userData->CallPlugIn(kUserDataMsgRegisterFormat, strategy.get());
    // A registered strategy is no longer this function's to delete; an unregistered one, also when
    // the user data plug-in is absent, goes with the unique_ptr.
    if (strategy->IsRegistered())
        strategy.release();
}

void CMicrofocusAutoModule::AddMicrofocusPositionUserData(CLayer& layer)
{
    // Without a device GetFocusPosition would give 0.0, and the layer would carry a position that
    // was never measured.
    if (itsCurrentID == kNoDevice)
        return;
    // The absolute position in micrometres, without the zero offset: 0.0015 m is stored as 1500.
    auto position = std::make_unique<CFloatVariable>(
        Text(kUserDataNames, 1), short(1), GetFocusPosition(itsCurrentID) * kMicrons);
    layer.AttachUserData(position.get());
    // Released only after the layer has taken it, so that a failure while attaching still frees
    // it.
    position.release();
}
