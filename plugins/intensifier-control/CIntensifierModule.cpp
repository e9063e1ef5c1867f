/*
 * Owns the intensifier device and its palette, creates them when the application starts, and on
 * idle asks a device that did not start to try again. The device code reaches the module through
 * gIntensifier and gRB, which the constructor sets. The device can go before the module does, when
 * the serial server stops, so code using itsDevice must allow for null.
 */
#include "CIntensifierModule.h"

#include "CImageIntensifier.h"
#include "CIntensifierPalette.h"
#include "app/CSessionLog.h"
#include "controls/CPaletteDock.h"
#include "foundation/Failure.h"
#include "shared/entry/TaskTexts.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"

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
    // Done while gIntensifier is still set, because the device's last command may need the
    // module's texts for a log line.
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
        // The failure ends here, so AppStartingUp goes on to make the palette.
        line = kNotStartedItem;
        level = kLogWarning;
        itsRetryTick = TickCount() + CIntensifierPalette::kSilentRetryTicks;
    }
    if (gSessionLog && !itsDevice->HasNoPort())
        gSessionLog->AddMessage(CBetterString(ModuleText(this, gRB, line).c_str()), level);
}

void CIntensifierModule::Idle()
{
    RetryRemoteMode();
    if (itsPalette)
        itsPalette->Idle();
}

void CIntensifierModule::RetryRemoteMode()
{
    if (!itsDevice || itsDevice->IsInitialised() || !itsDevice->GetQueue())
        return;
    // Without an open port asking costs nothing; a silent line costs a wait for the acknowledge each time.
    const UInt32 now = TickCount();
    // The signed difference survives a wrap of the tick counter: now 0xFFFFFFF0 against a retry
    // tick of 10 gives -26, so it still waits.
    if (itsDevice->NotReadyError() != kErrSerialNoPort && SInt32(now - itsRetryTick) < 0)
        return;
    // Set before the attempt, so that a failed one also waits the full period.
    itsRetryTick = now + CIntensifierPalette::kSilentRetryTicks;
    try {
        itsDevice->TakeRemoteMode();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // Still not answering: the palette keeps saying so.
    }
}

void CIntensifierModule::DeleteDevice()
{
    CImageIntensifier* device = itsDevice;
    // Cleared before the delete, whose destructor talks to the line, so code running meanwhile
    // finds no device. A second call deletes null, which does nothing.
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
