#pragma once

#include "foundation/CRect.h"
#include "toolbox/quickdraw/QuickDrawTypes.h"

class CLUTAdjusterPane;

// One control point of a look-up table editor: an input value and its output value.
class CLUTAdjusterControlPoint {
public:
    CLUTAdjusterControlPoint(CLUTAdjusterPane* owner, long x, long y);

    short GetPaneX() const;
    short GetPaneY() const;
    void SetPaneX(short px);
    void SetPaneY(short py);
    // The 5 by 5 square around the point, in pane coordinates.
    void GetPaneRect(CRect& r) const;
    // Within the square grown by 2 pixels on every side.
    bool Contains(Point pt) const;
    // Paints the square; the point being dragged first gets a green guide line down the whole pane.
    void Plot() const;

    long x;
    long y;
    CLUTAdjusterPane* pane;
    bool selected;
};
