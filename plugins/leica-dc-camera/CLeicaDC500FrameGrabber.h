#pragma once

// The Leica DC500 camera: the C14 grabber, tied to this plug-in.

#include "shared/cameras/CC14BaseFrameGrabber.h"

class CLeicaDC500FrameGrabber : public CC14BaseFrameGrabber {
public:
    CLeicaDC500FrameGrabber();
};
