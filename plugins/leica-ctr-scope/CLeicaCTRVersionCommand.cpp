/*
 * Asks a unit its two identification questions in one turn on the port and logs both answers as a
 * single line. Execute runs Ask twice, and the line is built only once both texts are in.
 */
#include "CLeicaCTRVersionCommand.h"

#include "CLeicaCTRHardware.h"
#include "LeicaLine.h"
#include "app/CSessionLog.h"
#include "foundation/ScopeGuard.h"
#include "shared/serial/CSerialPort.h"

CLeicaCTRVersionCommand::CLeicaCTRVersionCommand(long unitBase)
    : itsUnitBase(unitBase)
{
    itsAutoDelete = true;
    itsType = kAsynchronous;
    itsTimeout = kVersionTimeout;
}

CBetterString CLeicaCTRVersionCommand::Ask(CSerialPort& port, long function)
{
    // For unit base 78000 the two calls send 78001 and 78002. Each replaces the command string of
    // the one before.
    SetCommandString(leica::CommandText(itsUnitBase + function));
    Send(port, itsCommandString);
    Receive(port, itsReplyString);
    CBetterString text;
    GetResultString(text);
    return text;
}

void CLeicaCTRVersionCommand::Execute(CSerialPort& port)
{
    RunExecution([&] {
        WatchAbort(port);
        // Ends the watch on every way out, also when a question throws.
        ScopeGuard unwatch([&] { port.WatchAbort(nullptr); });
        const CBetterString first = Ask(port, 1);
        const CBetterString second = Ask(port, 2);
        CBetterString line = leica::Text(short(gRB + 4), leica::kVersionLine);
        line.Replace("%1", first);
        line.Replace("%2", second);
        if (gSessionLog)
            gSessionLog->AddMessage(line, leica::kLogInfo);
    });
}
