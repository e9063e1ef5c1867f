#pragma once

#include "views/CControl.h"

enum Orientation : SInt32 { HORIZONTAL = 0, VERTICAL = 1 };

// The live-feedback scroll bar that a scroll pane makes for itself: 16 pixels thick, as long as asked, with the
// scroll pane as its supervisor. Moving a bar never draws it.
class CScrollBar : public CControl {
public:
    CScrollBar();
    CScrollBar(CView* enclosure, CBureaucrat* supervisor, Orientation orientation, short length, short hEncl,
        short vEncl);

    // Sets up an existing bar and adds it to the enclosure's subviews.
    void IScrollBar(CView* enclosure, CBureaucrat* supervisor, Orientation orientation, short length, short hEncl,
        short vEncl);

    Orientation GetOrientation() const { return orientation; }

    // Tells an enclosing scroll pane where the thumb starts, tracks the click, then lets it re-adjust.
    void DoClick(Point hitPt, short modifiers, long when) override;
    // Moves the bar without drawing it.
    void Offset(long dh, long dv, Boolean redraw) override;
    // A 16-bit orientation (by the bar's shape; the stored one when square), then the control's data.
    void PutTo(CStream& stream) override;
    void GetFrom(CStream& stream) override;
    virtual void DoThumbDragged(short delta);
    // Makes the thumb show the visible proportion.
    virtual void SetThumbProportion(short viewSize);

protected:
    // The bar's geometry and sizing by orientation; the pane part is set up and entered in the enclosure.
    void SetUpBar(CView* enclosure, CBureaucrat* supervisor, Orientation orientation, short length, short hEncl,
        short vEncl);

    Orientation orientation;
};

TCL_DECLARE_CLASS_INFO(CScrollBar)

// The action procedure of every scroll bar a scroll pane makes: a part above 0 scrolls the bar's scroll pane.
// Nothing raised inside leaves it, so no failure crosses the Control Manager's tracking.
void sSBarActionProc(ControlRef control, ControlPartCode part);
