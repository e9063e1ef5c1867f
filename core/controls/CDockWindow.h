#pragma once

#include "views/CWindow.h"

// A dock's floating window. Its zoom box shows and hides the dock's header bar (the zoom state, true while the
// bar shows); the dock pane paints the whole window, so updates do not erase it first.
class CDockWindow : public CWindow {
public:
    // Always floating, whatever floating says.
    CDockWindow(short resID, unsigned char floating, CDirector* director);

    void SetupThemeState() override;
    // Toggles the header bar.
    void Zoom(short part) override;
    virtual void ShowGrowBox();
    virtual void HideGrowBox();

    Boolean GetZoomState() const { return zoomState; }
    void SetZoomState(Boolean state) { zoomState = state; }
};
