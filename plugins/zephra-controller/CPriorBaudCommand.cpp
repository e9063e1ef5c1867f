#include "CPriorBaudCommand.h"

#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "shared/serial/CSerialPort.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"

CPriorBaudCommand::CPriorBaudCommand()
{
    itsCommandString = "baud 38400\r";
    itsLogErrors = false;
}

void CPriorBaudCommand::SetRate(CSerialPort& port, long rate)
{
    CSerialPortConfig config = port.GetConfig();
    config.SetBaudRate(rate);
    port.SetConfig(config);
}

void CPriorBaudCommand::Execute(CSerialPort& port)
{
    RunExecution([&] {
        WatchAbort(port);
        ScopeGuard unwatch([&] { port.WatchAbort(nullptr); });
        {
            // Whatever the controller made of it, the line is left at the rate the controller now listens at.
            ScopeGuard back([&] { SetRate(port, kRate); });
            SetRate(port, kStartRate);
            Send(port, "\r\r");
            CThread::SleepTicks(kSettleTicks);
            Flush(port);
            try {
                Send(port, itsCommandString);
                Receive(port, itsReplyString);
            } catch (const toolbox::ThreadDisposal&) {
                throw;
            } catch (...) {
                // A controller already at 38400 does not hear it: the status below tells.
            }
            Flush(port);
        }
        WaitForIdle(port);
    });
}

void CPriorBaudCommand::WaitForIdle(CSerialPort& port)
{
    const UInt32 deadline = TickCount() + kIdleWaitLimit;
    for (;;) {
        CBetterString reply;
        try {
            Flush(port);
            Send(port, "#\r");
            Receive(port, reply);
        } catch (const toolbox::ThreadDisposal&) {
            throw;
        } catch (...) {
            if (itsAbortRequested)
                throw;
            // Silence or noise: asked again until the deadline.
        }
        if (reply.length() > 0 && reply[0] == '0')
            return;
        if (SInt32(TickCount() - deadline) > 0)
            Failure(kErrSerialBusy, 0);
    }
}
