/*
 * Carries out one command exchange on the serial port: flush old input, send the prefix if wanted,
 * send the command byte, then read until the line-end character. Failures leave Execute as
 * exceptions raised through Failure. Subclasses change the exchange through the virtual prefix,
 * answer and receive methods.
 */
#include "CSutterCommand.h"

#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "shared/serial/CSerialPort.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"

#include <algorithm>
#include <string>

CSutterCommand::CSutterCommand(long prefixSetting)
    : itsPrefixSetting(prefixSetting)
{
    SetTimeout(kDefaultTimeout);
    // The controller answers every byte: one that gets nothing back tells that it is off.
    SetTellsSilence(true);
}

void CSutterCommand::Execute(CSerialPort& port)
{
    RunExecution([&] {
        WatchAbort(port);
        // The guard ends the watch on failure too, so the port does not go on watching a command
        // that may be gone.
        ScopeGuard unwatch([&] { port.WatchAbort(nullptr); });
        Flush(port);
        if (Prefixed()) {
            Send(port, UInt8(kPrefix));
            // The flush drops a prefix echo that is already in; one that arrives later is still
            // let through by Accepted.
            if (!EchoesPrefix())
                Flush(port);
        }
        Send(port, tx);
        Receive(port, tx);
        if (itsDelay != 0)
            CThread::SleepTicks(itsDelay);
    });
}

void CSutterCommand::Send(CSerialPort& port, unsigned char byte)
{
    port.WriteData(&byte, 1);
}

bool CSutterCommand::Accepted(UInt8 answer, UInt8 b) const
{
    return answer == b || answer == kPrefix || answer == kStrayOne || answer == kStrayByteOne
        || std::find(itsOtherAnswers.begin(), itsOtherAnswers.end(), answer) != itsOtherAnswers.end();
}

void CSutterCommand::Receive(CSerialPort& port, unsigned char b)
{
    // Taking the signed difference from the deadline keeps the time left right when the tick count
    // wraps past 32 bits.
    const UInt32 deadline = TickCount() + UInt32(itsTimeout);
    for (;;) {
        // Bytes already here are read even once the time is up; a device that never ends its answer runs it out.
        port.WaitForData(UInt32(std::max<SInt32>(SInt32(deadline - TickCount()), 0)));
        port.ReadData(&rx, 1);
        if (itsAbortRequested)
            Failure(kErrSerialCancelled, 0);
        // The line end is tested before Accepted and is enough alone: no echo need have come
        // first.
        if (rx == itsLineEndChar)
            return;
        if (!Accepted(rx, b))
            Failure(kErrSerialBadReply, 0);
        if (SInt32(deadline - TickCount()) <= 0)
            Failure(kErrSerialTimeout, 0);
    }
}

void CSutterCommand::GetDebugState(CBetterString& text)
{
    std::string state;
    state += itsType == kAsynchronous ? 'a' : itsType == kSynchronous ? 's' : 'i';
    state += itsAutoDelete ? 'd' : '-';
    state += "/" + std::to_string(itsID) + "/tx:" + std::to_string(tx) + "/rx:" + std::to_string(rx);
    text = state.c_str();
}
