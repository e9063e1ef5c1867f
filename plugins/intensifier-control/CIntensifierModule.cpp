#include "CIntensifierModule.h"

#include "CImageIntensifier.h"
#include "CIntensifierPalette.h"
#include "SerialErrors.h"
#include "TaskTexts.h"
#include "app/CSessionLog.h"
#include "controls/CPaletteDock.h"
#include "foundation/Failure.h"

CIntensifierModule* gIntensifier = nullptr;
short gRB = 0;

namespace {

enum : short { kCallbackGetFreePaletteDock = 12 };
enum : short { kStartedItem = 4, kNotStartedItem = 5 };

} // namespace

CIntensifierModule::CIntensifierModule(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gRB = GetResBase();
    gIntensifier = this;
}

CIntensifierModule::~CIntensifierModule()
{
    DeleteDevice();
    if (gIntensifier == this)
        gIntensifier = nullptr;
}

CPaletteDock* CIntensifierModule::FreeDock()
{
    long dock = 0;
    if (CallHost(kCallbackGetFreePaletteDock, {}, &dock) != noErr)
        return nullptr;
    return reinterpret_cast<CPaletteDock*>(dock);
}

void CIntensifierModule::AppStartingUp()
{
    itsDevice = new CImageIntensifier;
    StartDevice();
    CPaletteDock* dock = FreeDock();
    if (!dock)
        Failure(memFullErr, 0);
    itsPalette = new CIntensifierPalette(dock, this);
    dock->AddPalette(itsPalette);
    itsPalette->MakeAvailableToUser(true);
}

void CIntensifierModule::StartDevice()
{
    short line = kStartedItem;
    short level = kLogInfo;
    try {
        itsDevice->InitialiseSerialComms();
    } catch (...) {
        line = kNotStartedItem;
        level = kLogWarning;
    }
    if (gSessionLog)
        gSessionLog->AddMessage(CBetterString(ModuleText(this, gRB, line).c_str()), level);
}

void CIntensifierModule::Idle()
{
    if (itsPalette)
        itsPalette->Idle();
}

void CIntensifierModule::DeleteDevice()
{
    CImageIntensifier* device = itsDevice;
    itsDevice = nullptr;
    delete device;
}

void CIntensifierModule::Close()
{
    DeleteDevice();
    CAutoModule::Close();
}

short CIntensifierModule::DispatchPlugMessage(short message, void* data)
{
    if (message == kSerialMsgServerStopping) {
        // The device leaves remote mode while its queue still stands.
        DeleteDevice();
        return noErr;
    }
    return CAutoModule::DispatchPlugMessage(message, data);
}

CImageIntensifier& CIntensifierModule::RequiredDevice()
{
    if (!itsDevice)
        Failure(kErrNoSerialServer, 0);
    return *itsDevice;
}
