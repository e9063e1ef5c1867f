/*
 * Turns the device managers' register and delete messages into device objects that the module
 * holds in slots and tables. Each register message first makes the two status checkers and polls
 * them, because the stand type they report selects the component codes that are tried. Filter
 * devices may be asked for before a stand answers; the request is then remembered and met by the
 * poll that sees a stand come online. Every catch-all here follows a rethrow of ThreadDisposal, so
 * the ending of a thread is not taken for a device failure.
 */
#include "CZeissHardware.h"

#include "CAxiovertShutter.h"
#include "CZeissAperture.h"
#include "CZeissAxioImagerStatusChecker.h"
#include "CZeissFDrive.h"
#include "CZeissFilterwheel.h"
#include "CZeissMicroscope.h"
#include "CZeissShutter.h"
#include "CZeissStatusChecker.h"
#include "CZeissXYStage.h"
#include "MCANShutter.h"
#include "MZeissAxioImagerFilterwheel.h"
#include "MZeissAxioImagerFocusDrive.h"
#include "MZeissAxioImagerMicroscope.h"
#include "MZeissAxioImagerShutter.h"
#include "ZeissLine.h"
#include "automation/CParamList.h"
#include "automation/CParameter.h"
#include "foundation/CVariable.h"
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
#include "views/BusyCursors.h"
#include "views/DialogUtils.h"

#include <algorithm>
#include <string>
#include <type_traits>

using device_slots::DeleteSlot;
using device_slots::DeleteTable;

// Set by the constructor and cleared by the destructor; it owns nothing. Device code reaches the
// module through it and has to cope with null, as CZeissMicroscope::StandType does.
CZeissHardware* gModule = nullptr;
// Base number of the plug-in's resources, valid once the module is constructed. Offsets from it
// select the failure message (+1), the light path names (+3), the log line (+5) and the light path
// commands (+6).
short gRB = 0;

namespace {

enum : int { kComponent34 = 34 };

} // namespace

CZeissHardware::CZeissHardware(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gModule = this;
    gRB = GetResBase();
    PrefsUpdated(nullptr);
}

// The devices go before the checkers, and gModule stays set meanwhile, so that a device being
// deleted can still ask the module for the stand type. The pointer is cleared only if it still
// names this object, since a module constructed later would have replaced it.
CZeissHardware::~CZeissHardware()
{
    DeleteFilterDevices();
    DeleteFocusDevices();
    DeleteSlot(itsMicroscope);
    DeleteSlot(itsAxioMicroscope);
    DeleteStages();
    DeleteSlot(itsChecker);
    DeleteSlot(itsAxioChecker);
    if (gModule == this)
        gModule = nullptr;
}

short CZeissHardware::DispatchPlugMessage(short message, void* data)
{
    switch (message) {
    case kMicroscopeMsgRegisterAll:
        MakeStatusChecker();
        RegisterMicroscopes();
        return noErr;
    case kMicroscopeMsgDeleteAll:
        DeleteMicroscopes();
        return noErr;
    case kFocusMsgRegisterAll:
        MakeStatusChecker();
        RegisterFocusDevices();
        return noErr;
    case kFocusMsgDeleteAll:
        DeleteFocusDevices();
        return noErr;
    case kStageMsgRegisterAll:
        MakeStatusChecker();
        RegisterStages();
        return noErr;
    case kStageMsgDeleteAll:
        DeleteStages();
        return noErr;
    case kSerialMsgServerStarting:
        MakeStatusChecker();
        return noErr;
    case kSerialMsgServerStopping:
        FinishSerialDevices();
        return noErr;
    case kFilterMsgRegisterAll:
        // Noted before the checkers are polled, because that poll may itself find a stand coming
        // online and register the filter devices at once.
        itsFiltersAsked = true;
        MakeStatusChecker();
        // The second test covers the case where the poll just made has already done the
        // registration. RegisterFilter does not look whether its slot is taken, so a second pass
        // would put new wheels over the old ones.
        if ((GetOnline() || AxioImagerOnline()) && !itsFiltersRegistered)
            RegisterFilterDevices();
        return noErr;
    case kFilterMsgDeleteAll:
        DeleteFilterDevices();
        return noErr;
    default:
        return CAutoModule::DispatchPlugMessage(message, data);
    }
}

