#pragma once

// The eight point markers, 9 × 9 each side by side in one picture, that the stage map and the point list draw.
// A marker is plotted so that its black pixels take the current foreground colour and its white ones leave what is
// below. The markers are kept as regions: the map plots thousands of them per drawing.

#include "foundation/CRegion.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

#include <array>

class XYPointIcons {
public:
    enum : short { kPicture = 11703, kSide = 9, kCount = 8 };

    // Reads the picture; a missing picture fails with the resource error (or -192), no memory with -108.
    XYPointIcons();

    XYPointIcons(const XYPointIcons&) = delete;
    XYPointIcons& operator=(const XYPointIcons&) = delete;

    // Marker n (out-of-range styles draw the last one) on the 9 × 9 square whose centre is centre, in the current
    // port's foreground colour; the pen is left as it was.
    void Plot(short n, Point centre) const;

    // Colour icon id at its own size, centred on anchor or with its top-left there; a missing icon draws nothing.
    static void PlotColourIcon(short id, Point anchor, bool centred);

private:
    // Each marker's black pixels, with the square's top-left at (0, 0).
    std::array<CRegion, kCount> itsMarkers;
};
