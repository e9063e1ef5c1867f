/*
 * Runs the caller's steps on the port as one synchronous queue command, with an abort watch around
 * them.
 */
#include "CIntensifierExchange.h"

#include "foundation/ScopeGuard.h"
#include "shared/serial/CSerialPort.h"

#include <utility>

CIntensifierExchange::CIntensifierExchange(Steps steps)
    : itsSteps(std::move(steps))
{
    SetType(kSynchronous);
    // The device writes its own error lines.
    SetLogErrors(false);
}

void CIntensifierExchange::Execute(CSerialPort& port)
{
    RunExecution([&] {
        WatchAbort(port);
        // Ends the watch even when the steps throw.
        ScopeGuard unwatch([&] { port.WatchAbort(nullptr); });
        itsSteps(port);
    });
}

void CIntensifierExchange::GetDebugState(CBetterString& text)
{
    text = "intensifier exchange";
}
