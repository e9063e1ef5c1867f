/*
 * Keeps the list of filter wheels, shutters and apertures that plug-ins register, gives them
 * palettes and answers the host's messages about them. AppStartingUp adds the generic devices,
 * asks the other modules to register theirs and then builds the palettes; a device that registers
 * later comes in through the same AddDevice, which rebuilds at once. itsRescan says that the
 * palettes lag behind the list, and ConstructInterfaces clears it. Changes in a device arrive in
 * ProviderChanged and go to the palette concerned. The module owns its generic devices and the
 * global filter set, but the other devices belong to their plug-ins, so Closing must empty the
 * list before those are told to delete them.
 */
#include "CFilterwheelAutoModule.h"

#include "CFilterwheelArrayPane.h"
#include "CFilterwheelPalette.h"
#include "MFilterState.h"
#include "MFilterStateStrategy.h"
#include "MFilterwheelDevicePrefsHelper.h"
#include "MGenericFilterStateStrategy.h"
#include "app/CSessionLog.h"
#include "controls/CBetterScrollPane.h"
#include "controls/CDocker.h"
#include "controls/CPaletteDock.h"
#include "controls/CValidatedText.h"
#include "foundation/CClassRegistry.h"
#include "foundation/CFloatVariable.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "image/CLayer.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInManager.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/CUserDataFormatFloatStrategy.h"
#include "plugin-host/MStateSaverManager.h"
#include "shared/devices/FilterPositionInfo.h"
#include "shared/devices/MGenericFilterwheel.h"
#include "shared/entry/PlugInEntry.h"
#include "toolbox/events/Threads.h"

#include <memory>
#include <optional>
#include <string>

CFilterwheelAutoModule* gModule = nullptr;
// Made in the module's constructor and deleted with its filters in the destructor.
// CFilterwheelArrayPane reads it for its pop-up menu.
CPtrArray<COpticalFilter>* gFilterList = nullptr;
CClassRegistry* gClassRegistry = nullptr;

namespace {

enum : short {
    // Indexes for ModuleText. The value after kShutterFailedText, 16, is in use as well:
    // LogShutterFailure reaches it by adding 1.
    kNoDevicesText = 4,
    kDeviceCountText = 5,
    kDeviceCountEndText = 6,
    kWheelWord = 7,
    kShutterWord = 8,
    kApertureWord = 9,
    kWheelPaletteTitle = 1,
    kShutterPaletteTitle = 2,
    kAperturePaletteTitle = 3,
    kPositionName = 10,
    kDeviceLine = 11,
    kShutterFailedText = 15,
    kDamagedPrefsText = 17
};
enum : short { kPositionIcon = 12706, kPositionGroup = 2 };
enum : short { kInfoLevel = 1024, kWarningLevel = 512 };
enum : short { kCallbackGetFreePaletteDock = 12 };

// The place in this table also becomes the device's number, and that place plus 1 picks its name
// from kGenericNamesList, so a change of order changes both.
constexpr FWDeviceType kGenericKinds[CFilterwheelAutoModule::kGenericDevices]
    = { kShutterDevice, kShutterDevice, kFilterWheelDevice, kFilterWheelDevice, kFilterWheelDevice };

// 0 means that there is no word for the type; the log line then gets an empty text in its place.
short KindWord(FWDeviceType type)
{
    switch (type) {
    case kFilterWheelDevice:
        return kWheelWord;
    case kShutterDevice:
        return kShutterWord;
    case kApertureDevice:
        return kApertureWord;
    default:
        return 0;
    }
}

// Without a session log the line is dropped, so callers need no test of their own.
void AddLogLine(const CBetterString& text, short level)
{
    if (gSessionLog)
        gSessionLog->AddMessage(text, level);
}

} // namespace

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CFilterwheelAutoModule(plugIn);
}

