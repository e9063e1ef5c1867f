/*
 * Turns a press on the slider into a stream of track commands: the tracking action and the timer
 * both end in Tick, which asks the supervisor for one step while the thumb still holds its
 * deflection.
 */
#include "CFocusTrack.h"

#include "shared/widgets/ThumbTracking.h"

CFocusTrack* CFocusTrack::sTrackingControl = nullptr;

CFocusTrack::CFocusTrack(short controlID, CView* enclosure, CBureaucrat* supervisor)
    : CButton(controlID, enclosure, supervisor)
{
}

void CFocusTrack::Tick()
{
    if (itsSupervisor)
        itsSupervisor->DoCommand(kTrackCommand);
}

void CFocusTrack::DoClick(Point hitPt, short modifiers, long when)
{
    if (ThumbTrackingPart(*this, hitPt) > kControlIndicatorPart - 1)
        TrackThumbWithTimer(*this, hitPt, &CFocusTrack::ActionProc, &CFocusTrack::TimerCallback, this);
    CControl::DoClick(hitPt, modifiers, when);
    // Reset only after tracking has returned, since the palette reads the value as the deflection
    // on each tick.
    SetValue(0);
}

void CFocusTrack::ActionProc(ControlRef control, ControlPartCode)
{
    if (auto* slider = dynamic_cast<CFocusTrack*>(CControl::FromMacControl(control)))
        slider->Tick();
}

void CFocusTrack::TimerCallback(EventLoopTimerRef, void* slider)
{
    if (slider)
        static_cast<CFocusTrack*>(slider)->Tick();
}

void CFocusTrack::SliderTrack(ControlRef, ControlPartCode)
{
    if (sTrackingControl)
        sTrackingControl->Tick();
}
