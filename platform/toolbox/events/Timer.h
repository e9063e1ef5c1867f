#pragma once

// Time Manager tasks, and the entry points through which the event loop runs every kind of timer.
//
// A task fires on the application thread, from the event loop (toolbox::RunDueTimers), never at interrupt
// time. A count above 0 is milliseconds, below 0 negated microseconds. While a task is primed, bit 15 of its
// qType is set. RmvTime leaves the time that remained in tmCount: negated microseconds when it fits, else
// positive milliseconds, 0 when the task had fired or was not primed.

#include "toolbox/base/MacTypes.h"

struct QElem {
    QElem* qLink;
    SInt16 qType;
    SInt16 qData[1];
};
typedef QElem* QElemPtr;

struct TMTask;
typedef TMTask* TMTaskPtr;
typedef void (*TimerProcPtr)(TMTaskPtr tmTaskPtr);
typedef TimerProcPtr TimerUPP;

struct TMTask {
    QElemPtr qLink;
    SInt16 qType;
    TimerUPP tmAddr;
    SInt32 tmCount;
    SInt32 tmWakeUp;
    SInt32 tmReserved;
};

enum { kTMTaskActive = 1 << 15 };

TimerUPP NewTimerUPP(TimerProcPtr userRoutine);
void DisposeTimerUPP(TimerUPP userUPP);

// Each answers paramErr for a null task, qErr for a task in the wrong state (installed twice, primed or removed
// without being installed).
OSErr InsTime(QElemPtr tmTaskPtr);
// An extended task primed again after it fired counts from the time it was due, so that periods do not drift.
OSErr InsXTime(QElemPtr tmTaskPtr);
OSErr PrimeTime(QElemPtr tmTaskPtr, SInt32 count);
OSErr RmvTime(QElemPtr tmTaskPtr);

namespace toolbox {

constexpr UInt64 kNoTimerDue = ~UInt64(0);

// Fires every due Time Manager task and event-loop timer, earliest first. Does nothing off the application
// thread. The event loop calls it, and so do modal loops and mouse tracking.
void RunDueTimers();
// The up-time (microseconds) at which the next timer falls due, or kNoTimerDue.
UInt64 NextTimerDue();

} // namespace toolbox
