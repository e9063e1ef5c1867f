#pragma once

#include "plugin-host/CPlugInWindow.h"

class CPlugIn;

// A plug-in window that knows the plug-in it belongs to and the size of the data it shows (its best data
// size), and keeps its entry in the application's Windows menu up to date with its title.
class CDirectedPluginWindow : public CPlugInWindow {
public:
    CDirectedPluginWindow(short WINDid, unsigned char floating, CDirector* supervisor);
    // When it is the gopher, the application becomes the gopher without asking the window to resign; the
    // window leaves the Windows menu.
    ~CDirectedPluginWindow() override;

    virtual void SetPlugIn(CPlugIn* plugIn);
    virtual void SetDataRect(Rect* rect);
    virtual void GetDataRect(Rect* rect);

    CPlugIn* GetPlugIn() const { return plugIn; }
    // The data rectangle.
    void BestDataSize(Rect* size) override;
    void SetTitle(ConstStr255Param title) override;

private:
    CPlugIn* plugIn;
    Rect dataRect;
};
