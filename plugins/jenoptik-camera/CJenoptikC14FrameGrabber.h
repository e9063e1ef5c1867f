#pragma once

// The Jenoptik C14 camera: the C14 grabber, tied to this plug-in.

#include "shared/cameras/CC14BaseFrameGrabber.h"

class CJenoptikC14FrameGrabber : public CC14BaseFrameGrabber {
public:
    CJenoptikC14FrameGrabber();
};
