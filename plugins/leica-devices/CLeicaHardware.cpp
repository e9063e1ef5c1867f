/*
 * Owns the stand's devices and the status checker, and creates or deletes them as the device
 * managers' messages ask. Idle watches the checker for the stand going on or off the line; the
 * first time it comes online its type is read, and the filter devices are offered once their
 * manager has asked. Filter devices are kept only if they answer a probe, while the focus drive,
 * microscope and stage are registered even when their set-up fails. The devices reach the module
 * through gModule and gRB.
 */
#include "CLeicaHardware.h"

#include "CLeicaAperture.h"
#include "CLeicaFDrive.h"
#include "CLeicaFilterwheel.h"
#include "CLeicaMicroscope.h"
#include "CLeicaShutter.h"
#include "CLeicaStatusChecker.h"
#include "CLeicaXYStage.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/devices/DeviceSlots.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/events/Threads.h"
#include "toolbox/storage/MacMemory.h"
#include "views/DialogUtils.h"

using device_slots::DeleteSlot;
using device_slots::DeleteTable;

CLeicaHardware* gModule = nullptr;
short gRB = 0;

CLeicaHardware::CLeicaHardware(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    // Both globals must be set before a device is made, since the devices take their names and
    // stand type through them.
    gRB = GetResBase();
    gModule = this;
}

CLeicaHardware::~CLeicaHardware()
{
    // Devices go first, while gModule still points here; the focus drive's destructor also stores
    // its reference under gRB.
    DeleteFilterDevices();
    DeleteFocusDevices();
    DeleteMicroscopes();
    DeleteStageDevices();
    DeleteSlot(itsChecker);
    // Another module made since then keeps its own pointer.
    if (gModule == this)
        gModule = nullptr;
}

void CLeicaHardware::AppStartingUp()
{
    MakeStatusChecker();
    Idle();
}

void CLeicaHardware::MakeStatusChecker()
{
    // Reached from both application start and server start; the second call must not replace the
    // checker already depended upon.
    if (itsChecker)
        return;
    itsChecker = new CLeicaStatusChecker;
    DependUpon(itsChecker);
}

short CLeicaHardware::DispatchPlugMessage(short message, void* data)
{
    switch (message) {
    case kMicroscopeMsgRegisterAll:
        RegisterMicroscopes();
        return noErr;
    case kMicroscopeMsgDeleteAll:
        DeleteMicroscopes();
        return noErr;
    case kFocusMsgRegisterAll:
        RegisterFocusDevices();
        return noErr;
    case kFocusMsgDeleteAll:
        DeleteFocusDevices();
        return noErr;
    case kStageMsgRegisterAll:
        RegisterStageDevices();
        return noErr;
    case kStageMsgDeleteAll:
        DeleteStageDevices();
        return noErr;
    case kSerialMsgServerStarting:
        // A server that starts after the module finds the checker made now.
        try {
            MakeStatusChecker();
        } catch (const toolbox::ThreadDisposal&) {
            throw;
        } catch (...) {
        }
        return noErr;
    case kSerialMsgServerStopping:
        // Ends the devices' serial communication but leaves the objects in place; the delete
        // messages remove them.
        FinishSerialDevices();
        return noErr;
    case kFilterMsgRegisterAll:
        // Remembered so that a stand coming online later has its filter devices offered from idle
        // time.
        itsFiltersAsked = true;
        RegisterFilterDevices();
        return noErr;
    case kFilterMsgDeleteAll:
        DeleteFilterDevices();
        return noErr;
    default:
        return CAutoModule::DispatchPlugMessage(message, data);
    }
}

void CLeicaHardware::Idle()
{
    if (!itsChecker)
        return;
    try {
        itsChecker->Idle();
        const bool online = itsChecker->IsOnline();
        // A stand that was offline may have been given other units meanwhile.
        if (!online)
            itsAsked = {};
        // Only a change of state goes further, so the work below is not repeated at every idle.
        if (online == bool(itsLastOnline))
            return;
        // Set before the call, which may put it back to false to be called again at the next idle.
        itsLastOnline = online;
        if (online)
            StandCameOnline();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // A failure counts as offline, so the next idle that finds the stand online starts again.
        itsLastOnline = false;
    }
}

void CLeicaHardware::StandCameOnline()
{
    // Done once in the module's life, not at each return of the stand.
    if (!itsStandInitialised) {
        itsStandType = itsChecker->GetMicType();
        // A stand that did not answer the type query is not sent the acknowledge setting; for the
        // others a refusal is ignored.
        if (itsStandType != CLeicaStatusChecker::kNoAnswer) {
            try {
                itsChecker->SetAck(true);
            } catch (const toolbox::ThreadDisposal&) {
                throw;
            } catch (...) {
            }
        }
        itsChecker->ReportVersionInfo();
        if (itsMicroscope)
            itsMicroscope->UpdateCapabilities();
        // Set last: if a step above throws, the whole block runs again at the next attempt.
        itsStandInitialised = true;
    }
    if (itsFiltersAsked)
        OfferFilterDevices(false);
    else
        itsLastOnline = false; // seen afresh at the next idle, until the filter manager has asked
}

void CLeicaHardware::LogDeviceFailure()
{
    CPlugLoader own(this);
    CBetterString prefix;
    prefix.LoadIndString(short(gRB + 5), kFailedDeviceLine);
    LogFailure(&prefix, nullptr, nullptr);
}