CFilterwheelAutoModule::CFilterwheelAutoModule(CPlugIn* plugIn)
    : CAutoModule(plugIn)
    , itsPalettes(new CPtrArray<CFilterwheelPalette>(3))
    , itsDevices(new CPtrArray<CFilterwheel>(3))
{
    gModule = this;
    // The names must match those by which the classes are asked for. The registry is made once and
    // kept in a global until the destructor deletes it.
    if (!gClassRegistry) {
        gClassRegistry = new CClassRegistry;
        gClassRegistry->RegisterClass(CBetterString("CFilterwheelArrayPane"), _TCLNewCFilterwheelArrayPane);
        gClassRegistry->RegisterClass(CBetterString("CValidatedText"), _TCLNewCValidatedText);
        gClassRegistry->RegisterClass(CBetterString("CBetterScrollPane"), _TCLNewCBetterScrollPane);
    }
    // These calls keep the linker from dropping classes that may otherwise be reached by name
    // alone.
    _TCLForceReferenceCFilterwheelArrayPane();
    _TCLForceReferenceMFilterState();
    if (!gFilterList)
        gFilterList = new CPtrArray<COpticalFilter>(3);
    // Made last, since it is handed the module and may count on the lists above.
    itsPrefsHelper = std::make_unique<MFilterwheelDevicePrefsHelper>(*this);
}

CFilterwheelAutoModule::~CFilterwheelAutoModule()
{
    // The helper refers to this module, so it goes before the lists do.
    itsPrefsHelper.reset();
    // Deletes the list, not the devices in it: the generic ones follow below, and the others
    // belong to their plug-ins.
    delete itsDevices;
    // The palettes live in their docks.
    delete itsPalettes;
    if (gFilterList) {
        // The filters belong to the set, and deleting the list alone would leave them behind.
        gFilterList->DisposeItems();
        delete gFilterList;
        gFilterList = nullptr;
    }
    delete gClassRegistry;
    gClassRegistry = nullptr;
    for (MGenericFilterwheel* generic : itsGenericDevices)
        delete generic;
    itsGenericDevices.clear();
    // Another module may have put itself there since, and its pointer must stay.
    if (gModule == this)
        gModule = nullptr;
}

CBetterString CFilterwheelAutoModule::ModuleText(short index)
{
    // The loader is declared outside the try block so that it lasts until the text has been read.
    std::optional<CPlugLoader> texts;
    if (GetPlugIn())
        texts.emplace(GetPlugIn());
    try {
        return CBetterString(GetResBase(), index);
    } catch (const CException&) {
        // A text that cannot be read gives an empty one, so a missing string does not break off
        // the logging or building that asked for it.
        return CBetterString();
    }
}

void CFilterwheelAutoModule::Broadcast(short message)
{
    if (CPlugInManager* manager = ApplicationPlugInManager())
        manager->SendToEachModule(message, nullptr);
}

void CFilterwheelAutoModule::AppStartingUp()
{
    // While this is set AddDevice neither saves the settings nor rebuilds, so the devices that
    // register during start-up are served by the single ConstructInterfaces below.
    itsStartingUp = true;
    // Resets the flag when one of the steps fails; otherwise later devices would be added without
    // ever getting a palette at once.
    ScopeGuard started([this] { itsStartingUp = false; });
    InitialiseFWDevices();
    // AddDevice has set this for the devices just added. Clearing it makes the first build leave
    // out restoring the palettes to the screen and refreshing them.
    itsRescan = false;
    ConstructInterfaces();
    RegisterUserDataStrategies();
    PrefsUpdated(nullptr);
    itsStartingUp = false;
}

void CFilterwheelAutoModule::InitialiseFWDevices()
{
    // The generic devices go first and so stand in the list ahead of those that answer the
    // broadcast.
    RegisterGenericFWDevices();
    Broadcast(kFilterMsgRegisterAll);
}

void CFilterwheelAutoModule::RegisterGenericFWDevices()
{
    // A second call adds nothing, so the generic devices exist once.
    if (!itsGenericDevices.empty())
        return;
    for (short n = 0; n < kGenericDevices; ++n) {
        CBetterString name;
        {
            std::optional<CPlugLoader> texts;
            if (GetPlugIn())
                texts.emplace(GetPlugIn());
            try {
                // A name that cannot be read leaves the device with an empty one instead of
                // stopping start-up.
                name = CBetterString(kGenericNamesList, short(n + 1));
            } catch (const CException&) {
            }
        }
        itsGenericDevices.push_back(new MGenericFilterwheel(kGenericKinds[n], (unsigned long)n, name));
    }
    // All the devices are in itsGenericDevices by now, so the destructor deletes them even if
    // AddDevice fails part of the way.
    for (MGenericFilterwheel* generic : itsGenericDevices)
        AddDevice(generic);
}

