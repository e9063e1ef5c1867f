/*
 * Makes, registers and deletes the stand's devices as the device managers ask for them, each
 * manager in its own message and in no fixed order. The status checker comes first in every
 * registration, because its online state decides whether filter slots are probed. Idle follows
 * that state and repeats the registration when the stand comes online later. The cube turret and
 * the aperture ranges also need the stand object, so they are brought up to date from whichever
 * side arrives last.
 */
#include "COlympusHardware.h"

#include "COlympusAperture.h"
#include "COlympusBXController.h"
#include "COlympusCCFShutter.h"
#include "COlympusCube.h"
#include "COlympusFDrive.h"
#include "COlympusMicroscope.h"
#include "COlympusShutter.h"
#include "COlympusStatusChecker.h"
#include "OlympusLine.h"
#include "foundation/Failure.h"
#include "shared/devices/CFilterwheel.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/serial/CSerialCommand.h"
#include "shared/serial/SerialErrors.h"

COlympusHardware* gModule = nullptr;
short gRB = 0;

COlympusHardware::COlympusHardware(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    // Set before any device is made, since the devices' constructors and records use the resource
    // base.
    gRB = GetResBase();
    gModule = this;
}

COlympusHardware::~COlympusHardware()
{
    DeleteFilterDevices();
    // The cube turret holds a plain pointer to the stand, so it lets go before the stand is
    // deleted.
    if (itsCube)
        itsCube->ForgetMicroscope();
    itsCube.reset();
    DeleteMicroscopes();
    DeleteFocusDevices();
    itsBXController.reset();
    itsStatusChecker.reset();
    if (gModule == this)
        gModule = nullptr;
}

short COlympusHardware::DispatchPlugMessage(short message, void* data)
{
    switch (message) {
    case kMicroscopeMsgRegisterAll:
        MakeStatusChecker();
        // A failure with the BX controller is kept here, so the older stand's devices are still
        // registered.
        olympus::Quietly([&] {
            MakeBXController();
            itsBXController->MakeScopeDevices();
        });
        RegisterMicroscopes();
        return noErr;
    case kMicroscopeMsgDeleteAll:
        DeleteMicroscopes();
        if (itsBXController)
            itsBXController->DeleteScopeDevices();
        return noErr;
    case kFocusMsgRegisterAll:
        MakeStatusChecker();
        olympus::Quietly([&] {
            MakeBXController();
            itsBXController->MakeFocusDevices();
        });
        RegisterFocusDevices();
        return noErr;
    case kFocusMsgDeleteAll:
        DeleteFocusDevices();
        if (itsBXController)
            itsBXController->DeleteFocusDevices();
        return noErr;
    case kFilterMsgRegisterAll:
        // Set before the checker is made, because MakeStatusChecker runs Idle, which may already
        // register the filter devices.
        itsFilterDevicesAskedFor = true;
        MakeStatusChecker();
        olympus::Quietly([&] {
            MakeBXController();
            itsBXController->MakeFilterDevices();
        });
        RegisterFilterDevices();
        return noErr;
    case kFilterMsgDeleteAll:
        DeleteFilterDevices();
        if (itsBXController)
            itsBXController->DeleteFilterDevices();
        return noErr;
    case kSerialMsgServerStopping:
        FinishSerialDevices();
        return noErr;
    default:
        return CAutoModule::DispatchPlugMessage(message, data);
    }
}

void COlympusHardware::MakeStatusChecker()
{
    if (itsStatusChecker)
        return;
    itsStatusChecker = std::make_unique<COlympusStatusChecker>();
    // A failed log-in does not stop the registration; TakeOnlineState logs in again once the stand
    // is online.
    olympus::Quietly([&] { itsStatusChecker->Login(CSerialCommand::kSynchronous); });
    Idle();
}

void COlympusHardware::MakeBXController()
{
    if (!itsBXController)
        itsBXController = std::make_unique<COlympusBXController>();
}

// Starts a device's serial link. A failure is logged and the device is registered all the same,
// but a thread's disposal must pass through so that the thread can end.
template <class Device> static void SetUp(Device& device)
{
    try {
        device.InitialiseSerialComms();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        olympus::LogSetUpFailure();
    }
}

void COlympusHardware::RegisterFocusDevices()
{
    if (!itsFocusDrive)
        itsFocusDrive = std::make_unique<COlympusFDrive>();
    SetUp(*itsFocusDrive);
    itsFocusDrive->RegisterFocusDrive();
}

void COlympusHardware::DeleteFocusDevices()
{
    itsFocusDrive.reset();
}

void COlympusHardware::RegisterMicroscopes()
{
    if (!itsStand) {
        itsStand = std::make_unique<COlympusMicroscope>();
        // Done once per stand object; its objective changes then reach ProviderChanged.
        DependUpon(itsStand.get());
    }
    SetUp(*itsStand);
    itsStand->RegisterMicroscope();
    // The cube turret may have been made before the stand, and is joined to it here.
    if (itsCube)
        itsCube->SetMicroscope(itsStand.get());
    UpdateApertureRanges();
}

void COlympusHardware::DeleteMicroscopes()
{
    if (itsCube)
        itsCube->ForgetMicroscope();
    itsStand.reset();
}

