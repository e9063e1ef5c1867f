#pragma once

class CPlugIn;
class CPlugInManager;

// The running application's plug-in manager; null before the application has one.
CPlugInManager* ApplicationPlugInManager();
// The plug-in of that signature, or null.
CPlugIn* ApplicationPlugIn(unsigned long signature);