void CZeissHardware::MakeStatusChecker()
{
    if (!itsChecker) {
        itsChecker = new CZeissStatusChecker;
        DependUpon(itsChecker);
    }
    if (!itsAxioChecker) {
        itsAxioChecker = new CZeissAxioImagerStatusChecker;
        DependUpon(itsAxioChecker);
    }
    // Polls at once instead of waiting for the next idle call, so that the register message being
    // handled sees the present online state and stand type.
    Idle();
}

bool CZeissHardware::AxioImagerOnline() const
{
    return itsAxioChecker && itsAxioChecker->IsOnline();
}

bool CZeissHardware::GetOnline()
{
    return itsChecker && itsChecker->IsOnline();
}

// An AxioImager that is online takes precedence over whatever the classic line reports. Without a
// classic checker the answer is kUnknownStand, which callers treat like an ordinary type number.
long CZeissHardware::GetMicroscopeType()
{
    if (AxioImagerOnline())
        return kAxioImagerStand;
    return itsChecker ? itsChecker->GetDeviceType() : kUnknownStand;
}

CZeissFilterwheel** CZeissHardware::GetWheels()
{
    return itsWheels.data();
}

void CZeissHardware::Idle()
{
    Poll(itsChecker, itsClassicOnline, &CZeissHardware::StandCameOnline);
    Poll(itsAxioChecker, itsAxioOnline, &CZeissHardware::AxioImagerCameOnline);
}

// Acts on the change from offline to online only. Going offline just updates lastSeen, which arms
// the handler for the next time; the devices are kept.
template <class Checker>
void CZeissHardware::Poll(Checker* checker, Boolean& lastSeen, void (CZeissHardware::*cameOnline)())
{
    if (!checker)
        return;
    try {
        checker->Idle();
        const bool online = checker->IsOnline();
        if (online == bool(lastSeen))
            return;
        // Stored before the handler runs, so a handler that throws is not repeated at each idle
        // call, and a poll made while it is still working does not start it again.
        lastSeen = online;
        if (online)
            (this->*cameOnline)();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // The rest of the transition waits for the stand's next coming online.
    }
}

// The steps run in order and an exception skips the ones after it. The preferences come last
// because they are sent to the focus drive, which InitStage has to prepare first.
void CZeissHardware::StandCameOnline()
{
    itsChecker->ReportVersion();
    if (itsFiltersAsked && !itsFiltersRegistered)
        RegisterFilterDevices();
    if (itsMicroscope)
        itsMicroscope->UpdateCaps();
    if (itsFocusDrive)
        itsFocusDrive->InitStage();
    PrefsUpdated(nullptr);
}

void CZeissHardware::AxioImagerCameOnline()
{
    itsAxioChecker->ReportVersion();
    if (itsFiltersAsked && !itsFiltersRegistered)
        RegisterFilterDevices();
    if (itsAxioMicroscope)
        itsAxioMicroscope->UpdateCaps();
    PrefsUpdated(nullptr);
}

// Has to be called from within a catch block: no failure is passed in, and LogFailure is given
// only the prefix text.
void CZeissHardware::LogDeviceFailure(CSerialDevice& device)
{
    if (device.HasNoPort())
        return;
    CPlugLoader own(this);
    CBetterString prefix;
    prefix.LoadIndString(short(gRB + 5), kFailedDeviceLine);
    LogFailure(&prefix, nullptr, nullptr);
}

