/*
 * Supplies the shared C14 state with this plug-in's module, its string list and a cast that gives
 * null for other grabbers.
 */
#include "MLeicaDC500ResState.h"

#include "CLeicaDC500FrameGrabber.h"
#include "CLeicaDCCamera.h"

CC14BaseFrameGrabber* MLeicaDC500ResState::OwnGrabber(CFrameGrabber* grabber) const
{
    return dynamic_cast<CLeicaDC500FrameGrabber*>(grabber);
}

CModule* MLeicaDC500ResState::Module() const
{
    return gLeicaDCCamera;
}

short MLeicaDC500ResState::DescriptionList() const
{
    return short(gRB + 2);
}

TCL_DEFINE_CLASS_INFO(MLeicaDC500ResState)
