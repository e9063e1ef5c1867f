/*
 * Fits the shared C14 resolution state to this plug-in: another kind of grabber yields null, and
 * texts come from list gRB + 50.
 */
#include "MJenoptikC14ResState.h"

#include "CJenoptikC14FrameGrabber.h"
#include "CJenoptikCamera.h"

CC14BaseFrameGrabber* MJenoptikC14ResState::OwnGrabber(CFrameGrabber* grabber) const
{
    return dynamic_cast<CJenoptikC14FrameGrabber*>(grabber);
}

CModule* MJenoptikC14ResState::Module() const
{
    return gJenoptikCamera;
}

short MJenoptikC14ResState::DescriptionList() const
{
    return short(gRB + 50);
}

TCL_DEFINE_CLASS_INFO(MJenoptikC14ResState)
