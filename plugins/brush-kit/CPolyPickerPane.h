#pragma once

// The polygon-sides pane of the paint palette ('POLY'): six sample polygons of 3 to 8 sides in two columns and
// three rows; the framed one sets the corners of the regular-polygon tools.

#include "views/CPane.h"

class CPolyPickerPane : public CPane {
public:
    enum : short { kFewestSides = 3, kMostSides = 8, kCell = 22 };

    CPolyPickerPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing = sizFIXEDSTICKY, SizingOption vSizing = sizFIXEDSTICKY);

    virtual short GetPolyPoints() const { return itsSides; }
    // Limited to 3..8.
    virtual void SetPolyPoints(short sides);
    // The number of sides of the sample under a pane point.
    static short SidesAt(Point where);
    // The selection frame of a number of sides.
    static Rect FrameOf(short sides);

    void DoClick(Point hitPt, short modifiers, long when) override;
    void Draw(const Rect* area) override;

private:
    void DrawFrame(short penMode) const;

    short itsSides = kFewestSides;
};
