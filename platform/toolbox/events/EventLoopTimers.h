#pragma once

// Carbon event-loop timers. There is one event loop, the main one; every thread's current event loop is it.
// Timers fire on the application thread from the event loop (toolbox::RunDueTimers, Timer.h), also inside
// modal loops and mouse tracking. A timer that fell behind fires once and then keeps to its interval.

#include "toolbox/base/MacTypes.h"

typedef struct OpaqueEventLoopRef* EventLoopRef;
typedef struct OpaqueEventLoopTimerRef* EventLoopTimerRef;
typedef double EventTime;
typedef EventTime EventTimerInterval;

constexpr EventTime kEventDurationSecond = 1.0;
constexpr EventTime kEventDurationMillisecond = kEventDurationSecond / 1000;
constexpr EventTime kEventDurationMicrosecond = kEventDurationSecond / 1000000;
constexpr EventTime kEventDurationNoWait = 0.0;
constexpr EventTime kEventDurationForever = -1.0;

typedef void (*EventLoopTimerProcPtr)(EventLoopTimerRef inTimer, void* inUserData);
typedef EventLoopTimerProcPtr EventLoopTimerUPP;

EventLoopTimerUPP NewEventLoopTimerUPP(EventLoopTimerProcPtr userRoutine);
void DisposeEventLoopTimerUPP(EventLoopTimerUPP userUPP);

EventLoopRef GetMainEventLoop();
EventLoopRef GetCurrentEventLoop();

// inFireDelay in seconds (kEventDurationForever: not until SetEventLoopTimerNextFireTime); inInterval 0 fires
// once, more repeats at that interval. paramErr for a null or unknown loop, routine or out pointer, or a
// negative or non-finite interval.
OSStatus InstallEventLoopTimer(EventLoopRef inEventLoop, EventTimerInterval inFireDelay, EventTimerInterval inInterval,
    EventLoopTimerUPP inTimerProc, void* inTimerData, EventLoopTimerRef* outTimer);
// paramErr for a timer that is not installed.
OSStatus RemoveEventLoopTimer(EventLoopTimerRef inTimer);
OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef inTimer, EventTimerInterval inNextFire);