template <class Device> void CZeissHardware::Probe(Device*& slot, Device* device)
{
    // The slot is filled before any communication, so the device can be found through the module's
    // getters while it is being set up, and DeleteSlot can remove it on either way out.
    slot = device;
    try {
        device->InitialiseSerialComms();
        if (!device->CheckComms()) {
            DeleteSlot(slot);
            return;
        }
        // Compiled only for filter wheels, as the other device classes need not have an element
        // count. The type has to be changed before RegisterFilterWheel, so that the manager is
        // offered the device in its final role.
        if constexpr (std::is_base_of_v<CZeissFilterwheel, Device>) {
            // A wheel of two positions is offered as a shutter.
            if (device->GetElementCount() == 2)
                device->SetDeviceType(kShutterDevice);
        }
        device->RegisterFilterWheel();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        LogDeviceFailure(*device);
        DeleteSlot(slot);
    }
}

// The code names the component on the stand and the index the place in itsWheels. The table has 31
// places, but index 30 is refused, so 0 to 29 can be used.
void CZeissHardware::RegisterFilter(int code, int index)
{
    if (index >= ZEISS_WHEELS)
        quorvex_assertion_failed("stringID < ZEISS_WHEELS", "CZeissHardware", __LINE__);
    Probe(itsWheels[size_t(index)], new CZeissFilterwheel(code, index));
}

void CZeissHardware::RegisterShutter(int code, int index)
{
    // The at() call checks the index and throws when it is out of range, which is why plain
    // indexing is enough on the next line. A filled slot is left alone, so overlapping calls do no
    // harm to a shutter already made.
    if (!itsShutters.at(size_t(index)))
        Probe(itsShutters[size_t(index)], new CZeissShutter(code, index));
}

void CZeissHardware::RegisterAxiovertShutter(int index)
{
    if (!itsAxiovertShutters.at(size_t(index)))
        Probe(itsAxiovertShutters[size_t(index)], new CAxiovertShutter(index));
}

void CZeissHardware::RegisterAperture(int code, int index)
{
    if (!itsApertures.at(size_t(index)))
        Probe(itsApertures[size_t(index)], new CZeissAperture(code, index));
}

void CZeissHardware::RegisterCANShutter()
{
    // The cast gives both arguments of Probe the same device type; with an MCANShutter pointer
    // beside a CZeissShutter slot the template argument could not be deduced.
    if (!itsCANShutter)
        Probe(itsCANShutter, static_cast<CZeissShutter*>(new MCANShutter(1)));
}

void CZeissHardware::RegisterFilterDevices()
{
    SetWatchCursor();
    const long type = GetMicroscopeType();
    // Types 2 to 5 use the Axioplan table. Others, including the unknown type 1 and the
    // AxioImager's 8, try the longer table, and wheels that do not answer are dropped by Probe.
    if (type >= 2 && type <= 5)
        RegisterAxioplanFilters();
    else
        RegisterAxioplan2ieFilters();
    // Read afresh, because probing the wheels talks to the stand and the type may have become
    // known or changed meanwhile. The range differs from the one above: a stand of type 2 gets the
    // Axioplan wheels but the Axiovert shutters.
    const long again = GetMicroscopeType();
    if (again >= 3 && again <= 5)
        RegisterAxioplanShutters();
    else
        RegisterAxiovertShutters();
    GetMicroscopeType();
    RegisterApertures();
    RegisterAxioImagerFiltersAndShutters();
    RegisterCANShutter();
    itsFiltersRegistered = true;
}