// Fills an empty slot with a device only if that device answers. The device stays in a local
// pointer until it has been checked and registered, so a failure on the way deletes it and leaves
// the slot empty for a later try. A filled slot is left alone, which makes repeated calls
// harmless.
template <class Device, class Make> void COlympusHardware::Probe(std::unique_ptr<Device>& slot, Make make)
{
    if (slot)
        return;
    try {
        std::unique_ptr<Device> device(make());
        device->InitialiseSerialComms();
        if (device->CheckComms()) {
            device->RegisterFilterWheel();
            slot = std::move(device);
        }
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        olympus::LogSetUpFailure();
    }
}

void COlympusHardware::RegisterFilterDevices()
{
    // Each slot's probe waits for the stand; a stand that does not answer would hold the program for all twenty
    // of them. Empty slots are tried again when it comes online.
    if (itsStatusChecker && itsStatusChecker->IsOnline()) {
        // Slots 1 and 2 are COlympusShutter, slots 3 to 14 COlympusCCFShutter.
        for (SInt32 slot = 1; slot <= SInt32(kShutterSlots); ++slot) {
            Probe(itsShutters[size_t(slot - 1)], [slot]() -> COlympusShutter* {
                return slot <= 2 ? new COlympusShutter(slot) : new COlympusCCFShutter(slot);
            });
        }
        for (SInt32 slot = 1; slot <= SInt32(kApertureSlots); ++slot)
            Probe(itsApertures[size_t(slot - 1)], [slot] { return new COlympusAperture(slot); });
    }
    if (!itsCube && itsStandOnline) {
        itsCube = std::make_unique<COlympusCube>();
        itsCube->RegisterFilterWheel();
        // Does nothing when there is no stand yet; RegisterMicroscopes then makes the connection.
        itsCube->SetMicroscope(itsStand.get());
    }
    UpdateApertureRanges();
}

void COlympusHardware::DeleteFilterDevices()
{
    for (auto& shutter : itsShutters)
        shutter.reset();
    for (auto& aperture : itsApertures)
        aperture.reset();
}

void COlympusHardware::UpdateApertureRanges()
{
    if (!itsStand)
        return;
    const long objective = itsStand->GetObjPosition();
    for (auto& aperture : itsApertures)
        if (aperture)
            olympus::Quietly([&] { aperture->UpdateApertureRanges(objective); });
}

// Unlike UpdateApertureRanges, lets a failure through: the stand's Discover takes it to mean that
// the objective is not present.
void COlympusHardware::FindApertureRanges(long objective)
{
    for (auto& aperture : itsApertures)
        if (aperture)
            aperture->FindApertureRanges(objective);
}

void COlympusHardware::Idle()
{
    // A failure while coming online clears the state, so the next idle goes through the whole
    // transition again.
    if (!olympus::Quietly([&] { TakeOnlineState(); }))
        itsStandOnline = false;
    // The flag is cleared before measuring, so a change that arrives meanwhile is kept for the
    // next idle.
    if (itsObjectiveChanged.exchange(false))
        UpdateApertureRanges();
    if (itsBXController)
        itsBXController->Idle();
}

// Acts only when the online state differs from the one last taken. Going offline is just noted;
// coming online logs in if needed, reports the version, fills the empty filter slots and asks the
// stand again what it has.
void COlympusHardware::TakeOnlineState()
{
    if (!itsStatusChecker)
        return;
    itsStatusChecker->Idle();
    const bool online = itsStatusChecker->IsOnline();
    if (online == itsStandOnline)
        return;
    // Must be set before RegisterFilterDevices, which makes the cube turret only while this is
    // true.
    itsStandOnline = online;
    if (!online)
        return;
    if (!itsStatusChecker->IsLoggedIn())
        itsStatusChecker->Login(CSerialCommand::kSynchronous);
    itsStatusChecker->ReportVersion();
    // The transition is taken again at the next idle until the filter manager has asked and the stand exists.
    if (itsFilterDevicesAskedFor)
        RegisterFilterDevices();
    else
        itsStandOnline = false;
    if (itsStand)
        itsStand->UpdateCapabilities();
    else
        itsStandOnline = false;
}

void COlympusHardware::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    // The stand tells of its objective from the serial queue's thread, where the ranges' measurement could not
    // wait for its replies: the next idle takes them.
    if (reason == kObjectiveChanged && provider == itsStand.get()) {
        itsObjectiveChanged = true;
        return;
    }
    CAutoModule::ProviderChanged(provider, reason, info);
}

// Each device finishes its serial work before the log-out, as the checker is what holds the
// session; the checker itself goes last. The other devices are kept, only their link ends, and a
// later registration makes a new checker.
void COlympusHardware::FinishSerialDevices()
{
    const auto finish = [](CSerialDevice* device) {
        if (device)
            olympus::Quietly([&] { device->FinishSerialComms(); });
    };
    finish(itsFocusDrive.get());
    finish(itsStand.get());
    if (itsBXController)
        itsBXController->FinishSerialDevices();
    for (auto& shutter : itsShutters)
        finish(shutter.get());
    for (auto& aperture : itsApertures)
        finish(aperture.get());
    if (itsStatusChecker) {
        itsStatusChecker->Logout();
        finish(itsStatusChecker.get());
        itsStatusChecker.reset();
    }
}
