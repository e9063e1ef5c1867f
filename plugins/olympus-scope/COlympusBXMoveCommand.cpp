/*
 * Runs log-in, move and log-out as three exchanges within one command's execution. Only the move's
 * reply is kept as the command's reply; those of the log-in and log-out go to scratch strings.
 */
#include "COlympusBXMoveCommand.h"

#include "foundation/ScopeGuard.h"
#include "shared/serial/CSerialPort.h"
#include "toolbox/events/Threads.h"

namespace {

enum : SInt32 { kMoveTimeout = 480 };

} // namespace

COlympusBXMoveCommand::COlympusBXMoveCommand()
{
    itsTimeout = kMoveTimeout;
}

void COlympusBXMoveCommand::Exchange(CSerialPort& port, const CBetterString& text, CBetterString& reply)
{
    const CBetterString saved = itsCommandString;
    // Puts the command's own text back even when Send or Receive throws.
    ScopeGuard restore([&] { itsCommandString = saved; });
    itsCommandString = text;
    Send(port, itsCommandString);
    Receive(port, reply);
}

void COlympusBXMoveCommand::LogOut(CSerialPort& port, const CBetterString& unit)
{
    CBetterString scratch;
    CBetterString text = unit;
    text += "LOG OUT\r\n";
    Exchange(port, text, scratch);
}

void COlympusBXMoveCommand::Execute(CSerialPort& port)
{
    RunExecution([&] {
        WatchAbort(port);
        // Ends the port's abort watch on every way out, failures included.
        ScopeGuard unwatch([&] { port.WatchAbort(nullptr); });
        Flush(port);
        CBetterString unit;
        // The unit is the first character of the command: "2MOV N,40" is framed by "2LOG IN" and
        // "2LOG OUT".
        if (itsCommandString.length() > 0)
            unit.SetFromPtr(itsCommandString.View().data(), 1);
        CBetterString logIn = unit;
        logIn += "LOG IN\r\n";
        CBetterString scratch;
        Exchange(port, logIn, scratch);
        // The log-in stands outside the try, so a log-in that fails is not followed by a log-out.
        try {
            Exchange(port, itsCommandString, itsReplyString);
            LogOut(port, unit);
        } catch (const toolbox::ThreadDisposal&) {
            // A thread being disposed of sends nothing more; the exception goes straight on.
            throw;
        } catch (...) {
            // A second log-out; when it fails too, its failure is the one that goes on.
            LogOut(port, unit);
            throw;
        }
    });
}
