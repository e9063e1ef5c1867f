/*
 * Turns a held thumb into a run of steps for the drive pane. DoClick gives the tracking loop an
 * action procedure and a timer callback, and both end in ControlAction, which measures the
 * deflection from the centre and takes the phase from idle to started, then to tracking.
 * EndTracking reports phase 3 and goes back to idle, ready for the next hold.
 */
#include "CConixSlider.h"

#include "CConix.h"
#include "CFDrive.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"
#include "shared/widgets/ThumbTracking.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Events.h"
#include "views/CApplication.h"

CConixSlider::CConixSlider(short controlID, CView* enclosure, CFDrive* supervisor)
    : CButton(controlID, enclosure, supervisor)
    , itsDrivePane(supervisor)
{
    // For a control running from 0 to 100 this is 50, so a thumb at 80 reads as a deflection of
    // 30.
    itsMidValue = short((GetMaxValue() - GetMinValue()) / 2);
}

void CConixSlider::EndTracking()
{
    // Without a step since the last release there is no motion to end, so the pane hears nothing.
    if (itsPhase == kIdle)
        return;
    itsPhase = kIdle;
    if (itsDrivePane)
        itsDrivePane->TrackFastControl(3, 0);
}

void CConixSlider::DoClick(Point hitPt, short modifiers, long when)
{
    if (ThumbTrackingPart(*this, hitPt) < kControlIndicatorPart) {
        CControl::DoClick(hitPt, modifiers, when);
        return;
    }
    const short before = TrackThumbWithTimer(*this, hitPt, &CConixSlider::ActionProc, &CConixSlider::TimerCallback, this);
    const short after = GetValue();
    if (after == before)
        EndTracking();
    else
        DoThumbDragged(short(after - before));
}

void CConixSlider::DoThumbDragged(short delta)
{
    CButton::DoThumbDragged(delta);
    SetValue(itsMidValue);
    EndTracking();
}

void CConixSlider::ControlAction(CConixSlider* slider)
{
    QX_ASSERT(slider);
    const short d = short(slider->GetValue() - slider->itsMidValue);
    short phase = slider->itsPhase == kIdle ? kStarted : kTracking;
    slider->itsPhase = phase;
    if (slider->itsDrivePane)
        slider->itsDrivePane->TrackFastControl(phase, d);
    if (gModule)
        gModule->Idle();
    if (gApplication) {
        EventRecord nothing {};
        nothing.when = TickCount();
        gApplication->Idle(&nothing);
    }
    CThread::Yield(0);
    slider->Prepare(true);
}

void CConixSlider::ActionProc(ControlRef control, ControlPartCode)
{
    // A control of another class casts to null, which the assertion in ControlAction catches.
    ControlAction(dynamic_cast<CConixSlider*>(CControl::FromMacControl(control)));
}

void CConixSlider::TimerCallback(EventLoopTimerRef, void* slider)
{
    if (!slider)
        Failure(memFullErr, 0);
    ControlAction(static_cast<CConixSlider*>(slider));
}
