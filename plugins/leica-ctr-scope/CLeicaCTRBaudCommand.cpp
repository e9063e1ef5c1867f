/*
 * Finds the rate at which the stand answers by probing the port at one rate after another. Execute
 * watches for an abort while Search runs; Search changes the port's rate and leaves the exchanges
 * to Answers and TryCommand. A silent stand costs 8 rates x 2 probes x 2 attempts = 32 exchanges,
 * hence a timeout far below the usual one.
 */
#include "CLeicaCTRBaudCommand.h"

#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "shared/serial/CSerialPort.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/events/Threads.h"

namespace {

// The stand's type first, as every client asks it; the version query after it, for a stand that ignores that.
const char* const kProbes[] = { "70001\r", "70023\r" };
const char* const kUse57600 = "70022 576 0\r";
// After the port's own rate, in this order: the rate stands ship at first.
constexpr long kRates[] = { 19200, 115200, 57600, 9600, 28800, 2400, 4800 };

} // namespace

CLeicaCTRBaudCommand::CLeicaCTRBaudCommand()
{
    itsTimeout = kProbeTimeout;
}

void CLeicaCTRBaudCommand::GetDebugState(CBetterString& text)
{
    text = "Leica baud command";
}

void CLeicaCTRBaudCommand::Execute(CSerialPort& port)
{
    RunExecution([&] {
        WatchAbort(port);
        // Runs on failure too, so the port does not go on watching for a command that has ended.
        ScopeGuard unwatch([&] { port.WatchAbort(nullptr); });
        Search(port);
    });
}

void CLeicaCTRBaudCommand::Search(CSerialPort& port)
{
    // A stand that answers at the port's present rate is left at it; the switch to 57600 follows
    // only a search.
    if (Answers(port))
        return;
    bool answered = false;
    for (long rate : kRates) {
        SetRate(port, rate);
        if ((answered = Answers(port)))
            break;
    }
    if (!answered)
        Failure(kErrSerialTimeout, 0);
    // The reply still comes at the old rate, so the port may change only after it has been read.
    if (TryCommand(kUse57600, port))
        SetRate(port, kStandRate);
}

bool CLeicaCTRBaudCommand::Answers(CSerialPort& port)
{
    for (const char* probe : kProbes) {
        if (TryCommand(probe, port))
            return true;
    }
    return false;
}

void CLeicaCTRBaudCommand::SetRate(CSerialPort& port, long rate)
{
    CSerialPortConfig config = port.GetConfig();
    config.SetBaudRate(CSerialPortConfig::TBaudRate(rate));
    port.SetConfig(config);
}

bool CLeicaCTRBaudCommand::TryCommand(const CBetterString& command, CSerialPort& port)
{
    // Receive checks the echo against the stored command string, so it has to be set before the
    // reply is read.
    SetCommandString(command);
    for (int attempt = 0; attempt < 2; ++attempt) {
        Flush(port);
        Send(port, itsCommandString);
        try {
            Receive(port, itsReplyString);
            return true;
        } catch (const toolbox::ThreadDisposal&) {
            throw;
        } catch (...) {
            // An abort must end the whole search; another failure only uses up this attempt.
            if (port.AbortRequested())
                throw;
        }
    }
    return false;
}
