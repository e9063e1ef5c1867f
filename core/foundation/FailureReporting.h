#pragma once

// Stopping on a broken invariant and telling of failures.

class CBetterString;

// Adds "*** Assertion <expression> failed in file <file> at line <line> ***" to the session log, when there
// is one, at the error level, then raises failure 1037.
[[noreturn]] void quorvex_assertion_failed(const char* expression, const char* file, int line);

#define QX_ASSERT(expression)                                                                                          \
    do {                                                                                                               \
        if (!(expression))                                                                                             \
            quorvex_assertion_failed(#expression, __FILE__, __LINE__);                                                 \
    } while (false)

// While it lives, the error texts of the plug-ins are found as well as the application's: the last plug-in's
// resource file is current. The file that was current comes back when it goes.
class PlugInErrorTexts {
public:
    PlugInErrorTexts();
    ~PlugInErrorTexts();
    PlugInErrorTexts(const PlugInErrorTexts&) = delete;
    PlugInErrorTexts& operator=(const PlugInErrorTexts&) = delete;

private:
    short savedResFile;
};

// The session log and the plug-ins lie above this layer: where they are built they install how to reach them.
// Without them, failures are still raised and shown, only not logged, and the error texts are the application's.
using SessionLogLineWriter = void (*)(const char* text, long length, short level);
using SessionLogErrorWriter = void (*)(long error, short level, CBetterString* prefix, CBetterString* fallback,
    CBetterString* suffix);
using PlugInErrorTextsLoader = void (*)();
void InstallSessionLogWriters(SessionLogLineWriter line, SessionLogErrorWriter error);
void InstallPlugInErrorTextsLoader(PlugInErrorTextsLoader loader);

// Adds the line to the session log at the level, when there is one.
void AddSessionLogLine(const char* text, long length, short level);
void AddSessionLogLine(const CBetterString& text, short level);

// Shows alert alertID (-1: the error alert) for the last failure, with ^0 = its text (else fallback, else
// 'STR ' 302), made to end in a full stop, and ^1 = its error number; then sets `gLastError` to 1 so that the
// same failure is not shown twice. Silent while `gLastError` is 1. Never throws: a failure inside leaves
// `gLastError` as it was.
void ReportFailure(long alertID, CBetterString* fallback);

// Adds a line for the last failure to the session log, at the warning level (512); nothing without a session log.
// See LogErrorLine.
void LogFailure(CBetterString* prefix, CBetterString* fallback, CBetterString* suffix);

// Adds one line for an error to the session log at the level, when there is one: the prefix (else STR# 153 item 1),
// the error's own text (else the fallback, else STR# 153 item 2), " (", the error number, ")" and the suffix when
// there is one.
void LogErrorLine(long error, short level, CBetterString* prefix, CBetterString* fallback, CBetterString* suffix);
