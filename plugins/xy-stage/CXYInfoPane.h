#pragma once

// The stage palette's two-line read-out of the stage position, in micrometres, millimetres or centimetres by the
// size of each value, rounded to what the stage's resolution allows.

#include "foundation/CBetterString.h"
#include "views/CPane.h"

class CXYInfoPane : public CPane {
public:
    // Fixed-sticky in both directions; starts at (0, 0).
    CXYInfoPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl);

    // x and y in micrometres; with redraw the pane shows them at once.
    virtual void SetXY(double x, double y, bool redraw);

    void Draw(const Rect* area) override;

    const CBetterString& GetXText() const { return itsXText; }
    const CBetterString& GetYText() const { return itsYText; }

private:
    CBetterString itsXText;
    CBetterString itsYText;
};
