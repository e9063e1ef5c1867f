#include "CLeicaCTRHardware.h"

#include "CLeicaCTRAperture.h"
#include "CLeicaCTRCondenser.h"
#include "CLeicaCTRFDrive.h"
#include "CLeicaCTRFilterwheel.h"
#include "CLeicaCTRMicroscope.h"
#include "CLeicaCTRShutter.h"
#include "CLeicaCTRStatusChecker.h"
#include "CLeicaCTRXYStage.h"
#include "CLeicaDM4000Aperture.h"
#include "CLeicaDM4000Filterwheel.h"
#include "CLeicaDM4000Shutter.h"
#include "CLeicaFIMFilterwheel.h"
#include "LeicaLine.h"
#include "MGetLeicaContrastModeAutoTask.h"
#include "MLeicaContrastModeState.h"
#include "MLeicaContrastModeStateStrategy.h"
#include "MSetLeicaContrastModeAutoTask.h"
#include "automation/AutomationRunner.h"
#include "foundation/FailureReporting.h"
#include "plugin-host/CPlugLoader.h"
#include "plugin-host/MStateSaverManager.h"
#include "shared/devices/CFilterwheel.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/devices/DeviceSlots.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/events/Threads.h"

using device_slots::DeleteSlot;

CLeicaCTRHardware* gModule = nullptr;
short gRB = 0;

CLeicaCTRHardware::CLeicaCTRHardware(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gModule = this;
    gRB = GetResBase();
    _TCLForceReferenceMLeicaContrastModeState();
}

CLeicaCTRHardware::~CLeicaCTRHardware()
{
    DeleteFilterDevices();
    DeleteFocusDevices();
    DeleteMicroscopes();
    DeleteStageDevices();
    DeleteSlot(itsChecker);
    if (gModule == this)
        gModule = nullptr;
}

short CLeicaCTRHardware::DispatchPlugMessage(short message, void* data)
{
    switch (message) {
    case kMicroscopeMsgRegisterAll:
        MakeStatusChecker();
        RegisterMicroscopes();
        return noErr;
    case kMicroscopeMsgDeleteAll:
        DeleteMicroscopes();
        return noErr;
    case kStageMsgRegisterAll:
        MakeStatusChecker();
        RegisterStageDevices();
        return noErr;
    case kFocusMsgRegisterAll:
        MakeStatusChecker();
        RegisterFocusDevices();
        return noErr;
    case kFocusMsgDeleteAll:
        DeleteFocusDevices();
        return noErr;
    case kSerialMsgServerStopping:
        FinishSerialDevices();
        return noErr;
    case kAutoMsgRegisterTasks:
        RegisterAutomatorTasks();
        return noErr;
    case kFilterMsgRegisterAll:
        itsFiltersAsked = true;
        MakeStatusChecker();
        // A stand not online is asked nothing: its devices are offered once it has answered.
        if (itsChecker && itsChecker->IsOnline())
            RegisterFilterDevices();
        return noErr;
    case kFilterMsgDeleteAll:
        DeleteFilterDevices();
        return noErr;
    case kStageMsgDeleteAll:
        DeleteStageDevices();
        return noErr;
    default:
        return CAutoModule::DispatchPlugMessage(message, data);
    }
}

void CLeicaCTRHardware::AppStartingUp()
{
    MakeStatusChecker();
}

void CLeicaCTRHardware::MakeStatusChecker()
{
    if (!itsChecker) {
        auto* checker = new CLeicaCTRStatusChecker;
        itsChecker = checker;
    }
    Idle();
}

void CLeicaCTRHardware::Idle()
{
    try {
        if (itsChecker) {
            itsChecker->Idle();
            const bool online = itsChecker->IsOnline();
            if (!online)
                itsStageScaleRead = false;
            if (online != bool(itsOnlineSeen)) {
                itsOnlineSeen = online;
                if (online)
                    StandCameOnline();
            }
        }
        if (itsFocusDrive)
            itsFocusDrive->Idle();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        itsOnlineSeen = false;
    }
}

void CLeicaCTRHardware::StandCameOnline()
{
    if (!itsStandInitialised) {
        itsChecker->ReportVersionInfo();
        if (itsMicroscope) {
            itsMicroscope->UpdateVersionInfo();
            itsMicroscope->UpdateCapabilities();
            itsMicroscope->UpdateContrastInfo();
        }
        itsStandInitialised = true;
    }
    // A stage set up while the stand was silent still has the default scale and travel.
    if (itsStage && !itsStageScaleRead) {
        itsStage->ReadScale();
        itsStageScaleRead = true;
    }
    // Until the filter manager has asked, the coming online is seen afresh at every idle.
    if (itsFiltersAsked)
        RegisterFilterDevices();
    else
        itsOnlineSeen = false;
}

