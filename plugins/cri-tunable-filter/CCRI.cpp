/*
 * Connects the host's messages to two serial devices, an RGB filter wheel and a tunable filter.
 * Each is created by its register message and kept in a member until its delete message or the
 * module's destructor; a register message that finds the member filled does nothing. The two
 * differ in order: the wheel sets up its line before registering, the tunable filter after.
 */
#include "CCRI.h"

#include "CCRIPolychromeDevice.h"
#include "CCRIRGBFilterwheel.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/devices/DeviceSlots.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/events/Threads.h"

using device_slots::DeleteSlot;

CCRI* gModule = nullptr;
short gRB = 0;

CCRI::CCRI(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gRB = GetResBase();
    gModule = this;
}

CCRI::~CCRI()
{
    DeleteFilterShutterDevices();
    DeletePolychromeDevice();
    // Cleared only if it still points here, so a module constructed later keeps its entry.
    if (gModule == this)
        gModule = nullptr;
}

short CCRI::DispatchPlugMessage(short message, void* data)
{
    switch (message) {
    case kMonochromatorMsgRegisterAll:
        RegisterPolychromeDevice();
        return noErr;
    case kMonochromatorMsgDeleteAll:
        DeletePolychromeDevice();
        return noErr;
    case 12700:
        RegisterFilterDevices();
        RegisterShutterDevices();
        return noErr;
    case 12701:
        DeleteFilterShutterDevices();
        return noErr;
    case kSerialMsgServerStopping:
        FinishSerialDevices();
        return noErr;
    default:
        return CAutoModule::DispatchPlugMessage(message, data);
    }
}

// A filter whose line cannot be set up stays here unregistered; the failure goes to the caller.
void CCRI::RegisterFilterDevices()
{
    if (itsRGBFilter)
        return;
    itsRGBFilter = new CCRIRGBFilterwheel;
    itsRGBFilter->InitialiseSerialComms();
    itsRGBFilter->RegisterFilterWheel();
}

void CCRI::RegisterShutterDevices()
{
}

void CCRI::DeleteFilterShutterDevices()
{
    DeleteSlot(itsRGBFilter);
}

// The tunable filter is handed over before its line is set up, so it is offered whether or not it answers.
void CCRI::RegisterPolychromeDevice()
{
    if (itsTunableFilter)
        return;
    try {
        // A failed construction leaves the member null, so a later message can try again.
        // ThreadDisposal is passed on so that the catch-all does not swallow it.
        itsTunableFilter = new CCRIPolychromeDevice;
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        return;
    }
    itsTunableFilter->RegisterPolychromDevice();
    itsTunableFilter->InitialiseSerialComms();
}

void CCRI::DeletePolychromeDevice()
{
    DeleteSlot(itsTunableFilter);
}

// Ends the serial lines but keeps both objects; deleting them is left to the delete messages and
// the destructor.
void CCRI::FinishSerialDevices()
{
    if (itsRGBFilter)
        itsRGBFilter->FinishSerialComms();
    if (itsTunableFilter)
        itsTunableFilter->FinishSerialComms();
}
