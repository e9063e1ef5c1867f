/*
 * Connects a device to the serial server's command queue and posts commands to it.
 * RegisterWithServer obtains the queue, TakeQueue makes the device its dependant, and
 * ProviderChanged or FinishSerialComms drops it again. Other methods test itsQueue for null first,
 * so a device without a line can call them.
 */
#include "shared/devices/CSerialDevice.h"

#include "foundation/Failure.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CPlugIn.h"
#include "plugin-host/CPlugInManager.h"
#include "shared/serial/CSerialCommand.h"
#include "shared/serial/CSerialQueue.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/events/Threads.h"

CSerialDevice::CSerialDevice() = default;

void CSerialDevice::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    // The device also depends on the commands it sends, so the provider is compared with the queue
    // before the pointer is dropped.
    if (reason == kSerialQueueGoing && provider == itsQueue)
        itsQueue = nullptr;
    CCollaborator::ProviderChanged(provider, reason, info);
}

void CSerialDevice::InitialiseSerialComms()
{
}

void CSerialDevice::FinishSerialComms()
{
    if (itsQueue)
        CancelDependency(itsQueue);
    itsQueue = nullptr;
}

bool CSerialDevice::SerialQueueBusy()
{
    return itsQueue && itsQueue->GetQueueBusy();
}

CSerialQueue* CSerialDevice::GetQueue()
{
    return itsQueue;
}

bool CSerialDevice::CheckComms()
{
    return true;
}

void CSerialDevice::GetFirmwareVersion(CBetterString& version)
{
    version = "n/a";
}

void CSerialDevice::RegisterWithServer(UInt32 signature, CBetterString name, SInt32 index, CSerialPortConfig config)
{
    // Set before anything can fail, so that IsPresent answers false after a failed registration.
    itsWantsLine = true;
    TSerialServerDeviceInfo info = { signature, index, name, config, nullptr };
    CPlugInManager* manager = ApplicationPlugInManager();
    CPlugIn* server = manager ? manager->GetPlugInSignature(kSerialServerSignature) : nullptr;
    if (!server) {
        itsQueue = nullptr;
        Failure(kErrNoSerialServer, 0);
    }
    // The queue of a port that would not open comes with the failure: it tries the port again later.
    short answer = noErr;
    try {
        answer = server->CallPlugIn(kSerialMsgRegisterDevice, &info);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // The server may have filled in the queue before it raised; keeping it lets the device use
        // the line later.
        TakeQueue(info.queue);
        throw;
    }
    // Taken before the answer is judged, so an error answer does not lose the queue.
    TakeQueue(info.queue);
    if (answer != noErr)
        server->ReportFailedAnswer(answer);
    // A server that answers without a queue leaves the device as unregistered as no server at all.
    if (!itsQueue)
        Failure(kErrNoSerialServer, 0);
}

void CSerialDevice::TakeQueue(CSerialQueue* queue)
{
    itsQueue = queue;
    if (itsQueue)
        DependUpon(itsQueue);
}

void CSerialDevice::SendCommand(CSerialCommand* command)
{
    if (!itsQueue) {
        // A command handed over is gone, as when a queue refuses it.
        if (command && command->GetAutoDelete())
            delete command;
        Failure(kErrNoSerialServer, 0);
    }
    // Must come before Post: a waiting command has already run when Post returns, and an
    // auto-delete one may be gone.
    DependUpon(command);
    itsQueue->Post(command);
}

bool CSerialDevice::IsPresent()
{
    return !itsWantsLine || (itsQueue && itsQueue->IsAttached() && !itsQueue->IsSilent());
}

bool CSerialDevice::HasNoPort() const
{
    return itsQueue && !itsQueue->IsAttached();
}

bool CSerialDevice::QueueCrowded()
{
    // 15 commands still allow polling, 16 do not; without a queue the answer is false.
    return itsQueue && itsQueue->GetQueueSize() > 15;
}