// A unit the stand did not answer for while online is asked again when the filter manager asks, not when the stand is
// seen online again in idle time: there a stand's devices are offered from what it answered, without waiting on each
// missing unit in turn.
template <class Device> void CLeicaHardware::Probe(Device*& slot, int index, Boolean& asked, bool askAgain)
{
    // A device already made is kept and not probed again.
    if (slot || (asked && !askAgain))
        return;
    // A probe made while the stand is offline does not count as asked, so the unit gets another
    // chance once it is online.
    asked = itsChecker && itsChecker->IsOnline();
    slot = new Device(index);
    // A set-up failure is logged, while a unit that merely does not answer is dropped without a
    // log line here. The slot is emptied in both cases, which lets a later call try again.
    if (SetUp(*slot) && slot->CheckComms())
        slot->RegisterFilterWheel();
    else
        DeleteSlot(slot);
}

bool CLeicaHardware::SetUp(CSerialDevice& device)
{
    try {
        device.InitialiseSerialComms();
        return true;
    } catch (const toolbox::ThreadDisposal&) {
        // Thread disposal has to pass through, or the thread being ended would carry on as after
        // an ordinary device error.
        throw;
    } catch (...) {
        LogDeviceFailure();
        return false;
    }
}

void CLeicaHardware::RegisterFilterDevices()
{
    OfferFilterDevices(true);
}

void CLeicaHardware::OfferFilterDevices(bool askAgain)
{
    // The six flags run in the order wheels, shutters, diaphragms: shutter 2 uses flag 3 and
    // diaphragm 1 uses flag 4.
    for (size_t at = 0; at < 2; ++at)
        Probe(itsWheels[at], int(at + 1), itsAsked[at], askAgain);
    for (size_t at = 0; at < 2; ++at)
        Probe(itsShutters[at], int(at + 1), itsAsked[2 + at], askAgain);
    for (size_t at = 0; at < 2; ++at)
        Probe(itsApertures[at], int(at + 1), itsAsked[4 + at], askAgain);
}

void CLeicaHardware::DeleteFilterDevices()
{
    DeleteTable(itsApertures);
    DeleteTable(itsWheels);
    DeleteTable(itsShutters);
}

void CLeicaHardware::RegisterFocusDevices()
{
    // A drive made earlier stays the one registered: a second invitation makes no other.
    if (itsFocusDrive) {
        // The drive stays, but the preference is read again and applied to it.
        PrefsUpdated(nullptr);
        return;
    }
    itsFocusDrive = new CLeicaFDrive;
    // The result is ignored on purpose of registration: a drive whose set-up failed is logged and
    // still offered.
    SetUp(*itsFocusDrive);
    itsFocusDrive->RegisterFocusDrive();
    PrefsUpdated(nullptr);
}

void CLeicaHardware::DeleteFocusDevices()
{
    DeleteSlot(itsFocusDrive);
}

void CLeicaHardware::RegisterMicroscopes()
{
    // A second invitation keeps the microscope already registered.
    if (itsMicroscope)
        return;
    itsMicroscope = new CLeicaMicroscope;
    SetUp(*itsMicroscope);
    itsMicroscope->RegisterMicroscope();
}

void CLeicaHardware::DeleteMicroscopes()
{
    DeleteSlot(itsMicroscope);
}

void CLeicaHardware::RegisterStageDevices()
{
    if (itsStage)
        return;
    itsStage = new CLeicaXYStage;
    // Unlike the other devices, the stage is registered before its set-up, so it is known to its
    // manager while its serial communication starts.
    itsStage->RegisterXYStage();
    SetUp(*itsStage);
}

void CLeicaHardware::DeleteStageDevices()
{
    DeleteSlot(itsStage);
}

void CLeicaHardware::FinishSerialDevices()
{
    auto finish = [](CSerialDevice* device) {
        // Slots are null for devices never made or dropped after a probe.
        if (device)
            device->FinishSerialComms();
    };
    finish(itsFocusDrive);
    finish(itsMicroscope);
    finish(itsStage);
    for (auto* device : itsApertures)
        finish(device);
    for (auto* device : itsShutters)
        finish(device);
    for (auto* device : itsWheels)
        finish(device);
}

// Returns the stored record or a new one of kPrefsSize zeroed bytes whose first byte is 1, so
// smooth moves are on by default. The caller has to dispose of the handle, as PrefsUpdated does.
Handle CLeicaHardware::InitPrefs()
{
    CPlugLoader own(this);
    if (Handle stored = GetDescribedPref(gRB, kUserPrefLevel))
        return stored;
    Handle record = NewHandleClear(kPrefsSize);
    if (!record)
        Failure(memFullErr, 0);
    (*record)[0] = 1;
    return record;
}

void CLeicaHardware::EnterPrefs(DialogRef dialog, short firstItem, Handle prefs)
{
    // A missing or empty record shows the box unticked.
    const bool smooth = prefs && GetHandleSize(prefs) >= 1 && (*prefs)[0] != 0;
    SetItemValue(dialog, short(firstItem + 1), smooth ? 1 : 0);
}

void CLeicaHardware::ExitPrefs(DialogRef dialog, short firstItem, Handle prefs)
{
    // The first byte is written in place, so a record without one is left alone.
    if (!prefs || GetHandleSize(prefs) < 1)
        return;
    (*prefs)[0] = char(GetItemValue(dialog, short(firstItem + 1)) ? 1 : 0);
}

void CLeicaHardware::PrefsUpdated(Handle)
{
    // The handle passed in is ignored and the record fetched afresh, which is why callers can pass
    // null.
    Handle record = InitPrefs();
    // Frees the record on every way out, including an exception from the drive.
    ScopeGuard release([record] { DisposeHandle(record); });
    if (itsFocusDrive && record && GetHandleSize(record) >= 1)
        itsFocusDrive->SetSmoothMove((*record)[0] != 0);
}
