/*
 * Ties the shared C14 grabber to this plug-in's module, if there is one.
 */
#include "CLeicaDC500FrameGrabber.h"

#include "CLeicaDCCamera.h"

CLeicaDC500FrameGrabber::CLeicaDC500FrameGrabber()
{
    SetPlugIn(gLeicaDCCamera ? gLeicaDCCamera->GetPlugIn() : nullptr);
}
