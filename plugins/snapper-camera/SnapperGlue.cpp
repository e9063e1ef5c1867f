/*
 * Turns the board library's status words into failures and log lines, and converts between its
 * origin-and-size regions and edge-based rectangles. UseErrorLog fills a shared template and then
 * registers LogASLError, which completes a copy of that template for each report. The trace
 * functions all pass through SnapperTracing, which also guarantees them a session log to write to.
 * Error reports need only the session log, not debug mode.
 */
#include "SnapperGlue.h"

#include "CSnapperCamera.h"
#include "SnapperLibrary.h"

#include "app/CSessionLog.h"
#include "foundation/CBetterString.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "plugin-host/CPlugLoader.h"

namespace {

enum : short { kErrorTemplateList = 0, kErrorTemplateItem = 1, kPropertyText = 256 };

CBetterString& ErrorTemplate()
{
    static CBetterString text;
    return text;
}

const char* BoardName(ASLHandle base)
{
    // The mask drops the low three bits, so parameter values that differ only there count as the
    // same board: 0x13 and 0x10 both compare as 0x10.
    switch (ASLStatus(BASE_get_parameter(base, 9)) & 0xF8) {
    case kSnapper8Board:
        return "Snapper-8 ";
    case kDIG16Board:
        return "Snapper DIG-16 ";
    case kSnapper24Board:
        return "Snapper-24 ";
    default:
        return "Unknown Snapper board ";
    }
}

} // namespace

void FailASLError(ASLStatus status)
{
    // Only the error bits count here: 0x00050000 fails with 5, while 0x00000005 passes, since low
    // bits can carry a result, as they do in BoardName.
    const std::uint32_t error = ASLErrorOf(status);
    if (error)
        Failure(short(error), 0);
}

void ASLROIToRect(const ASLROI& roi, Rect& rect)
{
    rect.left = roi.x;
    rect.top = roi.y;
    // The right and bottom edges lie one past the region: x 10 and width 100 give right 110, and
    // RectToASLROI gets 110 - 10 = 100 back. The sum is narrowed to short, so an edge must not
    // exceed 32767.
    rect.right = short(roi.x + roi.width);
    rect.bottom = short(roi.y + roi.height);
}

void RectToASLROI(const Rect& rect, ASLROI& roi)
{
    roi.x = rect.left;
    roi.y = rect.top;
    roi.width = short(rect.right - rect.left);
    roi.height = short(rect.bottom - rect.top);
}

void UseErrorLog()
{
    {
        // The template is loaded before the reporter is registered, so the first report already
        // finds its text. The inner block ends the loader's life before the library is called.
        CPlugLoader loader(gSnapperCamera);
        ErrorTemplate().LoadIndString(short(gRB + kErrorTemplateList), kErrorTemplateItem);
    }
    ASL_err_set_reporting(1, LogASLError);
}

void DontUseErrorLog()
{
    ASL_err_set_reporting(1, nullptr);
}

void LogASLError(const char* function, ASLStatus status, const char* message)
{
    // Working on a copy keeps the placeholders in the shared template for the next report.
    CBetterString line = ErrorTemplate();
    line.Replace(CBetterString("%3"), CBetterString(function ? function : ""));
    line.Replace(CBetterString("%2"), CBetterString(long(ASLErrorOf(status))));
    // The message goes in last, so a "%2" or "%3" inside its text is not taken for a placeholder.
    line.Replace(CBetterString("%1"), CBetterString(message ? message : ""));
    if (gSessionLog)
        gSessionLog->AddMessage(line, kSnapperErrorLevel);
}

void LogSnapperInfo(ASLHandle base)
{
    // This test also covers the unchecked use of gSessionLog in the loop below.
    if (!SnapperTracing())
        return;
    static const char* const kProperties[][2] = { { "mapdate", "data mapper date: " },
        { "mapfpga_name", "data mapper fpga name: " }, { "mapfpga", "data mapper fpga: " },
        { "micro", "microprocessor: " }, { "micro_revlevel", "microprocessor revision level: " },
        { "revlevel", "revision level: " }, { "snapclk", "clock source/speed: " } };
    const char* name = BoardName(base);
    for (const auto& property : kProperties) {
        // Cleared for each property, so a query that writes nothing leaves an empty text and not
        // the previous property's.
        char text[kPropertyText] = {};
        BASE_get_property(base, property[0], text, sizeof text);
        CBetterString line(name);
        line += property[1];
        line += text;
        gSessionLog->AddMessage(line, kSnapperTraceLevel);
    }
}

bool SnapperTracing()
{
    return gSessionLog && gSnapperCamera && gSnapperCamera->IsDebugging();
}

void SnapperTrace(const CBetterString& text)
{
    if (!SnapperTracing())
        return;
    CBetterString line("Thread:");
    line += long(CThread::GetCurrentThreadID());
    line += " / ";
    line += text;
    gSessionLog->AddMessage(line, kSnapperTraceLevel);
}

void SnapperDebugLine(const CBetterString& text, short level)
{
    if (SnapperTracing())
        gSessionLog->AddMessage(text, level);
}
