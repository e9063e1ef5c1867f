#pragma once

#include "plugin-host/CFrameGrabber.h"

// A scope around a change of a grabber's settings (binning, exposure, gain...): the preview and the open captures
// stop when it starts and come back when it ends, also when the change fails.
class CGrabberStateSaver {
public:
    // A null grabber fails -108.
    explicit CGrabberStateSaver(CFrameGrabber* grabber);
    ~CGrabberStateSaver();
    CGrabberStateSaver(const CGrabberStateSaver&) = delete;
    CGrabberStateSaver& operator=(const CGrabberStateSaver&) = delete;

private:
    TCaptureState savedState = { false, 0 };
    CFrameGrabber* grabber;
};
