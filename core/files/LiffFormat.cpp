/*
 * Logs problems with LIFF files and raises them as failures; both forms log first because Failure
 * does not return.
 */
#include "files/LiffFormat.h"

#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"

#include <string>

namespace {
constexpr short kLiffLogLevel = 256;
constexpr short kLiffReasonTexts = 162;
} // namespace

void LogLiff(const char* what)
{
    std::string text = std::string("LIFF file: ") + what;
    AddSessionLogLine(text.data(), long(text.size()), kLiffLogLevel);
}

void FailLiff(OSErr error, const char* what)
{
    LogLiff(what);
    Failure(error, 0);
}

void FailLiff(OSErr error, const char* what, short reason)
{
    LogLiff(what);
    // Combines the list number and entry into the message for the alert.
    Failure(error, SpecifyMsg(kLiffReasonTexts, reason));
}