void CZeissHardware::RegisterAxioImagerFiltersAndShutters()
{
    using Factory = MZeissAxioImagerChanger* (*)();
    // The position in this list is the index that GetAxioImagerChanger takes, so the order must be
    // kept. The list needs one entry for each place in itsAxioChangers, as the loop below runs
    // over that table's size. The casts bring the different classes to their common base.
    static const Factory kFactories[] = {
        [] { return static_cast<MZeissAxioImagerChanger*>(MZeissAxioImagerShutter::MakeFluoShutter()); },
        [] { return static_cast<MZeissAxioImagerChanger*>(MZeissAxioImagerShutter::MakeTransShutter()); },
        [] { return static_cast<MZeissAxioImagerChanger*>(MZeissAxioImagerFilterwheel::MakeReflectorTurret()); },
        [] { return static_cast<MZeissAxioImagerChanger*>(MZeissAxioImagerFilterwheel::MakeFluoVirtualFilterwheel()); },
        [] {
            return static_cast<MZeissAxioImagerChanger*>(MZeissAxioImagerFilterwheel::MakeTransVirtualFilterwheel());
        },
        [] { return static_cast<MZeissAxioImagerChanger*>(MZeissAxioImagerFilterwheel::MakeCondensorFilterwheel()); }
    };
    for (size_t n = 0; n < itsAxioChangers.size(); ++n) {
        if (!itsAxioChangers[n])
            itsAxioChangers[n] = kFactories[n]();
    }
}

void CZeissHardware::RegisterAxioplan2ieFilters()
{
    // Each pair is a component code and a slot index. The two are not interchangeable: component
    // 32 goes into slot 8, and component 8 into slot 7.
    static const int kWheels[][2] = { { 1, 1 }, { 3, 2 }, { 4, 3 }, { 5, 4 }, { 6, 5 }, { 7, 6 }, { 8, 7 }, { 32, 8 },
        { 34, 9 }, { 36, 10 }, { 38, 11 }, { 39, 12 }, { 51, 13 } };
    for (const auto& wheel : kWheels)
        RegisterFilter(wheel[0], wheel[1]);
}

void CZeissHardware::RegisterAxioplanFilters()
{
    // The same components can sit in other slots than in the table above: component 3 is in slot 6
    // here and in slot 2 there. Components 7 and 8 are not tried.
    static const int kWheels[][2] = { { 1, 1 }, { 3, 6 }, { 4, 7 }, { 5, 4 }, { 6, 5 }, { 32, 8 }, { 34, 9 },
        { 36, 10 }, { 38, 11 }, { 39, 12 }, { 51, 13 } };
    for (const auto& wheel : kWheels) {
        // On the stands of type 4 component 34 is a shutter.
        if (wheel[0] == kComponent34 && GetMicroscopeType() == kAxioskopStand)
            continue;
        RegisterFilter(wheel[0], wheel[1]);
    }
}

// On type 4 the first shutter is made as an Axiovert shutter, in a table of its own, so slot 1 of
// itsShutters is not filled here.
void CZeissHardware::RegisterAxioplanShutters()
{
    if (GetMicroscopeType() == kAxioskopStand)
        RegisterAxiovertShutter(1);
    else
        RegisterShutter(1, 1);
    RegisterShutter(2, 2);
    RegisterShutter(3, 3);
    // Slot 2 was already offered to component 2 above. Component 34 gets it only if that one did
    // not answer and Probe emptied the slot again.
    if (GetMicroscopeType() == kAxioskopStand)
        RegisterShutter(kComponent34, 2);
}

// Begins with the plain shutters, then adds the Axiovert ones in their separate table. If the
// stand is of type 4 by now, Axiovert shutter 1 may exist already, and the slot test skips it.
void CZeissHardware::RegisterAxiovertShutters()
{
    RegisterAxioplanShutters();
    RegisterAxiovertShutter(1);
    RegisterAxiovertShutter(2);
}

void CZeissHardware::RegisterApertures()
{
    // Pairs of component code and slot index. Codes that also appear among the wheels or shutters
    // are no conflict here, since the apertures have their own table.
    static const int kApertures[][2] = { { 2, 1 }, { 3, 2 }, { 4, 3 }, { 16, 4 }, { 33, 5 } };
    for (const auto& aperture : kApertures)
        RegisterAperture(aperture[0], aperture[1]);
}

