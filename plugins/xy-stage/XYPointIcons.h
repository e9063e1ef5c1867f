#pragma once

// The eight point markers, 9 × 9 each side by side in one picture, that the stage map and the point list draw.
// A marker is plotted so that its black pixels take the current foreground colour and its white ones leave what is
// below.

#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <memory>

class CGWorld;

class XYPointIcons {
public:
    enum : short { kPicture = 11703, kSide = 9, kCount = 8 };

    // Loads the picture off-screen; a missing picture fails with the resource error (or -192).
    XYPointIcons();
    ~XYPointIcons();

    XYPointIcons(const XYPointIcons&) = delete;
    XYPointIcons& operator=(const XYPointIcons&) = delete;

    // Marker n (out-of-range styles draw the last one) on the 9 × 9 square whose centre is centre, in the current
    // port.
    void Plot(short n, Point centre) const;

    // Colour icon id at its own size, centred on anchor or with its top-left there; a missing icon draws nothing.
    static void PlotColourIcon(short id, Point anchor, bool centred);

private:
    std::unique_ptr<CGWorld> itsIcons;
};
