/*
 * Owns the controller's focus drive, stage and status checker, and creates and deletes them as
 * plug-in messages ask. A register routine fills its slot, sets the device up on the serial line
 * and then hands it to its manager, while the checker comes and goes with the serial server. Idle
 * runs the checker and notes when the online state flips. The constructor publishes gModule and
 * gRB, through which the devices find their texts and records.
 */
#include "CASIDevices.h"

#include "ASILine.h"
#include "CASIFocusDrive.h"
#include "CASIStageDevice.h"
#include "CASIStatusChecker.h"
#include "foundation/FailureReporting.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/devices/DeviceSlots.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/events/Threads.h"

using device_slots::DeleteSlot;

CASIDevices* gModule = nullptr;
short gRB = 0;

CASIDevices::CASIDevices(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gRB = GetResBase();
    gModule = this;
}

CASIDevices::~CASIDevices()
{
    DeleteFocusDevice();
    DeleteStageDevices();
    DeleteSlot(itsChecker);
    // Cleared only if it still points here, so a module that has since taken its place stays
    // published.
    if (gModule == this)
        gModule = nullptr;
}

short CASIDevices::DispatchPlugMessage(short message, void* data)
{
    switch (message) {
    case kFocusMsgRegisterAll:
        RegisterFocusDevice();
        return noErr;
    case kFocusMsgDeleteAll:
        DeleteFocusDevice();
        return noErr;
    case kStageMsgRegisterAll:
        RegisterStageDevices();
        return noErr;
    case kStageMsgDeleteAll:
        DeleteStageDevices();
        return noErr;
    case kSerialMsgServerStarting:
        MakeStatusChecker();
        return noErr;
    case kSerialMsgServerStopping:
        FinishSerialDevices();
        return noErr;
    default:
        return CAutoModule::DispatchPlugMessage(message, data);
    }
}

void CASIDevices::SetUp(CSerialDevice& device)
{
    try {
        device.InitialiseSerialComms();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        CBetterString prefix = asi::Text(short(gRB + asi::kLogTexts), asi::kSetUpFailedLine);
        CPlugLoader own(this);
        LogFailure(&prefix, nullptr, nullptr);
    }
}

void CASIDevices::RegisterFocusDevice()
{
    // A repeated invitation keeps the existing drive; making another would overwrite the only
    // pointer this module has to the first.
    if (itsFocusDrive)
        return;
    itsFocusDrive = new CASIFocusDrive;
    SetUp(*itsFocusDrive);
    itsFocusDrive->RegisterFocusDrive();
}

void CASIDevices::DeleteFocusDevice()
{
    DeleteSlot(itsFocusDrive);
}

void CASIDevices::RegisterStageDevices()
{
    if (itsStage)
        return;
    itsStage = new CASIStageDevice(0);
    SetUp(*itsStage);
    itsStage->RegisterXYStage();
}

void CASIDevices::DeleteStageDevices()
{
    DeleteSlot(itsStage);
}

void CASIDevices::MakeStatusChecker()
{
    if (itsChecker)
        return;
    try {
        // If the constructor throws, the slot stays null, which Idle and FinishSerialDevices both
        // check for.
        itsChecker = new CASIStatusChecker(0);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // Without a checker the controller is not watched; the devices work all the same.
    }
}

void CASIDevices::FinishSerialDevices()
{
    // The checker ends its serial work while it still exists, and only then is it deleted.
    if (itsChecker)
        itsChecker->FinishSerialComms();
    DeleteSlot(itsChecker);
}

void CASIDevices::Idle()
{
    if (!itsChecker)
        return;
    try {
        itsChecker->Idle();
        const bool online = itsChecker->IsOnline();
        // Only a flip gets past this test, so the firmware is logged once for each return to
        // online and not on every pass.
        if (online == bool(itsLastOnline))
            return;
        // Stored before the report, so a report that throws is not repeated while the controller
        // stays online.
        itsLastOnline = online;
        if (online)
            itsChecker->ReportVersionInfo();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // The next idle pass tries again.
    }
}
