#pragma once

// The frame the Window Manager draws around every window: its widths by class, where its boxes lie,
// which part a point hits and how it looks. Document-like windows have a 22-pixel title bar with the
// close box at the left and the collapse and zoom boxes at the right; floating and utility windows a
// 16-pixel one; modal dialogs and alerts a 2-pixel border; plain windows a 1-pixel line. Resizable
// windows show a 15 x 15 grow box in the bottom-right corner of their content. A collapsed window is
// its title bar alone.

#include "toolbox/ui/WindowRecord.h"

namespace toolbox {

class WindowFrame {
public:
    // Widths on each side: top, left, bottom, right.
    static Rect Widths(WindowClass windowClass);
    static Rect Structure(const OpaqueWindowPtr& window);
    static Rect TitleBar(const OpaqueWindowPtr& window);
    // The rectangle of a part's box (inGoAway, inZoomIn/inZoomOut, inCollapseBox, inGrow, inProxyIcon);
    // empty when the window has no such box.
    static Rect Box(const OpaqueWindowPtr& window, WindowPartCode part);
    // The part under a point of the window's structure.
    static WindowPartCode PartAt(const OpaqueWindowPtr& window, Point where);
    static bool IsMovable(WindowClass windowClass);

    // Draws the frame (and the grow box) on the screen within clip (global).
    static void Draw(const OpaqueWindowPtr& window, RgnHandle clip);
    static void DrawGrowBox(const OpaqueWindowPtr& window, RgnHandle clip);
};

} // namespace toolbox
