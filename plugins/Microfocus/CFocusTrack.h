#pragma once

// The fine-focus palette's spring-back slider: while its thumb is held, every timer tick and every move of the
// thumb asks the palette for one step of the size the deflection gives (command 15031); released, the thumb
// returns to the centre.

#include "controls/CButton.h"
#include "toolbox/events/EventLoopTimers.h"

class CFocusTrack : public CButton {
public:
    enum : long { kTrackCommand = 15031 };

    CFocusTrack(short controlID, CView* enclosure, CBureaucrat* supervisor);

    void DoClick(Point hitPt, short modifiers, long when) override;

    static void ActionProc(ControlRef control, ControlPartCode part);
    static void TimerCallback(EventLoopTimerRef timer, void* slider);
    // The action of the global tracking control.
    static void SliderTrack(ControlRef control, ControlPartCode part);
    static CFocusTrack* sTrackingControl;

private:
    void Tick();
};
