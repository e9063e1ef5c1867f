/*
 * Binds each new grabber to the plug-in behind gJenoptikCamera, or to none while no module exists.
 */
#include "CJenoptikC14FrameGrabber.h"

#include "CJenoptikCamera.h"

CJenoptikC14FrameGrabber::CJenoptikC14FrameGrabber()
{
    SetPlugIn(gJenoptikCamera ? gJenoptikCamera->GetPlugIn() : nullptr);
}
