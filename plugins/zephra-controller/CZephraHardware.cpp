/*
 * Owns the devices of up to kMaxControllers controllers and creates, configures and deletes them
 * as the host's messages ask. Register messages fill empty slots in per-controller tables and
 * leave filled ones alone, so they can be repeated. Idle watches a status checker for each
 * controller and sets the controller up when it comes online, adding filter wheels and shutters
 * once the host has asked for them. The preferences record supplies the controller count that
 * bounds these loops, and PrefsUpdated passes its other settings to the drives and stages that
 * exist.
 */
#include "CZephraHardware.h"

#include "CPci1200PolychromeSupport.h"
#include "CPriorFDrive.h"
#include "CPriorFilterwheel.h"
#include "CPriorShutter.h"
#include "CPriorStatusChecker.h"
#include "CPriorXYStage.h"
#include "CZephraMicrofocus.h"
#include "PriorLine.h"
#include "foundation/FailureReporting.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/devices/CZephra2QuilletDevice.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/devices/DeviceSlots.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/events/Threads.h"
#include "toolbox/storage/MacMemory.h"
#include "views/DialogUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using device_slots::DeleteSlot;
using device_slots::DeleteTable;
using device_slots::FinishAndDeleteTable;
using device_slots::FinishTable;

// Both are set first in the constructor and are read by the devices, for names, texts and record
// ids.
CZephraHardware* gModule = nullptr;
short gRB = 0;

namespace {

// The panel's items, from its item base.
enum : short {
    kCountItem = 1,
    kStepsItem = 4,
    kMicronsItem = 5,
    kFocusFrameItem = 8,
    kStageFrameItem = 9,
    kSpeedItem = 10,
    kReverseItem = 11
};
constexpr short kFrameItems[] = { kFocusFrameItem, kStageFrameItem };
// Both limits are above zero, so values typed into the panel never make the microns per step zero
// or divide by zero.
constexpr double kLeastSteps = 1.0;
constexpr double kLeastMicrons = 0.001;

// The record's layout.
enum : size_t { kVersionAt = 0, kCountAt = 2, kMicronsAt = 4, kStepsAt = 12, kSpeedAt = 20, kReverseAt = 22 };

// Copies bytes instead of casting the pointer, because the doubles at offsets 4 and 12 are not
// aligned to 8 bytes.
template <class T> T Load(const UInt8* bytes, size_t at)
{
    T value;
    std::memcpy(&value, bytes + at, sizeof value);
    return value;
}

// The type of the value decides how many bytes are written, so it must fit the layout: the count
// at 2 has two bytes before the microns begin at 4.
template <class T> void Keep(UInt8* bytes, size_t at, T value)
{
    std::memcpy(bytes + at, &value, sizeof value);
}

// A number typed into the panel, raised to the least it may be.
double AtLeast(DialogRef dialog, short item, double least)
{
    CBetterString text;
    BetterGetIText(dialog, item, text);
    const std::optional<double> value = prior::NumberOf(text);
    // Text that is no number gives the least value too: with a least of 1.0, both "0.5" and "abc"
    // yield 1.0.
    return value && *value >= least ? *value : least;
}

} // namespace

CZephraHardware::CZephraHardware(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    // The resource base has to be known before PrefsUpdated, which finds the record through it and
    // sets the controller count.
    gRB = GetResBase();
    gModule = this;
    PrefsUpdated(nullptr);
    InitTTLInterface();
}

// The polychrome and microfocus devices were built on a reference to itsIODevice, so they go
// before it. gModule is cleared last, and only if it still points to this module.
CZephraHardware::~CZephraHardware()
{
    DeleteFilterShutterDevices();
    DeleteFocusDevices();
    DeleteStageDevices();
    DeletePolychromDevice();
    DeleteMicrofocusDevice();
    DeleteTable(itsCheckers);
    DeleteSlot(itsIODevice);
    if (gModule == this)
        gModule = nullptr;
}