void CZeissHardware::DeleteFilterDevices()
{
    DeleteTable(itsWheels);
    DeleteTable(itsShutters);
    DeleteTable(itsAxiovertShutters);
    DeleteTable(itsApertures);
    DeleteTable(itsAxioChangers);
    DeleteSlot(itsCANShutter);
}

void CZeissHardware::RegisterFocusDevices()
{
    if (!itsFocusDrive) {
        itsFocusDrive = new CZeissFDrive;
        // The switches are applied only after a successful set-up; after a failure the slot is
        // empty and there is no drive to receive them.
        if (SetUpFocusDrive(itsFocusDrive))
            PrefsUpdated(nullptr);
    }
    if (!itsAxioFocusDrive) {
        itsAxioFocusDrive = new MZeissAxioImagerFocusDrive;
        SetUpFocusDrive(itsAxioFocusDrive);
    }
}

template <class Step> bool CZeissHardware::Attempt(CSerialDevice& device, Step step)
{
    try {
        step();
        return true;
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        LogDeviceFailure(device);
        return false;
    }
}

template <class Drive> bool CZeissHardware::SetUpFocusDrive(Drive*& slot)
{
    // A copy of the pointer for the lambdas to capture by value; the slot itself is emptied when
    // the first step fails.
    Drive* drive = slot;
    if (!Attempt(*drive, [drive] { drive->InitialiseSerialComms(); })) {
        DeleteSlot(slot);
        return false;
    }
    // The result is ignored on purpose: a drive that could not be offered stays in its slot and
    // still counts as set up.
    Attempt(*drive, [drive] { drive->RegisterFocusDrive(); });
    return true;
}

void CZeissHardware::DeleteFocusDevices()
{
    DeleteSlot(itsFocusDrive);
    DeleteSlot(itsAxioFocusDrive);
}

void CZeissHardware::RegisterMicroscopes()
{
    if (!itsMicroscope) {
        itsMicroscope = new CZeissMicroscope;
        SetUpMicroscope(*itsMicroscope);
    }
    if (!itsAxioMicroscope) {
        itsAxioMicroscope = new MZeissAxioImagerMicroscope;
        SetUpMicroscope(*itsAxioMicroscope);
    }
}

void CZeissHardware::SetUpMicroscope(CMicroscope& microscope)
{
    Attempt(microscope, [&microscope] { microscope.InitialiseSerialComms(); });
    // Stands outside Attempt, so a failure to register goes on to the caller, whereas a failure to
    // communicate is only logged.
    microscope.RegisterMicroscope();
}

void CZeissHardware::DeleteMicroscopes()
{
    // Communication is finished while the object is still whole, because this is when
    // CZeissMicroscope sends its closing commands to the stand.
    if (itsMicroscope)
        itsMicroscope->FinishSerialComms();
    DeleteSlot(itsMicroscope);
    if (itsAxioMicroscope)
        itsAxioMicroscope->FinishSerialComms();
    DeleteSlot(itsAxioMicroscope);
}

void CZeissHardware::RegisterStages()
{
    if (itsStage || GetMicroscopeType() == kAxioImagerStand)
        return;
    itsStage = new CZeissXYStage;
    // Offered before communication is tried, so a stage that does not answer now remains known to
    // the stage manager.
    itsStage->RegisterXYStage();
    try {
        itsStage->InitialiseSerialComms();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        LogDeviceFailure(*itsStage);
    }
}

void CZeissHardware::DeleteStages()
{
    DeleteSlot(itsStage);
}

// Ends communication but keeps the objects and their slots, so the server can stop without the
// managers losing their devices. The generic lambda is needed because each table has its own
// element type and size.
void CZeissHardware::FinishSerialDevices()
{
    if (itsFocusDrive)
        itsFocusDrive->FinishSerialComms();
    if (itsMicroscope)
        itsMicroscope->FinishSerialComms();
    auto finish = [](auto& table) {
        for (auto* device : table) {
            if (device)
                device->FinishSerialComms();
        }
    };
    finish(itsWheels);
    finish(itsShutters);
    finish(itsAxiovertShutters);
    finish(itsApertures);
}

