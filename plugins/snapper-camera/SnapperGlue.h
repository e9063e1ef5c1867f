#pragma once

// What lies between the plug-in and the Snapper board library: status words turned into failures, the library's
// error reports written to the session log, regions of interest and rectangles, the board's description and the
// grabbers' trace lines.

#include "cameras/SnapperBoard.h"

class CBetterString;

// Session log levels of the plug-in's lines.
enum : short { kSnapperErrorLevel = 512, kSnapperSerialLevel = 1024, kSnapperTraceLevel = 0x4000 };

// A status word whose bits 16-23 are not 0 fails with that number.
void FailASLError(ASLStatus status);

// ROI {x, y, width, height} to and from a rectangle.
void ASLROIToRect(const ASLROI& roi, Rect& rect);
void RectToASLROI(const Rect& rect, ASLROI& roi);

// Loads the error line's template from the plug-in's resources and has the library report its errors through
// LogASLError; DontUseErrorLog switches the reports off.
void UseErrorLog();
void DontUseErrorLog();
// The library's reporting callback: the template with "%3" the function, "%2" the error number, "%1" the text.
void LogASLError(const char* function, ASLStatus status, const char* message);

// The board's name and properties, in debug mode.
void LogSnapperInfo(ASLHandle base);

// Whether trace lines are written: debug mode with a session log.
bool SnapperTracing();
// "Thread:" + the current thread + " / " + text at the trace level, while tracing.
void SnapperTrace(const CBetterString& text);
// A line at a level of its own, while tracing.
void SnapperDebugLine(const CBetterString& text, short level);
