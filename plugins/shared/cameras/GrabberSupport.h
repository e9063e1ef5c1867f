#pragma once

// What the camera library grabbers share: their trace lines, the rectangles of a capture and of a preview, and
// the white balance measured on a capture of the selected area.

#include "foundation/CRect.h"

class CBetterString;
class CFrameGrabber;
class CGWorld;

// Only in debug mode, with a session log: prefix + text + " (Thread ID=<thread>" + label + status + ")", at the
// trace level.
void TraceGrabber(const char* prefix, const CBetterString& text, long status, const char* label = ", status=");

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
