/*
 * Ties a plug-in window to its plug-in, its data rectangle and its entry in the application.
 */
#include "plugin-host/CDirectedPluginWindow.h"

#include "views/CApplication.h"

// Until SetDataRect is called, the best data size is 10000 by 10000.
CDirectedPluginWindow::CDirectedPluginWindow(short WINDid, unsigned char isFloating, CDirector* supervisor)
    : CPlugInWindow(WINDid, isFloating, supervisor)
    , plugIn(nullptr)
    , dataRect { 0, 0, 10000, 10000 }
{
}

CDirectedPluginWindow::~CDirectedPluginWindow()
{
    if (gGopher == this)
        gGopher = gApplication;
    // The application object may be null, in which case there is no entry to remove.
    if (gApplication)
        gApplication->UnregisterWindow(this);
}

void CDirectedPluginWindow::SetPlugIn(CPlugIn* aPlugIn)
{
    plugIn = aPlugIn;
}

void CDirectedPluginWindow::SetDataRect(Rect* rect)
{
    if (rect)
        dataRect = *rect;
}

void CDirectedPluginWindow::GetDataRect(Rect* rect)
{
    if (rect)
        *rect = dataRect;
}

void CDirectedPluginWindow::BestDataSize(Rect* size)
{
    GetDataRect(size);
}

void CDirectedPluginWindow::SetTitle(ConstStr255Param title)
{
    // The base sets the title first, so the entry is updated when the window already has its new
    // one.
    CPlugInWindow::SetTitle(title);
    if (gApplication)
        gApplication->UpdateWindowEntry(this);
}
