/*
 * Reads the replies of a filter that may repeat each command before it answers. After SetEchoOnly,
 * Receive only consumes the echoed line; otherwise it matches the echo byte by byte and collects
 * the answer behind it. Both ways count from one deadline taken when reading starts, not from a
 * fresh time-out for each byte.
 */
#include "CCRIPolychromeCommand.h"

#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "shared/serial/CSerialPort.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"

#include <algorithm>
#include <string>

void CCRIPolychromeCommand::SetEchoOnly()
{
    itsEchoOnly = true;
    itsTimeout = kEchoWait;
}

void CCRIPolychromeCommand::SkipEcho(CSerialPort& port)
{
    const UInt32 deadline = TickCount() + UInt32(itsTimeout);
    try {
        for (;;) {
            // The signed difference stays right when the tick counter wraps. Past the deadline it
            // is negative, and without the raise to 0 the cast would turn it into a huge wait.
            port.WaitForData(UInt32(std::max<SInt32>(SInt32(deadline - TickCount()), 0)));
            char byte = 0;
            port.ReadData(&byte, 1);
            if (byte == '\r' || SInt32(deadline - TickCount()) <= 0)
                return;
        }
    } catch (const CException& failure) {
        if (failure.error != kErrSerialTimeout)
            throw;
    }
}

void CCRIPolychromeCommand::Receive(CSerialPort& port, CBetterString& reply)
{
    if (itsEchoOnly) {
        SkipEcho(port);
        return;
    }
    std::string echo(itsCommandString.View());
    // Only the text before CR is matched as echo: "V?\r" is compared as "V?", and the echo's own
    // CR then arrives as an empty line, which the loop skips. "!" has no CR, so the first byte
    // after its echo is the whole answer.
    const bool line = !echo.empty() && echo.back() == '\r';
    if (line)
        echo.pop_back();
    std::string answer;
    size_t echoed = 0;
    bool pastEcho = echo.empty();
    const UInt32 deadline = TickCount() + UInt32(itsTimeout);
    for (;;) {
        port.WaitForData(UInt32(std::max<SInt32>(SInt32(deadline - TickCount()), 0)));
        char byte = 0;
        port.ReadData(&byte, 1);
        if (itsAbortRequested)
            Failure(kErrSerialCancelled, 0);
        if (!pastEcho) {
            if (byte == echo[echoed]) {
                pastEcho = ++echoed == echo.size();
                continue;
            }
            // No echo after all: what looked like one is the answer's beginning.
            answer = echo.substr(0, echoed);
            pastEcho = true;
        }
        if (!line) {
            answer += byte;
            break;
        }
        if (byte == '\r' || byte == '\n') {
            if (!answer.empty())
                break;
        } else if (long(answer.size()) < kMaxReplyLength) {
            // Characters beyond kMaxReplyLength are dropped, but reading goes on to the line's end
            // so that the rest does not stand before the next answer.
            answer += byte;
        }
        // Checked after each byte too, so a filter that keeps sending without ending a line still
        // runs into the time-out.
        if (SInt32(deadline - TickCount()) <= 0)
            Failure(kErrSerialTimeout, 0);
    }
    reply.SetFromPtr(answer.data(), long(answer.size()));
}