void CFilterwheelAutoModule::AddDevice(CFilterwheel* device)
{
    // The restore that follows the rebuild then gives the devices already listed the settings they have now.
    if (!itsStartingUp)
        SaveFWPrefs();
    if (!device)
        Failure(kErrNoDevice, 0);
    // Registering a device a second time has no effect on the list, so a plug-in may answer the
    // registration broadcast more than once.
    if (itsDevices->Includes(device))
        return;
    QX_ASSERT(MStateSaverManager::sStateSaver);
    device->SetDeviceRefCon(0);
    itsDevices->Add(device);
    // From here on the device's changes reach ProviderChanged, until Closing cancels the
    // dependency.
    DependUpon(device);
    itsRescan = true;
    ReportDeviceToLog(device);
    RegisterStateStrategy(device);
    if (!itsStartingUp && itsRescan)
        ConstructInterfaces();
}

void CFilterwheelAutoModule::RegisterStateStrategy(CFilterwheel* device)
{
    std::unique_ptr<MStateStrategy> strategy;
    // A generic device is a CFilterwheel too, so it has to be asked for first to get its own
    // strategy.
    if (dynamic_cast<MGenericFilterwheel*>(device))
        strategy = std::make_unique<MGenericFilterStateStrategy>(device);
    else
        strategy = std::make_unique<MFilterStateStrategy>(device);
    MStateSaverManager::sStateSaver->RegisterStrategy(strategy.get());
    // The pointer is let go only after registration has succeeded; a failure there still deletes
    // the strategy.
    strategy.release();
}

void CFilterwheelAutoModule::ConstructInterfaces()
{
    // Shutters share one palette and so do apertures, with the type as its signature, while a
    // wheel has one of its own, signed with its ID. The shared two must exist before the loop,
    // which adds devices to them without a test for null.
    if (CountDevices(kShutterDevice) > 0 && !itsShutterPalette) {
        itsShutterPalette = MakeDevicePalette(kShutterDevice, kShutterDevice);
        if (itsRescan)
            RestoreDevicePaletteToScreen(itsShutterPalette);
    }
    if (CountDevices(kApertureDevice) > 0 && !itsAperturePalette) {
        itsAperturePalette = MakeDevicePalette(kApertureDevice, kApertureDevice);
        if (itsRescan)
            RestoreDevicePaletteToScreen(itsAperturePalette);
    }
    for (long n = 1; n <= itsDevices->GetNumItems(); ++n) {
        CFilterwheel* device = itsDevices->NthItem(n);
        // Generic devices get no palette or entry of their own. CountDevices does count them, so
        // the two generic shutters are enough to bring up the shutter palette.
        if (dynamic_cast<MGenericFilterwheel*>(device))
            continue;
        switch (device->GetDeviceType()) {
        case kFilterWheelDevice:
            // Wheels that got their palette in an earlier run are passed over, which lets this
            // method run again whenever a device is added.
            if (!FindPalette(device->GetID())) {
                CFilterwheelPalette* palette = MakeDevicePalette(kFilterWheelDevice, device->GetID());
                // n is the wheel's place in itsDevices, counted from 1 as GetDevice expects it.
                palette->SetDeviceID(n);
                itsPalettes->Add(palette);
                if (itsRescan)
                    RestoreDevicePaletteToScreen(palette);
            }
            break;
        case kShutterDevice:
            // Runs again for shutters already shown whenever the interfaces are rebuilt, and the
            // same holds for apertures below.
            itsShutterPalette->AddShutter(device);
            break;
        case kApertureDevice:
            itsAperturePalette->AddAperture(device);
            break;
        default:
            break;
        }
    }
    ReportToLog();
    // Comes after the loop, so that a new device's palette exists when its settings are restored.
    itsPrefsHelper->RestoreFWDevicePrefs();
    if (itsRescan) {
        for (CFilterwheelPalette* palette : { itsShutterPalette, itsAperturePalette }) {
            if (palette)
                palette->Refresh();
        }
        for (long n = 1; n <= itsPalettes->GetNumItems(); ++n)
            itsPalettes->NthItem(n)->Refresh();
    }
    // Cleared last: if a step above fails, the flag stays set and Idle tries the build again.
    itsRescan = false;
}