// Yields the stored record or a fresh one of 98 zero bytes with the first set to 1, which means
// limits on and parfocality off. PrefsUpdated disposes of the handle it gets from here.
Handle CZeissHardware::InitPrefs()
{
    if (Handle stored = GetDescribedPref(GetResBase(), kUserPrefLevel))
        return stored;
    Handle record = NewHandleClear(kPrefsSize);
    if (!record)
        Failure(memFullErr, 0);
    (*record)[0] = 1;
    return record;
}

void CZeissHardware::EnterPrefs(DialogRef dialog, short firstItem, Handle prefs)
{
    // Without a usable record only the limits box is set, to its default of on; the second item
    // keeps what the dialog shows.
    if (!prefs || GetHandleSize(prefs) < 2) {
        SetItemValue(dialog, short(firstItem + 1), 1);
        return;
    }
    SetItemValue(dialog, short(firstItem + 1), (*prefs)[0] ? 1 : 0);
    SetItemValue(dialog, short(firstItem + 2), (*prefs)[1] ? 1 : 0);
}

void CZeissHardware::ExitPrefs(DialogRef dialog, short firstItem, Handle prefs)
{
    if (!prefs || GetHandleSize(prefs) < 2)
        return;
    (*prefs)[0] = char(GetItemValue(dialog, short(firstItem + 1)) ? 1 : 0);
    (*prefs)[1] = char(GetItemValue(dialog, short(firstItem + 2)) ? 1 : 0);
}

void CZeissHardware::PrefsUpdated(Handle)
{
    // The handle passed in is ignored and the record fetched anew, which lets the module call this
    // with null whenever the drive needs its switches again. The guard releases the record on
    // every way out, including an exception.
    Handle record = InitPrefs();
    ScopeGuard release([record] { DisposeHandle(record); });
    if (!record || !itsFocusDrive || GetHandleSize(record) < 2)
        return;
    try {
        itsFocusDrive->SetEnableLimits((*record)[0] != 0);
        itsFocusDrive->SetEnableParfocality((*record)[1] != 0);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // The switches stay as the stand has them.
    }
}

void CZeissHardware::AutoDoFunction(taskExecuteRec* task)
{
    if (!task || task->taskNumber != kLampTask)
        return;
    CVariable* intensity = task->params ? task->params->ExtractVariable(1) : nullptr;
    if (!intensity)
        Failure(short(gRB + 1), 0);
    // Out-of-range values are brought to the nearest end: 130 becomes 100 and -5 becomes 0. A
    // missing variable fails the task, but a missing microscope just leaves it without effect.
    const double value = std::clamp(intensity->GetAsDouble(), 0.0, 100.0);
    if (itsMicroscope)
        itsMicroscope->SetAttoArc2LampIntensity(value);
}

void CZeissHardware::AutoTaskDescription(taskSetupRec* setup)
{
    if (!setup || !setup->description || setup->header[0] != kLampTask)
        return;
    std::string value;
    if (CParameter* parameter = setup->params ? setup->params->FindByParamID(1) : nullptr) {
        value = std::string(parameter->valueText.View());
        // Strips the quotes around the parameter text, since the sentence below brings its own: a
        // value of "75" in quotes becomes 75. A text of nothing but quotes ends up empty, as
        // erasing from 0 to npos clears it and npos + 1 wraps to 0.
        value.erase(0, value.find_first_not_of('"'));
        value.erase(value.find_last_not_of('"') + 1);
    }
    CBetterString text("Set the lamp intensity of active level to \"%1\" %");
    text.Replace("%1", CBetterString(value.c_str()));
    *setup->description = text;
}