short CZephraHardware::DispatchPlugMessage(short message, void* data)
{
    switch (message) {
    case kFocusMsgRegisterAll:
        // Register messages also retry checkers that could not be made earlier; existing ones are
        // kept.
        MakeStatusCheckers();
        RegisterFocusDevices();
        return noErr;
    case kFocusMsgDeleteAll:
        DeleteFocusDevices();
        return noErr;
    case kStageMsgRegisterAll:
        MakeStatusCheckers();
        RegisterStageDevices();
        return noErr;
    case kStageMsgDeleteAll:
        DeleteStageDevices();
        return noErr;
    case kSerialMsgServerStopping:
        FinishSerialDevices();
        return noErr;
    case kFilterMsgRegisterAll:
        MakeStatusCheckers();
        // Remembered so that Idle can add wheels and shutters when a controller comes online after
        // this message.
        itsFiltersAsked = true;
        RegisterFilterDevices();
        RegisterShutterDevices();
        return noErr;
    case kFilterMsgDeleteAll:
        DeleteFilterShutterDevices();
        return noErr;
    case kMonochromatorMsgRegisterAll:
        RegisterPolychromDevice();
        return noErr;
    case kMonochromatorMsgDeleteAll:
        DeletePolychromDevice();
        return noErr;
    case kMicrofocusMsgRegisterAll:
        RegisterMicrofocusDevice();
        return noErr;
    case kMicrofocusMsgDeleteAll:
        DeleteMicrofocusDevice();
        return noErr;
    case kTTLMsgGetIODevice:
        // The module keeps ownership of the device it hands out. The pointer is null when
        // InitTTLInterface could not make one.
        if (data)
            *static_cast<CZephra2Device**>(data) = itsIODevice;
        return noErr;
    default:
        return CAutoModule::DispatchPlugMessage(message, data);
    }
}

long CZephraHardware::GetDeviceCount()
{
    return itsControllers;
}

void CZephraHardware::AppendDeviceName(CBetterString& name, long controller)
{
    // A single controller needs no distinction. Otherwise the number shown counts from 1, so
    // controller 0 is shown as 1.
    if (itsControllers < 2)
        return;
    name += " (";
    name += prior::Text(gRB, 1);
    name += " ";
    name += long(controller + 1);
    name += ")";
}

void CZephraHardware::AppStartingUp()
{
    MakeStatusCheckers();
}

void CZephraHardware::MakeStatusCheckers()
{
    for (long c = 0; c < itsControllers; ++c) {
        if (itsCheckers[size_t(c)])
            continue;
        try {
            auto* checker = new CPriorStatusChecker(c);
            itsCheckers[size_t(c)] = checker;
            DependUpon(checker);
        } catch (const toolbox::ThreadDisposal&) {
            throw;
        } catch (...) {
            // The slot stays empty; the next register message tries again.
        }
    }
}

void CZephraHardware::InitTTLInterface()
{
    DeleteSlot(itsIODevice);
    try {
        itsIODevice = new CZephra2QuilletDevice;
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // A null device is a valid state: the polychrome and microfocus registrations then do
        // nothing.
        itsIODevice = nullptr;
    }
}

void CZephraHardware::Idle()
{
    for (long c = 0; c < itsControllers; ++c) {
        CPriorStatusChecker* checker = itsCheckers[size_t(c)];
        if (!checker)
            continue;
        // The try block sits inside the loop, so a failure on one controller does not keep the
        // others from their turn.
        try {
            checker->Idle();
            const bool online = checker->IsOnline();
            // Only a change of state leads further. A controller that went offline is just noted,
            // so that its return counts as a change.
            if (online == bool(itsLastOnline[size_t(c)]))
                continue;
            // Noted before the set-up below. If that raises, it is not repeated on every idle pass
            // but only after the controller went offline and came back.
            itsLastOnline[size_t(c)] = online;
            if (!online)
                continue;
            checker->InitDevice();
            checker->ReportInfo();
            if (itsFiltersAsked) {
                RegisterFilterDevices();
                RegisterShutterDevices();
            }
        } catch (const toolbox::ThreadDisposal&) {
            throw;
        } catch (...) {
            // The next idle pass goes on.
        }
    }
}

void CZephraHardware::LogSetUpFailure()
{
    // Called from catch handlers, while the failure to be logged is still the current exception.
    CBetterString prefix = prior::Text(short(gRB + prior::kFailureTexts), 1);
    LogFailure(&prefix, nullptr, nullptr);
}

