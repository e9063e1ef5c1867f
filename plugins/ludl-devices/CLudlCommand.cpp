#include "CLudlCommand.h"

#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "shared/serial/CSerialPort.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"

#include <algorithm>

CLudlCommand::CLudlCommand()
{
    itsLineEndChar = 10;
    itsTimeout = kLudlTimeout;
    // A controller that is there answers every text line, with ":A" or ":N": one that hears nothing tells that it
    // went quiet, so that what waits for it then fails at once until its status poll hears it again. (A binary frame
    // to a card that is not fitted goes unanswered: those tell nothing.)
    SetTellsSilence(true);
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
    // Every reply begins with ':': anything else is told at once, not after the wait for a line end that garbage
    // may never bring.
    const UInt32 deadline = TickCount() + UInt32(itsTimeout > 0 ? itsTimeout : 0);
    reply = "";
    port.WaitForData(UInt32(itsTimeout > 0 ? itsTimeout : 0));
    UInt8 head = 0;
    port.ReadData(&head, 1);
    if (head != ':')
        Failure(kErrSerialBadReply, 0);
    const SInt32 timeout = itsTimeout;
    ScopeGuard restore([&] { itsTimeout = timeout; });
    itsTimeout = std::max<SInt32>(SInt32(deadline - TickCount()), 0);
    CBetterString rest;
    CSerialCommand::Receive(port, rest);
    reply = ":";
    reply += rest;
    if (reply.length() < 2)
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
