#include "CConixCommand.h"

#include "CSerialPort.h"
#include "SerialErrors.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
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
    reply = "";
    std::string line;
    const UInt32 deadline = TickCount() + UInt32(itsTimeout > 0 ? itsTimeout : 0);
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
    CheckReply();
}

// A refusal's code is raised as the controller gives it, unless it could pass for success or for one of the
// host's own silent codes: those, and codes that are no number, become a bad reply.
void CConixCommand::CheckReply()
{
    if (itsReplyString.length() < 2 || itsReplyString[0] != kColon)
        Failure(kErrSerialBadReply, 0);
    CBetterString value;
    GetResultString(value);
    if (itsReplyString[1] != kAccepted) {
        long code = 0;
        if (!WholeLong(value, &code))
            Failure(kErrSerialBadReply, 0);
        const SInt16 raised = SInt16(code);
        if (raised == 0 || raised == 1 || raised == -128)
            Failure(kErrSerialBadReply, 0);
        Failure(raised, 0);
    }
    long steps = 0;
    double microns = 0;
    if ((itsID == kStepsQueryID && !WholeLong(value, &steps)) || (itsID == kMicronsQueryID && !WholeDouble(value, &microns)))
        Failure(kErrSerialBadReply, 0);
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
    const std::string_view reply = itsReplyString.View();
    const std::string_view value = reply.size() > 3 ? reply.substr(3) : std::string_view();
    out.SetFromPtr(value.data(), long(value.size()));
}
