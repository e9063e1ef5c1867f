#pragma once

#include "controls/CControl.h"

// A Control Manager slider pane, its range 0 to its width at creation. When its value changes (set by the
// program or dragged) it broadcasts 'SLni' and 'CON0' with a pointer to the value; a click beside the thumb of a
// nudgeable slider moves nothing and broadcasts 'SLng' in the right half of the frame, 'SLnh' in the left.
class CSlider : public CControl {
public:
    // controlKind: the definition, such as 49 for the slider with live feedback.
    CSlider(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hEncl, short vEncl,
        SizingOption hSizing, SizingOption vSizing, short controlKind);

    void SetValue(short value) override;
    virtual void SetNudgeable(Boolean nudgeable);
    Boolean GetNudgeable() const { return nudgeable; }

    void DoClick(Point hitPt, short modifiers, long when) override;

private:
    static void LiveAction(ControlRef control, ControlPartCode part);
    // Broadcasts the value when it differs from the one last told.
    void TellValue();

    Boolean nudgeable;
    short toldValue;
};
