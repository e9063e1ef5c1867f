#include "CLudlCommand.h"

#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "shared/serial/CSerialPort.h"
#include "shared/serial/SerialErrors.h"

CLudlCommand::CLudlCommand()
{
    itsLineEndChar = 10;
    itsTimeout = kLudlTimeout;
}

void CLudlCommand::SwitchMode(CSerialPort& port, UInt8 mode)
{
    const UInt8 escape[2] = { kEscape, mode };
    port.WriteData(escape, 2);
    port.FlushInputBuffer();
}

void CLudlCommand::Execute(CSerialPort& port)
{
    RunExecution([&] {
        WatchAbort(port);
        ScopeGuard unwatch([&] { port.WatchAbort(nullptr); });
        SwitchMode(port, kTextMode);
        Send(port, itsCommandString);
        Receive(port, itsReplyString);
        if (itsDelay != 0)
            CThread::SleepTicks(itsDelay);
    });
}

void CLudlCommand::Receive(CSerialPort& port, CBetterString& reply)
{
    CSerialCommand::Receive(port, reply);
    if (reply.length() < 2 || reply[0] != ':')
        Failure(kErrSerialBadReply, 0);
    if (reply[1] != 'A') {
        // An error reply without a number of its own is as bad as one without the head.
        const short error = short(GetResult(1));
        Failure(error != 0 ? error : short(kErrSerialBadReply), 0);
    }
}

void CLudlCommand::GetResultString(CBetterString& out)
{
    out = itsReplyString;
    out.StripFirst(2);
}

long CLudlCommand::GetResult(long index)
{
    CBetterString answer;
    GetResultString(answer);
    CBetterString word = answer.SubWord(index, 1, " ,.?!:;");
    word.RemoveWhiteSpace(false);
    return long(word);
}
