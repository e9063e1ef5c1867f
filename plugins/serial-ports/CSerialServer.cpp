/*
 * Owns the port manager, gives registering devices their command queues and passes the preferences
 * calls on to the manager. The constructor sets gSerialServer and gRB first, because the text and
 * logging functions depend on them. Start-up runs on messages: AppStartingUp broadcasts one, the
 * server answers it by registering its own task ports, and device registrations come in through
 * DispatchPlugMessage. Each queue handed out is also noted in itsRegisteredQueues, the list that
 * the automation tasks search.
 */
#include "CSerialServer.h"

#include "CDummySerialPortManager.h"
#include "CIOKitSerialPortManager.h"
#include "CSerialCommandQueue.h"
#include "CSerialPortManager.h"
#include "SerialServerGlobals.h"
#include "app/CDoranthApp.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CPlugInManager.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/devices/CSerialDevice.h"
#include "shared/entry/PlugInEntry.h"
#include "shared/serial/SerialErrorText.h"
#include "toolbox/events/Threads.h"

#include <algorithm>
#include <optional>

CSerialServer* gSerialServer = nullptr;
short gRB = 0;

namespace {

// The module's resources current while it lives, when there is a module.
std::optional<CPlugLoader> ModuleTexts()
{
    if (gSerialServer && gSerialServer->GetPlugIn())
        return std::optional<CPlugLoader>(std::in_place, gSerialServer->GetPlugIn());
    return std::nullopt;
}

} // namespace

CBetterString SerialServerText(short index)
{
    // The loader is held for its effect alone and must outlive the lookup below. Without a module
    // the lookup still runs, in whatever resources are current.
    std::optional<CPlugLoader> texts = ModuleTexts();
    // A text that cannot be found leaves its line without it rather than failing what the line reports.
    try {
        return CBetterString(gRB, index);
    } catch (const CException&) {
        return CBetterString();
    }
}

std::string SerialServerErrorText(long error)
{
    std::optional<CPlugLoader> texts = ModuleTexts();
    return SerialErrorText(error, gLastMessage);
}

bool SerialCommandLogging()
{
    return gSerialServer && (gSerialServer->GetSwitches() & CSerialServer::kLogCommandsSwitch);
}

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CSerialServer(plugIn);
}

CSerialServer::CSerialServer(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
    gSerialServer = this;
    gRB = GetResBase();
    // One of the two managers is made in either case, so itsManager is set from here until the
    // destructor.
    if (CIOKitSerialPortManager::IsAvailable())
        itsManager = new CIOKitSerialPortManager;
    else
        itsManager = new CDummySerialPortManager;
    // The ports are found first, so that the saved assignments are restored with the ports already
    // known.
    itsManager->FindPorts();
    itsManager->RestorePrefs();
    // In debug mode command logging starts switched on; DoCommand can turn it off again.
    auto* app = dynamic_cast<CDoranthApp*>(gApplication);
    if (app && app->GetDebugMode())
        itsSwitches |= kLogCommandsSwitch;
}

CSerialServer::~CSerialServer()
{
    // The registered queues are plain pointers obtained from the manager, so they are dropped and
    // not deleted here. The global goes last, which lets texts and logging work while the manager
    // is being deleted, and it is left alone if it already points to another server.
    delete itsManager;
    itsManager = nullptr;
    itsRegisteredQueues.clear();
    if (gSerialServer == this)
        gSerialServer = nullptr;
}

CSerialPortManager* CSerialServer::RequiredManager() const
{
    QX_ASSERT(itsManager);
    return itsManager;
}

void CSerialServer::Broadcast(short message)
{
    if (CPlugInManager* manager = ApplicationPlugInManager())
        manager->SendToEachModule(message, nullptr);
}

void CSerialServer::AppStartingUp()
{
    Broadcast(kSerialMsgServerStarting);
}

// A port that cannot be opened fails the registration, and the device gets its queue all the same: the queue tries
// the port again when the device posts or the user chooses the port again.
void CSerialServer::RegisterDevice(TSerialServerDeviceInfo& info)
{
    // Cleared first, so a caller never finds an old pointer when there is no manager or the thread
    // is being ended.
    info.queue = nullptr;
    if (!itsManager)
        return;
    try {
        itsManager->CreateQueue(info.signature, info.index, info.config, info.name);
    } catch (const toolbox::ThreadDisposal&) {
        // The ending of a thread is no failed registration: it passes straight on, without a queue
        // being handed out.
        throw;
    } catch (...) {
        HandOutQueue(info);
        throw;
    }
    HandOutQueue(info);
}

void CSerialServer::HandOutQueue(TSerialServerDeviceInfo& info)
{
    CSerialCommandQueue* queue = itsManager->FindQueue(info.signature, info.index);
    info.queue = queue;
    // A device that registers twice keeps a single entry, and so a single item in the task panels'
    // pop-up.
    if (queue && std::find(itsRegisteredQueues.begin(), itsRegisteredQueues.end(), queue) == itsRegisteredQueues.end())
        itsRegisteredQueues.push_back(queue);
}

// Each port on its own: one whose line cannot be opened is logged by its queue, and the others still serve.
void CSerialServer::RegisterTaskPorts()
{
    CSerialPortConfig defaults;
    for (SInt32 n = 1; n <= kTaskPortCount; ++n) {
        // Indexes count from 0 and names from 1: the first port has index 0 and a name ending in "
        // 1".
        TSerialServerDeviceInfo info
            = { kTaskPortSignature, n - 1, SerialServerText(kTaskPortNameText), defaults, nullptr };
        info.name += " ";
        info.name += long(n);
        try {
            RegisterDevice(info);
        } catch (const toolbox::ThreadDisposal&) {
            // Without this clause the catch-all below would swallow the request to end the thread.
            throw;
        } catch (...) {
        }
    }
}

short CSerialServer::DispatchPlugMessage(short message, void* data)
{
    switch (message) {
    case kSerialMsgServerStarting:
        RegisterTaskPorts();
        return noErr;
    case kSerialMsgRegisterDevice:
        if (!data)
            return paramErr;
        // A registration that fails leaves here as an exception, not as a result code; by then the
        // record may already hold its queue.
        RegisterDevice(*static_cast<TSerialServerDeviceInfo*>(data));
        return noErr;
    case kPlugMsgAboutToClose:
        Broadcast(kSerialMsgServerStopping);
        return noErr;
    default:
        return CAutoModule::DispatchPlugMessage(message, data);
    }
}

void CSerialServer::DoCommand(long command)
{
    // The first command number flips logging on or off. The next one is taken without any action,
    // and the rest go to the base class.
    if (command == gRB)
        itsSwitches ^= kLogCommandsSwitch;
    else if (command != gRB + 1)
        CModule::DoCommand(command);
}

Handle CSerialServer::InitPrefs()
{
    return RequiredManager()->InitPrefs();
}

void CSerialServer::EnterPrefs(DialogRef dialog, short firstItem, Handle prefs)
{
    RequiredManager()->EnterPrefs(dialog, firstItem, prefs);
}

void CSerialServer::DoPrefClick(DialogRef dialog, short firstItem, short item)
{
    RequiredManager()->DoPrefClick(dialog, firstItem, item);
}

void CSerialServer::ExitPrefs(DialogRef dialog, short firstItem, Handle prefs)
{
    RequiredManager()->ExitPrefs(dialog, firstItem, prefs);
}

void CSerialServer::PrefsUpdated(Handle prefs)
{
    RequiredManager()->PrefsUpdated(prefs);
}