// The host writes the dock's address into a long. An error gives null, which MakeDevicePalette
// turns into a failure.
CPaletteDock* CFilterwheelAutoModule::GetNewPaletteDock()
{
    long dock = 0;
    if (CallHost(kCallbackGetFreePaletteDock, {}, &dock) != noErr)
        return nullptr;
    return reinterpret_cast<CPaletteDock*>(dock);
}

void CFilterwheelAutoModule::RestoreDevicePaletteToScreen(CPIPalette* palette)
{
    CPaletteDock* dock = palette ? palette->GetDock() : nullptr;
    // A dock that has been on the screen before is left as the user has it.
    if (dock && !dock->shownOnce)
        StartUpRestoreFunc(dock);
}

CFilterwheelPalette* CFilterwheelAutoModule::MakeDevicePalette(FWDeviceType type, unsigned long signature)
{
    CPaletteDock* dock = GetNewPaletteDock();
    if (!dock)
        Failure(memFullErr, 0);
    std::unique_ptr<CFilterwheelPalette> palette;
    try {
        palette = std::make_unique<CFilterwheelPalette>(dock, this, type);
    } catch (const std::bad_alloc&) {
        Failure(memFullErr, 0);
    }
    const short title = type == kFilterWheelDevice ? kWheelPaletteTitle
        : type == kShutterDevice                   ? kShutterPaletteTitle
                                                   : kAperturePaletteTitle;
    CBetterString text = ModuleText(title);
    // The first wheel palette keeps the bare title; with one already made, the next wheel's title
    // ends in 2.
    if (itsWheelPaletteCount > 0) {
        text += " ";
        text += long(itsWheelPaletteCount + 1);
    }
    Str255 shownTitle;
    text.GetPStr(shownTitle);
    palette->SetPaletteTitle(shownTitle);
    palette->SetSignature(long(signature));
    dock->AddPalette(palette.get());
    // The dock has the palette now. Until AddPalette has returned the unique_ptr keeps it, so a
    // failure in the steps before deletes it.
    CFilterwheelPalette* made = palette.release();
    made->MakeAvailableToUser(true);
    if (type == kFilterWheelDevice)
        ++itsWheelPaletteCount;
    return made;
}

// Searches the wheels' palettes only; the shared shutter and aperture palettes are not in
// itsPalettes. Null when no wheel has this signature.
CFilterwheelPalette* CFilterwheelAutoModule::FindPalette(unsigned long signature)
{
    for (long n = 1; n <= itsPalettes->GetNumItems(); ++n) {
        // Where long has 64 bits, a signature that comes back negative would be widened with ones
        // and match no ID: 0x80000000 would turn into 0xFFFFFFFF80000000. Going through UInt32
        // keeps the low 32 bits.
        if ((unsigned long)(UInt32)itsPalettes->NthItem(n)->GetSignature() == signature)
            return itsPalettes->NthItem(n);
    }
    return nullptr;
}

void CFilterwheelAutoModule::SaveFWPrefs()
{
    QX_ASSERT(itsPrefsHelper);
    itsPrefsHelper->SaveFWDevicePrefs();
}

// Appends to the set without clearing it first; a count of 0 or less adds nothing.
void CFilterwheelAutoModule::InitGlobalFilterset(short count)
{
    for (short n = 0; n < count; ++n) {
        auto filter = std::make_unique<COpticalFilter>(kFilterKind0);
        gFilterList->Add(filter.get());
        filter.release();
    }
}

