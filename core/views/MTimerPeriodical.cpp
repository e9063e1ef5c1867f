/*
 * Runs an object's Run method repeatedly from a Carbon event loop timer. A non-null timerRef means
 * the timer is installed, which makes starting or stopping twice harmless. While a menu is
 * tracked, one flag shared by all instances silences the callback.
 */
#include "views/MTimerPeriodical.h"

#include "foundation/FailureReporting.h"
#include "foundation/UDebugging.h"
#include "views/CView.h"

bool MTimerPeriodical::sMenuTracking = false;

MTimerPeriodical::MTimerPeriodical()
    : timerRef(nullptr)
    , period(1.0)
{
}

MTimerPeriodical::~MTimerPeriodical()
{
    // A destructor cannot raise: a timer that will not go is left to the event loop's own clean-up.
    if (timerRef)
        RemoveEventLoopTimer(timerRef);
}

void MTimerPeriodical::StartRepeating()
{
    static EventLoopTimerUPP sTimerProc = NewEventLoopTimerUPP(TimerCallback);
    if (timerRef)
        return;
    EventLoopTimerRef installed = nullptr;
    // The first firing comes one full period after the start. The local reference keeps timerRef
    // null if installation fails.
    ThrowIfOSErr_(InstallEventLoopTimer(GetCurrentEventLoop(), period, period, sTimerProc, this, &installed));
    timerRef = installed;
}

void MTimerPeriodical::StopRepeating()
{
    if (!timerRef)
        return;
    ThrowIfOSErr_(RemoveEventLoopTimer(timerRef));
    timerRef = nullptr;
}

void MTimerPeriodical::SetPeriod(double newPeriod)
{
    if (newPeriod == period)
        return;
    period = newPeriod;
    // A running timer is reinstalled, so the wait starts again: going from 1.0 to 0.25 gives the
    // next firing 0.25 seconds from now.
    if (timerRef) {
        StopRepeating();
        StartRepeating();
    }
}

void MTimerPeriodical::TimerCallback(EventLoopTimerRef inTimer, void* inUserData)
{
    // Firings during tracking are dropped, not made up later.
    if (sMenuTracking)
        return;
    CView* interrupted = CView::cPreparedView;
    try {
        auto* timer = static_cast<MTimerPeriodical*>(inUserData);
        QX_ASSERT(timer->timerRef == inTimer);
        timer->Run();
        // Drawing that the timer interrupted goes on in its own view.
        if (interrupted && CView::cPreparedView != interrupted)
            interrupted->Prepare(true);
    } catch (...) {
        // Run's failures never reach the event loop.
    }
}

OSStatus MTimerPeriodical::MenuStartTrackHandler(EventHandlerCallRef handler, EventRef event, void*)
{
    sMenuTracking = true;
    // Passing the event on lets the remaining handlers see it.
    return CallNextEventHandler(handler, event);
}

OSStatus MTimerPeriodical::MenuStopTrackHandler(EventHandlerCallRef handler, EventRef event, void*)
{
    sMenuTracking = false;
    return CallNextEventHandler(handler, event);
}
