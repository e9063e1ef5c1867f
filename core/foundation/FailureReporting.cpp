#include "foundation/FailureReporting.h"

#include "foundation/AlertFunctions.h"
#include "foundation/CBetterString.h"
#include "foundation/Failure.h"
#include "toolbox/base/TextUtils.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Dialogs.h"

#include <string>
#include <string_view>

namespace {

constexpr short kAssertionLogLevel = 256;
constexpr short kFailureLogLevel = 512;
constexpr long kStandardAlert = -1;

SessionLogLineWriter gSessionLogLineWriter = nullptr;
SessionLogErrorWriter gSessionLogErrorWriter = nullptr;
PlugInErrorTextsLoader gPlugInErrorTextsLoader = nullptr;

// A text that is full keeps room for the stop by losing its last character.
void EndInFullStop(Str255 text)
{
    if (text[0] > 0 && text[text[0]] == '.')
        return;
    if (text[0] == 255)
        --text[0];
    text[++text[0]] = '.';
}

} // namespace

void InstallSessionLogWriters(SessionLogLineWriter line, SessionLogErrorWriter error)
{
    gSessionLogLineWriter = line;
    gSessionLogErrorWriter = error;
}

void InstallPlugInErrorTextsLoader(PlugInErrorTextsLoader loader)
{
    gPlugInErrorTextsLoader = loader;
}

void AddSessionLogLine(const char* text, long length, short level)
{
    if (gSessionLogLineWriter)
        gSessionLogLineWriter(text, length, level);
}

void AddSessionLogLine(const CBetterString& text, short level)
{
    const std::string_view line = text.View();
    AddSessionLogLine(line.data(), long(line.size()), level);
}

PlugInErrorTexts::PlugInErrorTexts()
    : savedResFile(CurResFile())
{
    if (gPlugInErrorTextsLoader)
        gPlugInErrorTextsLoader();
}

PlugInErrorTexts::~PlugInErrorTexts()
{
    UseResFile(savedResFile);
}

void quorvex_assertion_failed(const char* expression, const char* file, int line)
{
    std::string text = std::string("*** Assertion <") + (expression ? expression : "") + "> failed in file "
        + (file ? file : "") + " at line " + std::to_string(line) + " ***";
    AddSessionLogLine(text.data(), long(text.size()), kAssertionLogLevel);
    Failure(kAssertionFailure, 0);
}

void ReportFailure(long alertID, CBetterString* fallback)
{
    if (gLastError == kSilentFailure)
        return;
    try {
        CBetterString fallbackText;
        if (fallback)
            fallbackText = *fallback;
        else
            fallbackText.LoadString(kDeferredFallbackStringID);
        Str255 number;
        NumToString(gLastError, number);
        Str255 text;
        {
            PlugInErrorTexts plugIns;
            GetErrorMsgText(short(gLastError), gLastMessage, text);
        }
        if (text[0] == 0)
            fallbackText.GetPStr(text);
        EndInFullStop(text);
        const Str255 empty = { 0 };
        ParamText(text, number, empty, empty);
        Alert(short(alertID == kStandardAlert ? long(kErrorAlertID) : alertID), nullptr);
        gLastError = kSilentFailure;
    } catch (...) {
        // Telling of a failure must not raise another.
    }
}

void LogFailure(CBetterString* prefix, CBetterString* fallback, CBetterString* suffix)
{
    LogErrorLine(gLastError, kFailureLogLevel, prefix, fallback, suffix);
}

void LogErrorLine(long error, short level, CBetterString* prefix, CBetterString* fallback, CBetterString* suffix)
{
    if (gSessionLogErrorWriter)
        gSessionLogErrorWriter(error, level, prefix, fallback, suffix);
}
