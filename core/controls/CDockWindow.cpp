/*
 * Runs a dock's floating window: its theme background, zoom box and grow box. A zoom flips the
 * zoom state first and then hands the new value to the dock pane, which applies it to the header
 * bar. The grow box is a window attribute, and the window is redrawn only when that attribute
 * really changed.
 */
#include "controls/CDockWindow.h"

#include "controls/CDockPane.h"
#include "foundation/Failure.h"
#include "toolbox/ui/Appearance.h"

CDockWindow::CDockWindow(short resID, unsigned char, CDirector* director)
    : CWindow(resID, true, director)
{
    zoomState = true;
    eraseOnUpdate = false;
}

void CDockWindow::SetupThemeState()
{
    SetThemeBackground(kThemeBrushUtilityWindowBackgroundActive, kThemeBrushUtilityWindowBackgroundInactive);
}

void CDockWindow::Zoom(short)
{
    zoomState = !zoomState;
    // Without a dock pane the zoom state still flips, but nothing is redrawn here.
    if (auto* pane = static_cast<CDockPane*>(FindViewByID(CDockPane::kDockPaneID)))
        pane->ZoomDockWindow(zoomState);
}

namespace {

// Sets or clears the resizable attribute when it is not so already; true when it changed.
Boolean ChangeResizable(WindowRef window, Boolean resizable)
{
    WindowAttributes attributes = 0;
    FailIfOSErr(GetWindowAttributes(window, &attributes));
    if (Boolean((attributes & kWindowResizableAttribute) != 0) == resizable)
        return false;
    FailIfOSErr(ChangeWindowAttributes(
        window, resizable ? kWindowResizableAttribute : 0, resizable ? 0 : kWindowResizableAttribute));
    return true;
}

} // namespace

void CDockWindow::ShowGrowBox()
{
    if (ChangeResizable(macWindow, true))
        Update();
}

void CDockWindow::HideGrowBox()
{
    if (ChangeResizable(macWindow, false))
        Update();
}