void CZephraHardware::SetUp(CSerialDevice& device)
{
    // Failures end here, so the registration loops go on to the next device; only a thread's
    // disposal passes through.
    try {
        device.InitialiseSerialComms();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // A device the user has given no port is not set up, and that is no failure.
        if (!device.HasNoPort())
            LogSetUpFailure();
    }
}

void CZephraHardware::RegisterPolychromDevice()
{
    // Needs the I/O device, and a filled slot means the work is already done.
    if (!itsIODevice || itsMonochromator)
        return;
    try {
        itsMonochromator = new CPci1200PolychromeSupport(682.0, 336.0, 0.5, 5.0, -3.0, 1, *itsIODevice);
        itsMonochromator->SetDeviceName("Zephra Hardware");
        itsMonochromator->RegisterPolychromDevice();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        LogSetUpFailure();
    }
}

void CZephraHardware::DeletePolychromDevice()
{
    DeleteSlot(itsMonochromator);
}

void CZephraHardware::RegisterMicrofocusDevice()
{
    if (!itsIODevice || itsMicrofocus)
        return;
    try {
        itsMicrofocus = new CZephraMicrofocus(*itsIODevice);
        itsMicrofocus->RegisterMicrofocus();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        LogSetUpFailure();
    }
}

void CZephraHardware::DeleteMicrofocusDevice()
{
    DeleteSlot(itsMicrofocus);
}

void CZephraHardware::RegisterFocusDevices()
{
    for (long c = 0; c < itsControllers; ++c) {
        // A reference into the table, so the assignment below fills the slot itself and the table
        // owns the drive even if a later step raises.
        CPriorFDrive*& slot = itsFocusDrives[size_t(c)];
        if (slot)
            continue;
        slot = new CPriorFDrive(c);
        slot->RegisterFocusDrive();
        SetUp(*slot);
    }
    try {
        // New drives get their step size and direction only from here, so this has to follow their
        // creation.
        PrefsUpdated(nullptr);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        LogSetUpFailure();
    }
}

void CZephraHardware::DeleteFocusDevices()
{
    DeleteTable(itsFocusDrives);
}

void CZephraHardware::RegisterStageDevices()
{
    for (long c = 0; c < itsControllers; ++c) {
        CPriorXYStage*& slot = itsStages[size_t(c)];
        if (slot)
            continue;
        slot = new CPriorXYStage(c);
        // SetUp swallows an unanswered port, so the stage is registered below even if its
        // controller is silent.
        SetUp(*slot);
        slot->RegisterXYStage();
    }
    // Sends the stored speed to the new stages.
    PrefsUpdated(nullptr);
}

void CZephraHardware::DeleteStageDevices()
{
    DeleteTable(itsStages);
}

template <class Device, size_t N>
void CZephraHardware::RegisterProbed(std::array<Device*, N>& slots, long perController)
{
    for (long c = 0; c < itsControllers; ++c) {
        for (long unit = 1; unit <= perController; ++unit) {
            // Units count from 1 and controllers from 0: with two units per controller, unit 1 of
            // controller 1 lands in slot 2*1 + 1 - 1 = 2.
            Device*& slot = slots[size_t(perController * c + unit - 1)];
            if (slot)
                continue;
            auto* device = new Device(unit, c);
            // Comes before CheckComms, which is asked only once the device has had its chance to
            // talk to the controller.
            SetUp(*device);
            bool fitted = false;
            try {
                fitted = device->CheckComms();
            } catch (const toolbox::ThreadDisposal&) {
                // The device is in no slot yet, so nothing else would delete it.
                delete device;
                throw;
            } catch (...) {
                fitted = false;
            }
            // A unit that is not fitted leaves its slot empty, so the next registration probes for
            // it again.
            if (!fitted) {
                delete device;
                continue;
            }
            device->RegisterFilterWheel();
            slot = device;
        }
    }
}

void CZephraHardware::RegisterFilterDevices()
{
    RegisterProbed(itsWheels, kWheelsPerController);
}