CPtrArray<COpticalFilter>* CFilterwheelAutoModule::GetGlobalFilters()
{
    return gFilterList;
}

void CFilterwheelAutoModule::ReportDamagedPrefs()
{
    AddLogLine(ModuleText(kDamagedPrefsText), kWarningLevel);
}

void CFilterwheelAutoModule::RegisterUserDataStrategies()
{
    CPlugIn* userData = ApplicationPlugIn(kUserDataSignature);
    const CBetterString prefix("Position: ");
    for (long n = 1; n <= itsDevices->GetNumItems(); ++n) {
        CFilterwheel* device = itsDevices->NthItem(n);
        if (device->GetDeviceType() != kFilterWheelDevice)
            continue;
        // AddFilterUserData names the value it attaches to a layer after the device as well, so
        // the two must go on using the same name.
        CBetterString name;
        device->GetName(name);
        auto strategy = std::make_unique<CUserDataFormatFloatStrategy>(
            name, prefix, CBetterString(), kPositionIcon, short(0));
        strategy->SetGroup(kPositionGroup);
        if (userData)
            userData->CallPlugIn(kUserDataMsgRegisterFormat, strategy.get());
        // Ownership passes only if the receiver has taken the strategy. Without a user data
        // plug-in, or after a refusal, it is deleted at the end of this round.
        if (strategy->IsRegistered())
            strategy.release();
    }
}

void CFilterwheelAutoModule::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* device = dynamic_cast<CFilterwheel*>(provider);
    // Changes from anything that is not a device are left to CAutoModule.
    if (!device) {
        CAutoModule::ProviderChanged(provider, reason, info);
        return;
    }
    std::optional<CPlugLoader> own;
    if (GetPlugIn())
        own.emplace(GetPlugIn());
    switch (reason) {
    case kFilterPositionChanged:
        // info holds the new position as a short. Nothing is shown while the device is busy, when
        // no position comes with the message, or when the device has no palette.
        if (CFilterwheelPalette* palette = FindPalette(device->GetID()); palette && info && !device->GetDeviceBusy())
            palette->UpdateIndicatedPosition(*static_cast<short*>(info));
        break;
    case kShutterSetOpen:
    case kShutterSetClosed:
        if (itsShutterPalette)
            itsShutterPalette->UpdateShutterPosition(device);
        break;
    case kApertureChanged:
    case kApertureRangeChanged:
        if (itsAperturePalette)
            itsAperturePalette->UpdateAperturePosition(device);
        break;
    default:
        break;
    }
}

void CFilterwheelAutoModule::ReportDeviceToLog(CFilterwheel* device)
{
    if (!gSessionLog)
        return;
    CBetterString line = ModuleText(kDeviceLine);
    const short word = KindWord(device->GetDeviceType());
    line.Replace("%1", word ? ModuleText(word) : CBetterString());
    CBetterString name;
    device->GetName(name);
    // The name goes in last, so a "%1" within it is left as it stands.
    line.Replace("%2", name);
    AddLogLine(line, kInfoLevel);
}

void CFilterwheelAutoModule::ReportToLog()
{
    // The count takes in the generic devices, since they are in the same list.
    const long count = itsDevices->GetNumItems();
    if (count == 0) {
        AddLogLine(ModuleText(kNoDevicesText), kWarningLevel);
        return;
    }
    CBetterString line = ModuleText(kDeviceCountText);
    line += count;
    line += ModuleText(kDeviceCountEndText);
    AddLogLine(line, kInfoLevel);
}

// Counts from 1 and does not return null: 0, an index outside the list and an empty slot each end
// in a failure with its own error. Callers can therefore use the result without a test.
CFilterwheel* CFilterwheelAutoModule::GetDevice(long index)
{
    if (index == 0)
        Failure(kErrNoDeviceIndex, 0);
    if (index < 0 || index > itsDevices->GetNumItems())
        Failure(kErrDeviceIndexOutOfRange, 0);
    CFilterwheel* device = itsDevices->NthItem(index);
    if (!device)
        Failure(kErrEmptyDeviceSlot, 0);
    return device;
}

