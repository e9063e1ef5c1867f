/*
 * Creates, registers and deletes the module's one stage as messages arrive from the host. The
 * constructor publishes the module and its resource base in two globals that the stage and its
 * commands read, so the module has to exist before them. Messages other than the three handled
 * here go on to the base class.
 */
#include "CMartzhauserModule.h"

#include "CMartzhauserXYStage.h"
#include "foundation/FailureReporting.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/devices/DeviceSlots.h"
#include "shared/entry/TaskTexts.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/events/Threads.h"

CMartzhauserModule* gModule = nullptr;
short gRB = 0;

CMartzhauserModule::CMartzhauserModule(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gRB = GetResBase();
    gModule = this;
}

CMartzhauserModule::~CMartzhauserModule()
{
    // A virtual call inside a destructor runs this class's version, so an override in a derived
    // class would not be reached here.
    DeleteStageDevices();
    if (gModule == this)
        gModule = nullptr;
}

short CMartzhauserModule::DispatchPlugMessage(short message, void* data)
{
    switch (message) {
    case kStageMsgRegisterAll:
        RegisterStageDevices();
        return noErr;
    case kStageMsgDeleteAll:
        DeleteStageDevices();
        return noErr;
    case kSerialMsgServerStopping:
        FinishSerialDevices();
        return noErr;
    default:
        return CAutoModule::DispatchPlugMessage(message, data);
    }
}

// A stage whose line could not be set up is registered all the same: its moves then fail.
void CMartzhauserModule::RegisterStageDevices()
{
    // A repeated invitation keeps the present stage and does not register it twice.
    if (itsStage)
        return;
    itsStage = new CMartzhauserXYStage;
    try {
        itsStage->InitialiseSerialComms();
    } catch (const toolbox::ThreadDisposal&) {
        // The disposal of a thread has to go on unwinding, so it passes before the catch-all could
        // log it as a failed set-up.
        throw;
    } catch (...) {
        CBetterString prefix(ModuleText(this, short(gRB + 1), 1).c_str());
        CPlugLoader own(this);
        LogFailure(&prefix, nullptr, nullptr);
    }
    itsStage->RegisterXYStage();
}

void CMartzhauserModule::DeleteStageDevices()
{
    // The slot is null afterwards, so a later invitation makes a new stage.
    device_slots::DeleteSlot(itsStage);
}

void CMartzhauserModule::FinishSerialDevices()
{
    if (itsStage)
        itsStage->FinishSerialComms();
}
