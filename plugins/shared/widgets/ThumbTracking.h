#pragma once

// Spring-back sliders: while the user holds a slider's thumb, a repeating event-loop timer (at once, then every
// 10 ms) keeps calling back, also inside the Control Manager's tracking loop, so that the slider can move a drive
// in proportion to the thumb's deflection for as long as it is held.

#include "toolbox/events/EventLoopTimers.h"
#include "toolbox/ui/Controls.h"

class CControl;

// The part of the control under a click at hitPt (QuickDraw coordinates of the pane); the control is prepared.
ControlPartCode ThumbTrackingPart(CControl& control, Point hitPt);

// Tracks a click at hitPt on the thumb with action as the live action, the timer calling tick with data for as
// long as it lasts; answers the control's value before the click. The timer's installation error is raised.
short TrackThumbWithTimer(
    CControl& control, Point hitPt, ControlActionUPP action, EventLoopTimerProcPtr tick, void* data);
