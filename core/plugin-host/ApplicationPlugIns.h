#pragma once

#include "toolbox/base/MacTypes.h"

class CPlugIn;
class CPlugInManager;

// The running application's plug-in manager; null before the application has one.
CPlugInManager* ApplicationPlugInManager();
// The plug-in of that signature, or null.
CPlugIn* ApplicationPlugIn(unsigned long signature);
// The current video frame's size from the acquisition manager; false without one or for an empty frame.
Boolean GetCurrentVideoDimensions(SInt16* width, SInt16* height);