void CFilterwheelAutoModule::SetFilterPosition(long index, short position, long mode)
{
    GetDevice(index)->SetFilterPosition(position, mode);
}

short CFilterwheelAutoModule::GetFilterPosition(long index)
{
    return GetDevice(index)->GetFilterPosition();
}

void CFilterwheelAutoModule::GetDeviceName(long index, unsigned char* name)
{
    GetDevice(index)->GetName(name);
}

short CFilterwheelAutoModule::CountDevices(FWDeviceType type)
{
    short count = 0;
    for (long n = 1; n <= itsDevices->GetNumItems(); ++n) {
        if (itsDevices->NthItem(n)->GetDeviceType() == type)
            ++count;
    }
    return count;
}

CFilterwheel* CFilterwheelAutoModule::FindDevice(unsigned long id, FWDeviceType type)
{
    for (long n = 1; n <= itsDevices->GetNumItems(); ++n) {
        CFilterwheel* device = itsDevices->NthItem(n);
        // Both must match, so a wheel and a shutter that share an ID are still told apart.
        if (device->GetID() == id && device->GetDeviceType() == type)
            return device;
    }
    return nullptr;
}

short CFilterwheelAutoModule::SynchroniseWithVideoCapture(FWVideoEventType event)
{
    // Shutters open when a capture starts and close on any other event.
    const ShutterState state = event == kVideoCaptureStarting ? kShutterOpen : kShutterClosed;
    short firstError = noErr;
    // A shutter that fails must not keep the others from following the capture.
    for (long n = 1; n <= itsDevices->GetNumItems(); ++n) {
        CFilterwheel* device = itsDevices->NthItem(n);
        // Shutters that are not set to follow the capture are left as they are.
        if (device->GetDeviceType() != kShutterDevice || !device->itsSyncWithCapture)
            continue;
        try {
            device->SetShutterState(state, 1);
        } catch (const toolbox::ThreadDisposal&) {
            // The disposal of the thread has to unwind through here; the handler below would
            // swallow it and let the thread run on.
            throw;
        } catch (...) {
            // The fallback makes sure that a failure which set no error code is still returned as
            // one, not as noErr.
            const long error = gLastError ? gLastError : memFullErr;
            LogShutterFailure(device, event, error);
            if (firstError == noErr)
                firstError = short(error);
        }
    }
    return firstError;
}

void CFilterwheelAutoModule::LogShutterFailure(CFilterwheel* shutter, FWVideoEventType event, long error)
{
    // Text 15 is for a failure at the start of a capture, 16 for one at its end.
    CBetterString line = ModuleText(short(kShutterFailedText + (event == kVideoCaptureStarting ? 0 : 1)));
    CBetterString name;
    shutter->GetName(name);
    line.Replace("%1", name);
    line.Replace("%2", CBetterString(error));
    AddLogLine(line, kWarningLevel);
}

void CFilterwheelAutoModule::AddFilterUserData(CLayer& layer)
{
    for (long n = 1; n <= itsDevices->GetNumItems(); ++n) {
        CFilterwheel* device = itsDevices->NthItem(n);
        if (device->GetDeviceType() != kFilterWheelDevice)
            continue;
        // A generic slot that stands for no wheel would give every layer a position no wheel was at.
        if (auto* generic = dynamic_cast<MGenericFilterwheel*>(device); generic && !generic->GetAssignedFW())
            continue;
        CBetterString name;
        device->GetName(name);
        auto position = std::make_unique<CFloatVariable>(name, short(1), double(device->GetFilterPosition()));
        layer.AttachUserData(position.get());
        // The layer has the variable now; if attaching fails, it is still deleted here.
        position.release();
    }
}

