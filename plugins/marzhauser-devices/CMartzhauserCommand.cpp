/*
 * Runs one motion command on the serial line and turns the controller's answers into success or a
 * raised failure. Execute brackets the command between joystick off and on, then questions the
 * controller through Ask, and ErrorOffset maps a nonzero controller error into the module's error
 * range. Both questions work against the deadline Execute takes at its start, and gRB must hold
 * the module's resource base by the time an error is raised.
 */
#include "CMartzhauserCommand.h"

#include "CMartzhauserModule.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "shared/serial/CSerialPort.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

CMartzhauserCommand::CMartzhauserCommand()
{
    itsTimeout = kMotionTimeout;
}

// Folds widely spaced error numbers into smaller offsets: 1000 stays 1000, 1004 gives 14, 1201
// gives 51 and 2001 gives 61.
long CMartzhauserCommand::ErrorOffset(long e)
{
    if (e <= 1000)
        return e;
    if (e <= 1200)
        return e - 990;
    if (e <= 1999)
        return e - 1150;
    return e - 1940;
}

void CMartzhauserCommand::Write(CSerialPort& port, const char* text)
{
    port.WriteData(text, UInt32(std::strlen(text)));
}

long CMartzhauserCommand::Ask(CSerialPort& port, const char* text, UInt32 limit)
{
    // Each question has its own time to be answered; the bound of the whole command is the caller's.
    const UInt32 deadline = TickCount() + UInt32(std::max<SInt32>(SInt32(limit - TickCount()), kAnswerTimeout));
    Flush(port);
    Write(port, text);
    std::string line;
    for (;;) {
        const SInt32 left = SInt32(deadline - TickCount());
        port.WaitForData(UInt32(std::max<SInt32>(left, 0)));
        char byte = 0;
        port.ReadData(&byte, 1);
        if (itsAbortRequested)
            Failure(kErrSerialCancelled, 0);
        // Line ends before any text are skipped, so the line feed left over from a CR LF pair is
        // not taken for an empty answer. Text beyond 64 characters is dropped, but reading goes on
        // to the line end.
        if (byte == '\r' || byte == '\n') {
            if (!line.empty())
                break;
        } else if (line.size() < 64) {
            line += byte;
        }
        // Tested after the byte was handled, so a line completed right at the deadline still
        // counts. The signed difference stays right when the tick counter wraps.
        if (SInt32(deadline - TickCount()) <= 0)
            Failure(kErrSerialTimeout, 0);
    }
    itsReplyString.SetFromPtr(line.data(), long(line.size()));
    char* end = nullptr;
    const long value = std::strtol(line.c_str(), &end, 10);
    if (end == line.c_str())
        Failure(kErrSerialBadReply, 0);
    return value;
}

void CMartzhauserCommand::Execute(CSerialPort& port)
{
    RunExecution([&] {
        WatchAbort(port);
        // Guards run in reverse order of their making, so the joystick is switched on before the
        // abort watch is taken off.
        ScopeGuard unwatch([&] { port.WatchAbort(nullptr); });
        const UInt32 deadline = TickCount() + UInt32(itsTimeout);
        Flush(port);
        Write(port, "0 j\r");
        // The joystick is switched on again whatever happens below.
        ScopeGuard joystick([&] {
            try {
                Write(port, "1 j\r");
            } catch (...) {
                // A port that failed cannot take it; the controller keeps its joystick off until the next command.
            }
        });
        CThread::SleepTicks(kJoystickPause);
        Write(port, std::string(itsCommandString.View()).c_str());
        while (Ask(port, "st\r", deadline) & 1) {
            if (SInt32(deadline - TickCount()) <= 0)
                Failure(kErrSerialBusy, 0);
            CThread::SleepTicks(1);
        }
        const long error = Ask(port, "ge\r", deadline);
        // With a base of 24500, controller error 1004 is raised as 24514.
        if (error != 0)
            Failure(short(gRB + ErrorOffset(error)), 0);
    });
}
