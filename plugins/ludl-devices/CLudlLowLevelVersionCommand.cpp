/*
 * Asks one part of the controller for its name and firmware in the binary command set. The
 * constructor fixes frame, reply size and time-out; Execute does the whole exchange, and
 * GetVersion then reads what the second reply left in the receive buffer, so it needs an Execute
 * that succeeded.
 */
#include "CLudlLowLevelVersionCommand.h"

#include "CLudlCommand.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "shared/serial/CSerialPort.h"
#include "shared/serial/SerialErrors.h"

namespace {

enum : SInt32 { kVersionTimeout = 30, kPauseTicks = 3 };

} // namespace

CLudlLowLevelVersionCommand::CLudlLowLevelVersionCommand(UInt8 address)
{
    const UInt8 frame[] = { address, 'i', 6, ':' };
    SetSendBuffer(frame, sizeof frame);
    SetReceiveBufferSize(kReplySize);
    SetType(kSynchronous);
    SetTimeout(kVersionTimeout);
}

void CLudlLowLevelVersionCommand::Execute(CSerialPort& port)
{
    RunExecution([&] {
        WatchAbort(port);
        ScopeGuard unwatch([&] { port.WatchAbort(nullptr); });
        CLudlCommand::SwitchMode(port, CLudlCommand::kBinaryMode);
        Exchange(port);
        itsVersionText.SetFromPtr(reinterpret_cast<const char*>(itsReceive.data()), 5);
        // About 50 milliseconds.
        CThread::SleepTicks(kPauseTicks);
        // Bytes left over from the first reply would otherwise be read as the start of the second.
        port.FlushInputBuffer();
        Exchange(port);
        if (itsReceive[0] != '0')
            Failure(kErrSerialBadReply, 0);
    });
}

double CLudlLowLevelVersionCommand::GetVersion() const
{
    // A byte of 67 gives 6.7.
    return itsReceive[4] / 10.0;
}
