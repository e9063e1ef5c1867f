#include "plugin-host/CGrabberStateSaver.h"

#include "foundation/Failure.h"

CGrabberStateSaver::CGrabberStateSaver(CFrameGrabber* grabber)
    : grabber(grabber)
{
    if (!grabber)
        Failure(memFullErr, 0);
    grabber->SaveCaptureState(&savedState);
}

CGrabberStateSaver::~CGrabberStateSaver()
{
    try {
        grabber->RestoreCaptureState(&savedState);
    } catch (const CException&) {
        // A destructor cannot pass it on; the grabber stays stopped.
    }
}
