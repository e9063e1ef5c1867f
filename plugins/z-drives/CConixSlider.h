#pragma once

// The focus palette's spring-back slider: while its thumb is held off the centre, the drive pane moves the drive
// in proportion to the deflection, on every 10 ms timer tick and every move of the thumb; released, the thumb
// returns to the centre and the motion ends.

#include "controls/CButton.h"
#include "toolbox/events/EventLoopTimers.h"

class CFDrive;

class CConixSlider : public CButton {
public:
    enum : short { kIdle = 0, kStarted = 1, kTracking = 2 };

    CConixSlider(short controlID, CView* enclosure, CFDrive* supervisor);

    void DoClick(Point hitPt, short modifiers, long when) override;
    void DoThumbDragged(short delta) override;

    // One step of the hold: the pane gets the deflection, the module and the application idle, the other
    // threads run.
    static void ControlAction(CConixSlider* slider);
    static void ActionProc(ControlRef control, ControlPartCode part);
    static void TimerCallback(EventLoopTimerRef timer, void* slider);

    short GetPhase() const { return itsPhase; }
    short GetMidValue() const { return itsMidValue; }

private:
    void EndTracking();

    short itsPhase = kIdle;
    short itsMidValue;
    CFDrive* itsDrivePane;
};
