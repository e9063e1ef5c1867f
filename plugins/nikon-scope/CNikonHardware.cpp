/*
 * Ties the plug-in to its two microscope device sets, one for the E1000 and one for the TE2000.
 * The constructor fills the shared globals and creates the sets, after which host messages and
 * idle time are passed to each set in turn. One preference byte, edited in the dialog, is read
 * back by PrefsUpdated and handed to the TE2000 set as its Uniblitz state.
 */
#include "CNikonHardware.h"

#include "MNikonE1000DeviceSet.h"
#include "MNikonTE2000DeviceSet.h"
#include "foundation/Failure.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/devices/CFilterwheel.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/events/Threads.h"
#include "toolbox/storage/MacMemory.h"
#include "views/DialogUtils.h"

CNikonHardware* gModule = nullptr;
short gRB = 0;
short gPollTicks = 120;

namespace {

enum : short { kUniblitzItem = 1 };

} // namespace

CNikonHardware::CNikonHardware(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gRB = GetResBase();
    gPollTicks = 120;
    gModule = this;
    sFilterModuleReady = false;
    // The sets must exist before PrefsUpdated runs below, because it passes the setting on to
    // them.
    itsSets.push_back(std::make_unique<MNikonE1000DeviceSet>());
    itsSets.push_back(std::make_unique<MNikonTE2000DeviceSet>());
    PrefsUpdated(nullptr);
}

CNikonHardware::~CNikonHardware()
{
    itsSets.clear();
    // The pointer is cleared only if it still refers to this module, so a newer instance stays
    // registered.
    if (gModule == this)
        gModule = nullptr;
}

template <class Operation> void CNikonHardware::ForEachSet(Operation operation)
{
    for (auto& set : itsSets)
        operation(*set);
}

short CNikonHardware::DispatchPlugMessage(short message, void* data)
{
    switch (message) {
    case kMicroscopeMsgRegisterAll:
        ForEachSet([](MMicroscopeDeviceSet& set) { set.RegisterMicroscope(); });
        return noErr;
    case kMicroscopeMsgDeleteAll:
        ForEachSet([](MMicroscopeDeviceSet& set) { set.DeleteMicroscope(); });
        return noErr;
    case kFocusMsgRegisterAll:
        ForEachSet([](MMicroscopeDeviceSet& set) { set.RegisterFocusDevice(); });
        return noErr;
    case kFocusMsgDeleteAll:
        ForEachSet([](MMicroscopeDeviceSet& set) { set.DeleteFocusDevice(); });
        return noErr;
    case kSerialMsgServerStarting:
        ForEachSet([](MMicroscopeDeviceSet& set) { set.OnSerialServerStartingUp(); });
        return noErr;
    case kSerialMsgServerStopping:
        ForEachSet([](MMicroscopeDeviceSet& set) { set.OnSerialServerClosingDown(); });
        return noErr;
    case kFilterMsgRegisterAll:
        // The flag is raised before the sets register their filter devices, and the preference is
        // applied again afterwards.
        sFilterModuleReady = true;
        ForEachSet([](MMicroscopeDeviceSet& set) { set.RegisterFilterDevices(); });
        PrefsUpdated(nullptr);
        return noErr;
    case kFilterMsgDeleteAll:
        ForEachSet([](MMicroscopeDeviceSet& set) { set.DeleteFilterDevices(); });
        return noErr;
    default:
        // Messages not handled here go to the base class, whose result is returned.
        return CAutoModule::DispatchPlugMessage(message, data);
    }
}

void CNikonHardware::Idle()
{
    ForEachSet([](MMicroscopeDeviceSet& set) { set.OnIdle(); });
}

// Returns a handle that the caller owns and must dispose of, as PrefsUpdated does. It is either
// the stored record, if its size is right, or a fresh one; running out of memory raises a failure.
Handle CNikonHardware::InitPrefs()
{
    // The record's type and id are in the module's descriptor.
    CPlugLoader own(this);
    if (Handle stored = GetDescribedPref(GetResBase(), kUserPrefLevel)) {
        if (GetHandleSize(stored) == kPrefsSize)
            return stored;
        // A record of another size is not ours to read: a new one stands in for it.
        DisposeHandle(stored);
    }
    // The cleared record reads as Uniblitz off, since its first byte is zero.
    Handle record = NewHandleClear(kPrefsSize);
    if (!record)
        Failure(memFullErr, 0);
    return record;
}

void CNikonHardware::EnterPrefs(DialogRef dialog, short firstItem, Handle prefs)
{
    // A missing or empty record shows the box as off; the size is tested before the byte is read.
    const bool on = prefs && GetHandleSize(prefs) >= 1 && (*prefs)[0] != 0;
    SetItemValue(dialog, short(firstItem + kUniblitzItem), on ? 1 : 0);
}

void CNikonHardware::ExitPrefs(DialogRef dialog, short firstItem, Handle prefs)
{
    // With no room for the byte, the dialog's choice is dropped and nothing is written.
    if (!prefs || GetHandleSize(prefs) < 1)
        return;
    (*prefs)[0] = char(GetItemValue(dialog, short(firstItem + kUniblitzItem)) ? 1 : 0);
}

void CNikonHardware::PrefsUpdated(Handle)
{
    // The handle passed in is ignored and the record is fetched anew, which lets other methods
    // call this with nullptr.
    Handle record = InitPrefs();
    // The guard frees the record on every way out, including an exception from a set.
    ScopeGuard release([record] { DisposeHandle(record); });
    const bool uniblitz = record && GetHandleSize(record) >= 1 && (*record)[0] != 0;
    ForEachSet([uniblitz](MMicroscopeDeviceSet& set) {
        // The cast gives null for the E1000 set, which is therefore skipped.
        if (auto* te2000 = dynamic_cast<MNikonTE2000DeviceSet*>(&set))
            te2000->SetUniblitzState(uniblitz);
    });
}
