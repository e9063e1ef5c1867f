#pragma once

#include "views/CWindow.h"

// A window that a plug-in module shows, made from a 'WIND' template in the plug-in's resources.
class CPlugInWindow : public CWindow {
public:
    CPlugInWindow(short WINDid, unsigned char floating, CDirector* supervisor);
};