void CLeicaCTRHardware::RegisterFilterDevices()
{
    const auto name = [](short list, short item) { return leica::Text(short(gRB + list), item); };
    RegisterFilter(new CLeicaDM4000Shutter(83000, name(2, 4)));
    RegisterFilter(new CLeicaDM4000Shutter(78000, name(2, 1)));
    auto* shutter = new CLeicaCTRShutter;
    const bool shutterKept = RegisterFilter(shutter);
    if (!RegisterFilter(new CLeicaDM4000Filterwheel(78000, name(1, 1)))) {
        auto* turret = new CLeicaCTRFilterwheel(78000, name(1, 1));
        if (RegisterFilter(turret)) {
            turret->SetDazzleProtection(false);
            if (shutterKept) {
                try {
                    shutter->SetShutterState(kShutterOpen, 0);
                    shutter->SetShutterState(kShutterClosed, 0);
                } catch (const toolbox::ThreadDisposal&) {
                    throw;
                } catch (...) {
                }
            }
        }
    }
    RegisterFilter(new CLeicaCTRFilterwheel(79000, name(1, 2)));
    RegisterFilter(new CLeicaCTRFilterwheel(82000, name(1, 4)));
    RegisterFilter(new CLeicaDM4000Filterwheel(85000, name(1, 3)));
    RegisterFilter(new CLeicaCTRFilterwheel(85000, name(1, 3)));
    RegisterFilter(new CLeicaCTRCondenser(81000, name(2, 2)));
    RegisterFilter(new CLeicaCTRCondenser(98000, name(2, 3)));
    RegisterFilter(new CLeicaDM4000Aperture(84000, name(3, 1)));
    RegisterFilter(new CLeicaDM4000Aperture(83000, name(3, 2)));
    RegisterFilter(new CLeicaCTRAperture(84000, name(3, 1)));
    RegisterFilter(new CLeicaCTRAperture(83000, name(3, 2)));
    RegisterFilter(new CLeicaFIMFilterwheel(78011, name(1, 5)));
}

bool CLeicaCTRHardware::RegisterFilter(CFilterwheel* device)
{
    Str255 name;
    device->GetName(name);
    for (CFilterwheel* kept : itsFilters) {
        Str255 keptName;
        kept->GetName(keptName);
        if (EqualString(name, keptName, false, false)) {
            delete device;
            return false;
        }
    }
    try {
        device->InitialiseSerialComms();
        if (!device->CheckComms()) {
            delete device;
            return false;
        }
        device->RegisterFilterWheel();
        itsFilters.push_back(device);
        return true;
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        LogDeviceFailure();
        delete device;
        return false;
    }
}

void CLeicaCTRHardware::DeleteFilterDevices()
{
    std::vector<CFilterwheel*> devices;
    devices.swap(itsFilters);
    for (CFilterwheel* device : devices)
        delete device;
}

void CLeicaCTRHardware::LogDeviceFailure()
{
    CPlugLoader own(this);
    CBetterString prefix;
    prefix.LoadIndString(short(gRB + 4), leica::kFailedDeviceLine);
    LogFailure(&prefix, nullptr, nullptr);
}

void CLeicaCTRHardware::RegisterFocusDevices()
{
    if (itsFocusDrive)
        return;
    itsFocusDrive = new CLeicaCTRFDrive;
    try {
        itsFocusDrive->InitialiseSerialComms();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        LogDeviceFailure();
    }
    itsFocusDrive->RegisterFocusDrive();
}

void CLeicaCTRHardware::RegisterMicroscopes()
{
    if (itsMicroscope)
        return;
    itsMicroscope = new CLeicaCTRMicroscope;
    try {
        itsMicroscope->InitialiseSerialComms();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        LogDeviceFailure();
    }
    itsMicroscope->RegisterMicroscope();
    // The contrast mode of a newer stand is part of the saved instrument state.
    if (itsMicroscope->GetScopeModel() == CLeicaCTRMicroscope::kNewerModel && !itsStrategyRegistered
        && MStateSaverManager::sStateSaver) {
        MStateSaverManager::sStateSaver->RegisterStrategy(new MLeicaContrastModeStateStrategy(*itsMicroscope));
        itsStrategyRegistered = true;
    }
}

void CLeicaCTRHardware::RegisterAutomatorTasks()
{
    MAutomatorTask::RegisterTask(new MSetLeicaContrastModeAutoTask);
    MAutomatorTask::RegisterTask(new MGetLeicaContrastModeAutoTask);
}

void CLeicaCTRHardware::DeleteMicroscopes()
{
    DeleteSlot(itsMicroscope);
}

void CLeicaCTRHardware::RegisterStageDevices()
{
    if (itsStage)
        return;
    itsStage = new CLeicaCTRXYStage;
    itsStage->RegisterXYStage();
    itsStageScaleRead = false;
    try {
        itsStage->InitialiseSerialComms();
        itsStageScaleRead = itsChecker && itsChecker->IsOnline();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        LogDeviceFailure();
    }
}

void CLeicaCTRHardware::DeleteStageDevices()
{
    DeleteSlot(itsStage);
}

void CLeicaCTRHardware::DeleteFocusDevices()
{
    DeleteSlot(itsFocusDrive);
}

void CLeicaCTRHardware::FinishSerialDevices()
{
    if (itsFocusDrive)
        itsFocusDrive->FinishSerialComms();
    if (itsMicroscope)
        itsMicroscope->FinishSerialComms();
    if (itsStage)
        itsStage->FinishSerialComms();
    for (CFilterwheel* device : itsFilters)
        device->FinishSerialComms();
}