void CZephraHardware::RegisterShutterDevices()
{
    // Shutters take the same path as wheels and are registered with the host as filter wheels too.
    RegisterProbed(itsShutters, kShuttersPerController);
}

void CZephraHardware::DeleteFilterShutterDevices()
{
    DeleteTable(itsWheels);
    DeleteTable(itsShutters);
}

void CZephraHardware::FinishSerialDevices()
{
    FinishTable(itsFocusDrives);
    FinishTable(itsWheels);
    FinishTable(itsShutters);
    FinishAndDeleteTable(itsCheckers);
    // The checkers are gone, so their last states must go too. A new checker that finds its
    // controller online then counts as a change, and Idle sets the controller up again.
    itsLastOnline = {};
}

// Preferences -------------------------------------------------------------------------------------------------

CZephraHardware::Prefs CZephraHardware::ReadPrefs(Handle record)
{
    Prefs prefs;
    // A missing record or one of another size yields the defaults, so callers need not check
    // first.
    if (!record || GetHandleSize(record) != kPrefsSize)
        return prefs;
    // The pointer into the handle is used only for plain copies, during which the block does not
    // move.
    const auto* bytes = reinterpret_cast<const UInt8*>(*record);
    prefs.version = Load<UInt16>(bytes, kVersionAt);
    prefs.controllers = Load<UInt16>(bytes, kCountAt);
    prefs.focusMicrons = Load<double>(bytes, kMicronsAt);
    prefs.focusSteps = Load<double>(bytes, kStepsAt);
    prefs.stageSpeed = Load<UInt16>(bytes, kSpeedAt);
    prefs.reverseFocus = bytes[kReverseAt] != 0;
    return prefs;
}

void CZephraHardware::WritePrefs(const Prefs& prefs, Handle record)
{
    if (!record || GetHandleSize(record) != kPrefsSize)
        return;
    // Only the fields of the layout are written; other bytes in the record keep their values.
    auto* bytes = reinterpret_cast<UInt8*>(*record);
    Keep(bytes, kVersionAt, prefs.version);
    Keep(bytes, kCountAt, prefs.controllers);
    Keep(bytes, kMicronsAt, prefs.focusMicrons);
    Keep(bytes, kStepsAt, prefs.focusSteps);
    Keep(bytes, kSpeedAt, prefs.stageSpeed);
    bytes[kReverseAt] = prefs.reverseFocus ? 1 : 0;
}

void CZephraHardware::RepairPrefs(Prefs& prefs)
{
    // Microns and steps only mean something as a pair, so one zero replaces both. A current record
    // gets 100 / 50000 = 0.002 microns per step, one of another version 2000 / 20000 = 0.1.
    if (prefs.focusMicrons == 0 || prefs.focusSteps == 0) {
        const bool current = prefs.version == kPrefsVersion;
        prefs.focusMicrons = current ? 100.0 : 2000.0;
        prefs.focusSteps = current ? 50000.0 : 20000.0;
    }
    // Speed 3 is the one SetSpeed sends as 50.
    if (prefs.stageSpeed == 0)
        prefs.stageSpeed = 3;
}

Handle CZephraHardware::InitPrefs()
{
    // The record's type and id are in the module's descriptor.
    CPlugLoader own(this);
    // The caller owns the returned handle and must dispose of it, as PrefsUpdated does. It is null
    // when there is no memory for a new record.
    if (Handle stored = GetDescribedPref(gRB, kUserPrefLevel)) {
        if (GetHandleSize(stored) == kPrefsSize) {
            Prefs prefs = ReadPrefs(stored);
            RepairPrefs(prefs);
            // The repair goes into this handle only; nothing here stores it back.
            WritePrefs(prefs, stored);
            return stored;
        }
        // A record of another size is not ours to read: the defaults stand in for it.
        DisposeHandle(stored);
    }
    Handle record = NewHandleClear(kPrefsSize);
    if (record)
        WritePrefs(Prefs(), record);
    return record;
}

