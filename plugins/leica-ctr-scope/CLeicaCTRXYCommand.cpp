/*
 * Sends an X and a Y command back to back and sorts the two replies to their axes. Execute does
 * the whole exchange: it reads lines through ReceiveLine and gives each to TakeReply, which
 * matches it against both commands. SetCommands must come before the command is sent; the replies
 * are there to read once it has executed.
 */
#include "CLeicaCTRXYCommand.h"

#include "CLeicaCTRCommand.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "shared/serial/CSerialPort.h"

#include <string>

CLeicaCTRXYCommand::CLeicaCTRXYCommand()
{
    itsTimeout = kXYTimeout;
    itsLineEndChar = 13;
}

void CLeicaCTRXYCommand::SetCommands(const CBetterString& x, const CBetterString& y)
{
    itsXCommand = x;
    itsYCommand = y;
    // The joined string is only kept here; Execute sends the two commands separately.
    itsCommandString = x;
    itsCommandString += y;
}

void CLeicaCTRXYCommand::ReceiveLine(CSerialPort& port, CBetterString& reply)
{
    // Lines the stand sends unasked may come between the replies, and one taken for a reply would
    // fail the transaction.
    do
        CSerialCommand::Receive(port, reply);
    while (reply.StartsWith("$"));
}

long CLeicaCTRXYCommand::TakeReply(const CBetterString& reply)
{
    // An error of 0 means that the reply belongs to that command. A Y reply that comes first fails
    // the X test, passes the Y test and is kept as Y.
    if (CLeicaCTRCommand::ReplyError(itsXCommand, reply, false) == 0) {
        itsXReply = reply;
        return 0;
    }
    if (CLeicaCTRCommand::ReplyError(itsYCommand, reply, false) == 0) {
        itsYReply = reply;
        return 0;
    }
    return CLeicaCTRCommand::ReplyError(itsXCommand, reply, false);
}

void CLeicaCTRXYCommand::Execute(CSerialPort& port)
{
    RunExecution([&] {
        WatchAbort(port);
        ScopeGuard unwatch([&] { port.WatchAbort(nullptr); });
        Flush(port);
        Send(port, itsXCommand);
        Send(port, itsYCommand);
        long error = 0;
        // Both replies are read even when the first is an error, since an unread second one would
        // be left for the next command. The first error is the one reported.
        for (int reply = 0; reply < 2; ++reply) {
            ReceiveLine(port, itsReplyString);
            if (error == 0)
                error = TakeReply(itsReplyString);
        }
        if (error != 0)
            Failure(error, 0);
        if (itsDelay != 0)
            CThread::SleepTicks(itsDelay);
    });
}

void CLeicaCTRXYCommand::GetDebugState(CBetterString& text)
{
    std::string state;
    // A synchronous command with id 0 that does not delete itself begins with "s-/0/".
    state += itsType == kAsynchronous ? 'a' : itsType == kSynchronous ? 's' : 'i';
    state += itsAutoDelete ? 'd' : '-';
    state += "/" + std::to_string(itsID) + "/";
    state += "tx(X):\"" + std::string(itsXCommand.View()) + "\"/rx(X):\"" + std::string(itsXReply.View()) + "\"";
    state += "/tx(Y):\"" + std::string(itsYCommand.View()) + "\"/rx(Y):\"" + std::string(itsYReply.View()) + "\"";
    std::string shown;
    for (char c : state)
        shown += c == '\r' ? std::string("\\r") : std::string(1, c);
    text = shown.c_str();
}