// Leaves info.answered as the caller set it when there is nothing to tell: no wheel, no palette
// for it, or a position outside its list. The caller has to clear that field before asking.
void CFilterwheelAutoModule::AnswerPositionFilter(TFilterPositionInfo& info)
{
    CFilterwheel* wheel = info.wheel;
    // Palettes belong to real wheels, so a generic device is replaced by the wheel assigned to it,
    // which may be none.
    if (auto* generic = dynamic_cast<MGenericFilterwheel*>(wheel))
        wheel = generic->GetAssignedFW();
    CFilterwheelPalette* palette = wheel ? FindPalette(wheel->GetID()) : nullptr;
    CPtrArray<COpticalFilter>* filters = palette ? palette->GetFilterList() : nullptr;
    if (!filters || info.position < 1 || info.position > filters->GetNumItems())
        return;
    COpticalFilter* filter = filters->NthItem(info.position);
    filter->GetName(info.name);
    // A position still holding the filter its palette began with has no name of its own.
    if (filter->GetType() == kFilterKind0 && CBetterString(info.name) == ModuleText(kPositionName))
        info.name[0] = 0;
    info.type = filter->GetType();
    info.value = filter->GetWavelength(0);
    info.answered = true;
}

void CFilterwheelAutoModule::Idle()
{
    for (long n = 1; n <= itsDevices->GetNumItems(); ++n)
        itsDevices->NthItem(n)->Idle();
    if (itsShutterPalette)
        itsShutterPalette->Idle();
    // Picks up a rebuild that is still due, for instance after an earlier one failed.
    if (itsRescan)
        ConstructInterfaces();
}

// The devices go with their plug-ins: nothing may reach them through the list or the generic slots from the
// moment the plug-ins are told to delete them, whatever runs meanwhile.
void CFilterwheelAutoModule::Closing()
{
    // Comes first, while the list and the palettes still hold everything there is to save.
    SaveFWPrefs();
    // The graphics the palettes keep in the devices go first, and the palettes forget the devices.
    for (CFilterwheelPalette* palette : { itsShutterPalette, itsAperturePalette }) {
        if (palette)
            palette->ForgetDevices();
    }
    for (MGenericFilterwheel* generic : itsGenericDevices)
        generic->SetAssignedFW(nullptr);
    // The dependencies are cancelled while the list can still name the devices; after the loop
    // below there would be no way to reach them.
    for (long n = 1; n <= itsDevices->GetNumItems(); ++n)
        CancelDependency(itsDevices->NthItem(n));
    while (itsDevices->GetNumItems() > 0)
        itsDevices->DeleteItem(itsDevices->GetNumItems());
    Broadcast(kFilterMsgDeleteAll);
}

short CFilterwheelAutoModule::DispatchPlugMessage(short message, void* data)
{
    switch (message) {
    case kPlugMsgAboutToClose:
        Closing();
        return noErr;
    case kCaptureMsgFrameCaptured:
        if (data)
            AddFilterUserData(*static_cast<CLayer*>(data));
        return noErr;
    case kCaptureMsgCaptureStarting:
        // The first shutter error goes back to the sender, which learns of it before the capture
        // runs. At the end of a capture errors are only logged and the answer is noErr.
        return SynchroniseWithVideoCapture(kVideoCaptureStarting);
    case kCaptureMsgCaptureFinished:
        SynchroniseWithVideoCapture(kVideoCaptureFinished);
        return noErr;
    case kFilterMsgRegister:
        try {
            AddDevice(static_cast<CFilterwheel*>(data));
            return noErr;
        } catch (const toolbox::ThreadDisposal&) {
            throw;
        } catch (const CException& failure) {
            // A device that cannot be added is reported to the registering plug-in as an error
            // code, not as an exception thrown through its call.
            return short(failure.error);
        }
    case kFilterMsgGetPositionFilter:
        if (!data)
            Failure(memFullErr, 0);
        AnswerPositionFilter(*static_cast<TFilterPositionInfo*>(data));
        return noErr;
    // Hands out the module's own list, not a copy: the receiver must not delete it, and Closing
    // empties it.
    case kFilterMsgGetDeviceList:
        if (!data)
            Failure(memFullErr, 0);
        *static_cast<CPtrArray<CFilterwheel>**>(data) = itsDevices;
        return noErr;
    case kAutoMsgRegisterTasks:
        RegisterAutomatorTasks();
        return noErr;
    default:
        return CAutoModule::DispatchPlugMessage(message, data);
    }
}