void CZephraHardware::PrefsUpdated(Handle)
{
    Handle record = InitPrefs();
    // Releases the record on every way out, including an exception from a device.
    ScopeGuard release([record] {
        if (record)
            DisposeHandle(record);
    });
    if (!record)
        return;
    const Prefs prefs = ReadPrefs(record);
    // Keeps the loops within the device tables and makes a stored 0 count as one controller.
    itsControllers = std::clamp(long(prefs.controllers), 1L, long(kMaxControllers));
    for (long c = 0; c < itsControllers; ++c) {
        if (CPriorFDrive* drive = itsFocusDrives[size_t(c)]) {
            // InitPrefs has already replaced zeros in a stored record, so the divisor is not zero.
            // 100 microns over 50000 steps give 0.002.
            drive->SetMicronsPerStep(prefs.focusMicrons / prefs.focusSteps);
            // A device that did not take a setting gets it again at the next change.
            prior::Quietly([&] { drive->SetReverseFocusDirection(prefs.reverseFocus); });
        }
        if (CPriorXYStage* stage = itsStages[size_t(c)])
            prior::Quietly([&] { stage->SetSpeed(prefs.stageSpeed); });
    }
}

void CZephraHardware::EnterPrefs(DialogRef dialog, short firstItem, Handle prefs)
{
    // Item numbers are relative to the panel's place in the dialog: with a first item of 20, the
    // steps field is item 24.
    auto item = [firstItem](short n) { return short(firstItem + n); };
    if (prefs && GetHandleSize(prefs) == kPrefsSize) {
        const Prefs stored = ReadPrefs(prefs);
        SetItemValue(dialog, item(kCountItem), std::max<long>(stored.controllers, 1));
        CBetterString text;
        BetterSetIText(
            dialog, item(kMicronsItem), text.SetFromDouble(stored.focusMicrons, CBetterString::kGeneralFormat, 0));
        BetterSetIText(
            dialog, item(kStepsItem), text.SetFromDouble(stored.focusSteps, CBetterString::kGeneralFormat, 0));
        SetItemValue(dialog, item(kSpeedItem), stored.stageSpeed);
        SetItemValue(dialog, item(kReverseItem), stored.reverseFocus ? 1 : 0);
    } else {
        // Without a usable record only the count and the speed are set; the other items stay as
        // the dialog has them.
        SetItemValue(dialog, item(kCountItem), 1);
        SetItemValue(dialog, item(kSpeedItem), 3);
    }
    SelectDialogItemText(dialog, item(kStepsItem), 0, 32767);
    for (short frame : kFrameItems)
        SetUniversalUserItem(dialog, item(frame), FrameGrayRectUserItem);
    // The field types set below belong to this field info, which ExitPrefs disposes of together
    // with the frames.
    NewFieldInfo();
    SetEditFieldType(dialog, item(kStepsItem), kFieldUnsignedDecimal);
    SetEditFieldType(dialog, item(kMicronsItem), kFieldUnsignedDecimal);
    DetachDialogPopup(dialog, item(kCountItem));
    DetachDialogPopup(dialog, item(kSpeedItem));
}

void CZephraHardware::ExitPrefs(DialogRef dialog, short firstItem, Handle prefs)
{
    auto item = [firstItem](short n) { return short(firstItem + n); };
    // Undoes what EnterPrefs set up, even when the record is unusable and the method returns
    // early.
    ScopeGuard tidy([&] {
        for (short frame : kFrameItems)
            DisposeUserItem(dialog, item(frame));
        DisposeFieldInfo();
    });
    if (!prefs || GetHandleSize(prefs) != kPrefsSize)
        return;
    // Starts from the stored values so that what the panel does not show, such as the version, is
    // kept.
    Prefs chosen = ReadPrefs(prefs);
    chosen.controllers = UInt16(GetItemValue(dialog, item(kCountItem)));
    chosen.focusSteps = AtLeast(dialog, item(kStepsItem), kLeastSteps);
    chosen.focusMicrons = AtLeast(dialog, item(kMicronsItem), kLeastMicrons);
    chosen.stageSpeed = UInt16(GetItemValue(dialog, item(kSpeedItem)));
    chosen.reverseFocus = GetItemValue(dialog, item(kReverseItem)) != 0;
    // Changes the record only; the devices take the new values when PrefsUpdated runs.
    WritePrefs(chosen, prefs);
}
