#pragma once

// A scoped off-screen buffer for redrawing part of a pane without flicker. While it exists the pane's window
// draws into the window's 32-bit pane-buffer image (kept by the window while its port's size holds); when it
// goes, the chosen area is copied to the window at once. Made on the stack around a redraw; buffers made inside
// one another put the ports back in reverse order. Where no image can be made (printing, an off-screen port, a
// port the system already buffers, no memory) the pane draws straight to its port and only the drawing state is
// saved and restored.

#include "views/CDrawingEnvironment.h"
#include "views/DrawingUtilities.h"

class COffscreenBuffer;
class CPane;

class CPaneBuffer {
public:
    // area: the part of the pane to capture, in its QuickDraw coordinates. A missing pane or area fails -108.
    CPaneBuffer(CPane* pane, Rect* area);
    ~CPaneBuffer();

    CPaneBuffer(const CPaneBuffer&) = delete;
    CPaneBuffer& operator=(const CPaneBuffer&) = delete;

    void StartCapture();
    void EndCapture();

    // Whether drawing goes off screen.
    bool IsBuffering() const { return image != nullptr; }

private:
    CPane* pane;
    // Lent by the window, which keeps it.
    COffscreenBuffer* image;
    Rect area;
    Rect portBounds;
    GWorldPtr savedPort;
    GDHandle savedDevice;
    CDrawingEnvironment environment;
    CGrafPtr savedWindowPort;
    PortStateRecord portState;
    short textMode;
    bool capturing;
};
