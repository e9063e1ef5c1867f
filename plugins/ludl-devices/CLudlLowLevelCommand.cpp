/*
 * Sends one binary frame and reads a reply of fixed length, both held in buffers the command owns.
 * The buffers are set before it is executed, and the reply size alone decides how many bytes are
 * awaited.
 */
#include "CLudlLowLevelCommand.h"

#include "CLudlCommand.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "shared/serial/CSerialPort.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"

#include <string>

void CLudlLowLevelCommand::SetSendBuffer(const UInt8* bytes, long length)
{
    itsSend.assign(bytes, bytes + (length > 0 ? length : 0));
}

void CLudlLowLevelCommand::SetReceiveBufferSize(long size)
{
    // Zero-filled, and may move the storage, so pointers from GetReceiveBuffer end here.
    itsReceive.assign(size_t(size > 0 ? size : 0), 0);
}

UInt8* CLudlLowLevelCommand::GetReceiveBuffer()
{
    return itsReceive.data();
}

void CLudlLowLevelCommand::Execute(CSerialPort& port)
{
    RunExecution([&] {
        WatchAbort(port);
        ScopeGuard unwatch([&] { port.WatchAbort(nullptr); });
        // Sent before each frame, because text commands on the same port switch the controller to
        // the other set.
        CLudlCommand::SwitchMode(port, CLudlCommand::kBinaryMode);
        Exchange(port);
    });
}

void CLudlLowLevelCommand::Exchange(CSerialPort& port)
{
    if (!itsSend.empty())
        port.WriteData(itsSend.data(), UInt32(itsSend.size()));
    // One deadline covers the whole reply: with a timeout of 180, 40 bytes share 180 ticks.
    const UInt32 deadline = TickCount() + UInt32(itsTimeout > 0 ? itsTimeout : 0);
    for (UInt8& byte : itsReceive) {
        if (itsAbortRequested)
            Failure(kErrSerialCancelled, 0);
        // Past the deadline the difference wraps, and the wait ends at the deadline already gone.
        port.WaitForData(deadline - TickCount());
        port.ReadData(&byte, 1);
    }
    // Catches an abort during the last byte, or in a frame without a reply.
    if (itsAbortRequested)
        Failure(kErrSerialCancelled, 0);
}

void CLudlLowLevelCommand::GetDebugState(CBetterString& text)
{
    auto decimal = [](const std::vector<UInt8>& bytes) {
        std::string out;
        for (size_t n = 0; n < bytes.size(); ++n)
            out += (n ? "," : "") + std::to_string(bytes[n]);
        return out;
    };
    // A synchronous, auto-deleted status frame to card 1 answered 'B' reads
    // "sd/3/tx:{17,63,58}/rx:{66}".
    std::string state;
    state += itsType == kAsynchronous ? 'a' : itsType == kSynchronous ? 's' : 'i';
    state += itsAutoDelete ? 'd' : '-';
    state += "/" + std::to_string(itsID) + "/tx:{" + decimal(itsSend) + "}/rx:{" + decimal(itsReceive) + "}";
    text.SetFromPtr(state.data(), long(state.size()));
}
