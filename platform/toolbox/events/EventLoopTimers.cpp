/*
 * Runs Carbon event-loop timers on top of the shared TimerQueue, with each timer's pointer as the
 * queue key and FireTimer as the callback. A mutex-guarded set of live timers decides which
 * references are valid. Installing enters a timer there before scheduling it, and removal takes it
 * out before cancelling and deleting it. Firing checks the set, queues any repeat and only then
 * calls the user's routine.
 */
#include "toolbox/events/EventLoopTimers.h"

#include "toolbox/base/Clock.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/events/TimerQueue.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>

struct OpaqueEventLoopRef { };

struct OpaqueEventLoopTimerRef {
    EventLoopTimerUPP proc;
    void* data;
    UInt64 interval; // microseconds; 0: fires once
};

namespace {

struct TimerSet {
    std::mutex lock;
    std::set<EventLoopTimerRef> live;
};

TimerSet& Timers()
{
    // Never deleted, so the set and its mutex stay usable during static destruction at exit.
    static TimerSet* timers = new TimerSet;
    return *timers;
}

OpaqueEventLoopRef gMainEventLoop;

// Keeps the conversion inside 64 bits: even an infinite delay becomes 1.0e15 microseconds.
constexpr double kLongestDelaySeconds = 1.0e9;

bool IsLive(EventLoopTimerRef timer)
{
    std::lock_guard guard(Timers().lock);
    return timer && Timers().live.count(timer);
}

UInt64 MicrosecondsOf(EventTimerInterval seconds)
{
    return UInt64(std::llround(std::min(seconds, kLongestDelaySeconds) * 1.0e6));
}

void FireTimer(void* key, UInt64 due);

void ScheduleIn(EventLoopTimerRef timer, EventTimerInterval delay)
{
    // A negative delay parks the timer: it stays live but unscheduled until a new fire time is
    // set.
    if (delay < 0)
        toolbox::TimerQueue::Shared().Cancel(timer);
    else
        toolbox::TimerQueue::Shared().Schedule(timer, toolbox::UpTimeMicroseconds() + MicrosecondsOf(delay), FireTimer);
}

// Repeats from the time it was due, skipping the periods that have already gone by.
void ScheduleRepeat(EventLoopTimerRef timer, UInt64 wasDue)
{
    UInt64 now = toolbox::UpTimeMicroseconds();
    UInt64 next = wasDue + timer->interval;
    // Due at 1000 with interval 100 and now 1350: next is 1100, then 1100 + 200 + 100 = 1400,
    // still in step with the original times.
    if (next <= now)
        next += (now - next) / timer->interval * timer->interval + timer->interval;
    toolbox::TimerQueue::Shared().Schedule(timer, next, FireTimer);
}

void FireTimer(void* key, UInt64 due)
{
    auto timer = static_cast<EventLoopTimerRef>(key);
    if (!IsLive(timer))
        return;
    // Queued before the routine runs, so that a removal or new fire time set inside the routine
    // overrides the repeat.
    if (timer->interval > 0)
        ScheduleRepeat(timer, due);
    // The routine may remove its own timer: nothing here touches the timer after it.
    timer->proc(timer, timer->data);
}

} // namespace

EventLoopTimerUPP NewEventLoopTimerUPP(EventLoopTimerProcPtr userRoutine)
{
    return userRoutine;
}

void DisposeEventLoopTimerUPP(EventLoopTimerUPP)
{
}

EventLoopRef GetMainEventLoop()
{
    return &gMainEventLoop;
}

EventLoopRef GetCurrentEventLoop()
{
    return &gMainEventLoop;
}

OSStatus InstallEventLoopTimer(EventLoopRef inEventLoop, EventTimerInterval inFireDelay, EventTimerInterval inInterval,
    EventLoopTimerUPP inTimerProc, void* inTimerData, EventLoopTimerRef* outTimer)
{
    if (inEventLoop != &gMainEventLoop || !inTimerProc || !outTimer || std::isnan(inFireDelay)
        || !std::isfinite(inInterval) || inInterval < 0)
        return paramErr;
    // A tiny positive interval would round to 0, which means firing once; the minimum of 1 keeps
    // it repeating.
    UInt64 interval = inInterval > 0 ? std::max<UInt64>(MicrosecondsOf(inInterval), 1) : 0;
    auto timer = new OpaqueEventLoopTimerRef { inTimerProc, inTimerData, interval };
    {
        std::lock_guard guard(Timers().lock);
        Timers().live.insert(timer);
    }
    ScheduleIn(timer, inFireDelay);
    *outTimer = timer;
    return noErr;
}

OSStatus RemoveEventLoopTimer(EventLoopTimerRef inTimer)
{
    {
        std::lock_guard guard(Timers().lock);
        if (!inTimer || !Timers().live.erase(inTimer))
            return paramErr;
    }
    toolbox::TimerQueue::Shared().Cancel(inTimer);
    delete inTimer;
    return noErr;
}

OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef inTimer, EventTimerInterval inNextFire)
{
    if (!IsLive(inTimer) || std::isnan(inNextFire))
        return paramErr;
    ScheduleIn(inTimer, inNextFire);
    return noErr;
}
