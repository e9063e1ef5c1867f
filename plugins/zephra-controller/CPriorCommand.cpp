/*
 * Runs one command string on a serial line and turns the controller's error replies into failures.
 * Execute either sends at once, or first disables the joystick, waits for idle, repeats the
 * command while the controller is busy and enables the joystick again. Every reply passes through
 * Receive, where ErrorOf judges it.
 */
#include "CPriorCommand.h"

#include "CZephraHardware.h"
#include "PriorLine.h"
#include "foundation/CException.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "shared/serial/CSerialPort.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"

#include <algorithm>
#include <string_view>

namespace {

// The signed difference survives the tick counter's wrap: at 0xFFFFFFF8 a deadline of 0x2C gives
// -52, so it has not passed.
bool Passed(UInt32 deadline)
{
    return SInt32(TickCount() - deadline) > 0;
}

// The commands of a command string: one reply each.
long CommandsIn(const CBetterString& text)
{
    const std::string_view view = text.View();
    return std::max<long>(1, long(std::count(view.begin(), view.end(), '\r')));
}

} // namespace

CPriorCommand::CPriorCommand()
{
    itsTimeout = kPriorTimeout;
}

// "E,n" with n from 1 to kMostError becomes gRB + n; "E", "E,x" and "E,0" become
// kErrSerialBadReply, and a reply not starting with E gives 0.
long CPriorCommand::ErrorOf(const CBetterString& reply)
{
    if (reply.length() < 1 || reply[0] != 'E')
        return 0;
    CBetterString number = reply;
    number.StripFirst(2);
    const std::optional<long> n = reply.length() > 2 && reply[1] == ',' ? prior::IntegerOf(number) : std::nullopt;
    // An error the controller does not have, or garbage that happens to start with "E", is no error of its own.
    if (!n || *n < 1 || *n > kMostError)
        return kErrSerialBadReply;
    return gRB + *n;
}

void CPriorCommand::Receive(CSerialPort& port, CBetterString& reply)
{
    CSerialCommand::Receive(port, reply);
    if (const long error = ErrorOf(reply))
        Failure(error, 0);
}

void CPriorCommand::SetJoystickEnabled(CSerialPort& port, bool enable)
{
    Send(port, enable ? "J\r" : "H\r");
    CBetterString scratch;
    Receive(port, scratch);
}

void CPriorCommand::WaitForIdle(CSerialPort& port)
{
    const UInt32 deadline = TickCount() + kIdleWaitLimit;
    for (;;) {
        Flush(port);
        Send(port, "#\r");
        CBetterString reply;
        Receive(port, reply);
        while (reply.EndsWith("\n"))
            reply.StripLast(1);
        const std::optional<long> status = prior::IntegerOf(reply);
        if (!status)
            Failure(kErrSerialBadReply, 0);
        if (*status == 0)
            return;
        // Velocities are stopped and the status is asked again; only a 0 ends the wait.
        if (*status == 3 || *status == 4) {
            Send(port, kStopVelocities);
            ReceiveAll(port, kStopVelocities, reply);
        }
        if (Passed(deadline))
            Failure(kErrSerialBusy, 0);
        CThread::Yield(0);
    }
}

// Keeps the first reply and reads the later ones so that they are not taken for answers to the
// next command. An error in a later one is still raised.
void CPriorCommand::ReceiveAll(CSerialPort& port, const CBetterString& sent, CBetterString& reply)
{
    Receive(port, reply);
    for (long more = CommandsIn(sent) - 1; more > 0; --more) {
        CBetterString later;
        Receive(port, later);
    }
}

void CPriorCommand::SendUntilAccepted(CSerialPort& port)
{
    const UInt32 deadline = TickCount() + kIdleWaitLimit;
    for (;;) {
        try {
            Flush(port);
            Send(port, itsCommandString);
            ReceiveAll(port, itsCommandString, itsReplyString);
            return;
        } catch (const CException& failure) {
            // Only the busy error is worth repeating; another failure, or busy past the deadline,
            // goes to the caller.
            if (failure.error != gRB + kBusyError || Passed(deadline))
                throw;
        }
        CThread::Yield(0);
    }
}

void CPriorCommand::Execute(CSerialPort& port)
{
    if (!itsWaitForIdle) {
        RunExecution([&] {
            WatchAbort(port);
            ScopeGuard unwatch([&] { port.WatchAbort(nullptr); });
            Flush(port);
            Send(port, itsCommandString);
            ReceiveAll(port, itsCommandString, itsReplyString);
            if (itsDelay != 0)
                CThread::SleepTicks(itsDelay);
        });
        return;
    }
    // The joystick is given back whatever became of the command; the outcome is told to the device either way,
    // so that a device following its command's reply also learns of its failure.
    RunExecution([&] {
        WatchAbort(port);
        ScopeGuard unwatch([&] { port.WatchAbort(nullptr); });
        try {
            SetJoystickEnabled(port, false);
            WaitForIdle(port);
            SendUntilAccepted(port);
        } catch (const toolbox::ThreadDisposal&) {
            // A thread being disposed of must unwind at once, without more traffic on the line.
            throw;
        } catch (...) {
            try {
                SetJoystickEnabled(port, true);
            } catch (const toolbox::ThreadDisposal&) {
                throw;
            } catch (...) {
                // The controller that failed the command may not answer this either.
            }
            throw;
        }
        // Outside the inner try, so a failure here fails the command without a second attempt to
        // enable the joystick.
        SetJoystickEnabled(port, true);
    });
}
