#include "plugin-host/CPlugInWindow.h"

CPlugInWindow::CPlugInWindow(short WINDid, unsigned char isFloating, CDirector* supervisor)
    : CWindow(WINDid, isFloating != 0, supervisor)
{
}
