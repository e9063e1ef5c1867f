#include "CConixCommand.h"

#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "shared/serial/CSerialPort.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

enum : char { kEscape = 27, kAccepted = 'A', kColon = ':' };

// The whole text as a number (strtol or strtod); false for anything else: empty, trailing characters, out of
// range.
template <class Number, class Parse> bool WholeNumber(const CBetterString& text, Number* value, Parse parse)
{
    const std::string digits(text.View());
    if (digits.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    *value = parse(digits.c_str(), &end);
    return errno == 0 && end && *end == '\0';
}

bool WholeLong(const CBetterString& text, long* value)
{
    return WholeNumber(text, value, [](const char* from, char** end) { return std::strtol(from, end, 10); });
}

bool WholeDouble(const CBetterString& text, double* value)
{
    return WholeNumber(text, value, [](const char* from, char** end) { return std::strtod(from, end); });
}

// The text after the colon, the status letter and the space.
void ValueOf(const CBetterString& reply, CBetterString& out)
{
    const std::string_view text = reply.View();
    const std::string_view value = text.size() > 3 ? text.substr(3) : std::string_view();
    out.SetFromPtr(value.data(), long(value.size()));
}

} // namespace

void CConixCommand::Execute(CSerialPort& port)
{
    itsError = 0;
    StartExecuting();
    try {
        WatchAbort(port);
        ScopeGuard unwatch([&] { port.WatchAbort(nullptr); });
        const char escape = kEscape;
        port.WriteData(&escape, 1);
        Flush(port);
    } catch (const toolbox::ThreadDisposal&) {
        itsExecuting = false;
        throw;
    } catch (...) {
        Failed();
        throw;
    }
    CSerialCommand::Execute(port);
}

void CConixCommand::Receive(CSerialPort& port, CBetterString& reply)
{
    const UInt32 deadline = TickCount() + UInt32(itsTimeout > 0 ? itsTimeout : 0);
    do
        ReadLine(port, deadline, reply);
    while (!CheckReply(reply));
}

void CConixCommand::ReadLine(CSerialPort& port, UInt32 deadline, CBetterString& reply)
{
    reply = "";
    std::string line;
    for (;;) {
        if (itsAbortRequested)
            Failure(kErrSerialCancelled, 0);
        const SInt32 left = SInt32(deadline - TickCount());
        port.WaitForData(UInt32(left > 0 ? left : 0));
        char c = 0;
        port.ReadData(&c, 1);
        if (c == 13 || c == 10) {
            if (itsAbortRequested)
                Failure(kErrSerialCancelled, 0);
            break;
        }
        if (long(line.size()) >= kMaxReply) {
            reply.SetFromPtr(line.data(), long(line.size()));
            Failure(kErrSerialBadReply, 0);
        }
        line += c;
    }
    reply.SetFromPtr(line.data(), long(line.size()));
}

// A refusal's code is raised as the controller gives it, unless it could pass for success or for one of the
// host's own silent codes: those, and codes that are no number, become a bad reply. An acceptance of the wrong
// kind is the late answer of an earlier command that gave up waiting: a value where a move expects none, or none
// where a position query expects one. It is passed over (false) and the command goes on waiting for its own.
bool CConixCommand::CheckReply(const CBetterString& reply)
{
    if (reply.length() < 2 || reply[0] != kColon)
        Failure(kErrSerialBadReply, 0);
    CBetterString value;
    ValueOf(reply, value);
    if (reply[1] != kAccepted) {
        long code = 0;
        if (!WholeLong(value, &code))
            Failure(kErrSerialBadReply, 0);
        const SInt16 raised = SInt16(code);
        if (raised == 0 || raised == 1 || raised == -128)
            Failure(kErrSerialBadReply, 0);
        Failure(raised, 0);
    }
    const bool isQuery = itsID == kStepsQueryID || itsID == kMicronsQueryID;
    if ((itsID == kMoveID && value.length() > 0) || (isQuery && value.length() == 0))
        return false;
    long steps = 0;
    double microns = 0;
    if ((itsID == kStepsQueryID && !WholeLong(value, &steps)) || (itsID == kMicronsQueryID && !WholeDouble(value, &microns)))
        Failure(kErrSerialBadReply, 0);
    return true;
}

long CConixCommand::GetResult()
{
    CBetterString value;
    GetResultString(value);
    long result = 0;
    return WholeLong(value, &result) ? result : 0;
}

double CConixCommand::GetResultMicrons()
{
    CBetterString value;
    GetResultString(value);
    double result = 0;
    return WholeDouble(value, &result) ? result : 0.0;
}

void CConixCommand::GetResultString(CBetterString& out)
{
    ValueOf(itsReplyString, out);
}
