#pragma once

#include "views/CControl.h"

// A horizontal Control Manager slider whose control lies 2 pixels in from the pane's left and right edges; its
// range is 0 to the width of that interior at creation. Its value message is 'SLni': a move of the thumb is
// broadcast live as 'CON0' then 'SLni' with a pointer to the value. A nudgeable slider answers a click beside the
// thumb with a nudge: 'SLng' toward the right half, 'SLnh' toward the left.
class CSlider : public CControl {
public:
    // procID: the definition, such as 49 for the slider with live feedback. Fails -108 when no control is made.
    CSlider(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing, short procID);

    virtual void SetNudgeable(Boolean nudgeable);
    virtual Boolean IsNudgeable();
    // For the indicator part: broadcasts the value and prepares the pane again.
    virtual void ControlChanged(short part);
    using CPane::Nudge;
    // Broadcasts 'SLng' when where (window coordinates) lies at or right of the frame's middle, else 'SLnh'.
    virtual void Nudge(Point where);

    // The frame inset by 2 pixels at left and right: where the control lies.
    void GetInterior(LongRect* interior) const override;
    void DoClick(Point hitPt, short modifiers, long when) override;

    static ControlActionUPP sButtonAction;
    static void DefaultActionProc(ControlRef control, ControlPartCode part);

private:
    Boolean nudgeable;
};
