#pragma once

#include "toolbox/events/CarbonEvents.h"
#include "toolbox/events/EventLoopTimers.h"

// A mix-in whose Run is called again and again from an event-loop timer, every period seconds, on the main
// thread. Errors of installing or removing the timer are raised as LException; whatever Run throws is dropped,
// and the timer keeps repeating.
class MTimerPeriodical {
public:
    MTimerPeriodical();
    virtual ~MTimerPeriodical();
    MTimerPeriodical(const MTimerPeriodical&) = delete;
    MTimerPeriodical& operator=(const MTimerPeriodical&) = delete;

    virtual void StartRepeating();
    virtual void StopRepeating();
    // Restarts a running timer only when the period changes.
    virtual void SetPeriod(double period);
    virtual void Run() = 0;

    bool IsRepeating() const { return timerRef != nullptr; }
    double GetPeriod() const { return period; }

    static void TimerCallback(EventLoopTimerRef inTimer, void* inUserData);
    // While menus are tracked the timers do not run. Nothing installs these handlers by itself.
    static OSStatus MenuStartTrackHandler(EventHandlerCallRef handler, EventRef event, void* userData);
    static OSStatus MenuStopTrackHandler(EventHandlerCallRef handler, EventRef event, void* userData);

    static bool sMenuTracking;

protected:
    EventLoopTimerRef timerRef;
    double period;
};
