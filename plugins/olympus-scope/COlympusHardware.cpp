#include "COlympusHardware.h"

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
    gRB = GetResBase();
    gModule = this;
}

COlympusHardware::~COlympusHardware()
{
    itsStatusChecker.reset();
    if (gModule == this)
        gModule = nullptr;
}

short COlympusHardware::DispatchPlugMessage(short message, void* data)
{
    switch (message) {
    case kMicroscopeMsgRegisterAll:
    case kFocusMsgRegisterAll:
        MakeStatusChecker();
        return noErr;
    case kFilterMsgRegisterAll:
        itsFilterDevicesAskedFor = true;
        MakeStatusChecker();
        return noErr;
    case kMicroscopeMsgDeleteAll:
    case kFocusMsgDeleteAll:
    case kFilterMsgDeleteAll:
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
    olympus::Quietly([&] { itsStatusChecker->Login(CSerialCommand::kSynchronous); });
    Idle();
}

void COlympusHardware::Idle()
{
    if (!olympus::Quietly([&] { TakeOnlineState(); }))
        itsStandOnline = false;
}

void COlympusHardware::TakeOnlineState()
{
    if (!itsStatusChecker)
        return;
    itsStatusChecker->Idle();
    const bool online = itsStatusChecker->IsOnline();
    if (online == itsStandOnline)
        return;
    itsStandOnline = online;
    if (!online)
        return;
    if (!itsStatusChecker->IsLoggedIn())
        itsStatusChecker->Login(CSerialCommand::kSynchronous);
    itsStatusChecker->ReportVersion();
}

void COlympusHardware::FinishSerialDevices()
{
    if (!itsStatusChecker)
        return;
    itsStatusChecker->Logout();
    itsStatusChecker->FinishSerialComms();
    itsStatusChecker.reset();
}
