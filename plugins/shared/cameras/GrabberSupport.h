#pragma once

// What the camera library grabbers share: their trace lines, the rectangles of a capture and of a preview, and
// the white balance measured on a capture of the selected area.

#include "foundation/CRect.h"
#include "toolbox/storage/MacMemory.h"

#include <vector>

class CBetterString;
class CDeepGrayGWorld;
class CFrameGrabber;
class CGWorld;
class CModule;

// Only in debug mode, with a session log: prefix + text + " (Thread ID=<thread>" + label + status + ")", at the
// trace level; without a label, no status.
void TraceGrabber(const char* prefix, const CBetterString& text, long status, const char* label = ", status=");
// Only in debug mode, with a session log: prefix + text + " (Thread ID=<thread>" + inside + ")" + after, at the
// trace level.
void TraceGrabberLine(
    const char* prefix, const CBetterString& text, const CBetterString& inside, const CBetterString& after);

// Shows the last failure once (nothing when it is the silent failure 1): ALRT alert with its text and number, or
// ALRT alert + 1 with the number alone when no text is found among the framework's and the plug-ins' texts.
// Marks it reported; a failure while telling is swallowed and leaves it as it was.
void ReportCameraFailure(CModule* module, short alert);

// The acquisition manager's current grabber; null without the manager.
CFrameGrabber* CurrentGrabberOfManager();

// The source and destination of a capture into image: the given rectangles, or the frame centred on the image.
// An image that the destination does not cover is cleared first.
void CaptureTargets(
    CFrameGrabber& grabber, CGWorld& image, const Rect* source, const Rect* destination, CRect& from, CRect& to);

// The rectangle a preview shows: the one requested when it is not empty and lies inside the frame, else the frame.
CRect PreviewRect(const Rect* requested, const Rect& frame);

// Captures the acquisition manager's selection (the frame without one) into a 32-bit image at gamma 1.0 and
// raises the weaker two colours' factors to the strongest's average; gamma is restored. An empty area or a colour
// without light fails with noLight (any failure leaves the three factors at 1.0).
void MeasureWhiteBalance(
    CFrameGrabber& grabber, short noLight, double& gamma, double& red, double& green, double& blue);

// The bytes of a settings record of at least least bytes that starts with magic (big-endian); none for a null
// handle, a shorter record or another magic, which are taken as records of another kind.
std::vector<UInt8> SettingsRecord(Handle settings, long least, UInt32 magic);
// A gain or white-balance factor stored big-endian as an IEEE double or float; one that is no positive number is
// read as 1.
void StoreGain(UInt8* at, double gain);
double LoadGain(const UInt8* at);
void StoreFactor(UInt8* at, float factor);
float LoadFactor(const UInt8* at);

// A line for the failure being handled in the session log at the level; a failure to write it changes nothing,
// and the failure keeps its error and message.
void LogFailureBeingHandled(short level);

// The deep image's 8-bit view made again from all its values (what DeepBufferToGWorld does) on the calling thread
// alone: sharing a camera frame's view among the processors' threads costs about what it saves, and leaves the
// frame's lines in their caches, from where the next frame's transfer must take them back.
void RefreshDeepViewHere(CDeepGrayGWorld& image);

// Copies a frame of 16-bit pixels (rows of area's width) from source into the deep image at destination; the rest
// of the image becomes white (0xFFFF) when the destination does not cover it. Nothing is read or written outside
// the area or the image. The display image is rebuilt.
void CopyRawBits16Bit(
    const UInt16* buffer, const CRect& area, const CRect& source, const CRect& destination, CDeepGrayGWorld& image);
