/*
 * Keeps Time Manager tasks on top of a shared timer queue. InsTime or InsXTime has to enter a task
 * in the registry before PrimeTime can schedule it; when it falls due, the queue calls FireTask,
 * which marks it inactive and calls its procedure. RmvTime takes it out again and reports the time
 * that was left. One mutex guards the registry and the changes made here to the task records.
 */
#include "toolbox/events/Timer.h"

#include "toolbox/base/Clock.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/events/Threads.h"
#include "toolbox/events/TimerQueue.h"

#include <limits>
#include <map>
#include <mutex>

namespace {

struct TaskState {
    bool extended = false;
    bool haveLastDue = false;
    UInt64 lastDue = 0;
};

struct TimeManager {
    std::mutex lock;
    std::map<TMTask*, TaskState> installed;
};

TimeManager& Tasks()
{
    static TimeManager* tasks = new TimeManager;
    return *tasks;
}

constexpr UInt64 kLargestNegatedMicroseconds = UInt64(1) << 31;

UInt64 DelayOf(SInt32 count)
{
    // Counts of 0 and up are milliseconds and negative ones microseconds: 20 gives 20000 and -500
    // gives 500. Widening before the negation keeps the smallest SInt32 from overflowing.
    return count >= 0 ? UInt64(count) * 1000 : UInt64(-SInt64(count));
}

SInt32 RemainingCount(UInt64 remaining)
{
    // The reverse of DelayOf: 1500 microseconds give -1500. Beyond 2^31 microseconds the answer
    // changes to milliseconds, rounded up, so 3000000001 gives 3000001.
    if (remaining <= kLargestNegatedMicroseconds)
        return SInt32(-SInt64(remaining));
    UInt64 milliseconds = (remaining + 999) / 1000;
    return SInt32(std::min<UInt64>(milliseconds, std::numeric_limits<SInt32>::max()));
}

void FireTask(void* key, UInt64)
{
    auto* task = static_cast<TMTask*>(key);
    {
        std::lock_guard guard(Tasks().lock);
        // A task removed in the meantime is recognized by its address alone, without reading the
        // record, which its owner may have freed.
        if (!Tasks().installed.count(task))
            return;
        task->qType = SInt16(task->qType & ~kTMTaskActive);
        task->tmCount = 0;
    }
    // Called after the lock is released, so the procedure can prime or remove its own task.
    if (task->tmAddr)
        task->tmAddr(task);
}

OSErr Install(QElemPtr element, bool extended)
{
    if (!element)
        return paramErr;
    auto* task = reinterpret_cast<TMTask*>(element);
    TimeManager& tasks = Tasks();
    std::lock_guard guard(tasks.lock);
    if (tasks.installed.count(task))
        return qErr;
    tasks.installed[task] = TaskState { extended, false, 0 };
    task->qType = SInt16(task->qType & ~kTMTaskActive);
    return noErr;
}

} // namespace

TimerUPP NewTimerUPP(TimerProcPtr userRoutine)
{
    return userRoutine;
}

void DisposeTimerUPP(TimerUPP)
{
}

OSErr InsTime(QElemPtr tmTaskPtr)
{
    return Install(tmTaskPtr, false);
}

OSErr InsXTime(QElemPtr tmTaskPtr)
{
    return Install(tmTaskPtr, true);
}

OSErr PrimeTime(QElemPtr tmTaskPtr, SInt32 count)
{
    if (!tmTaskPtr)
        return paramErr;
    auto* task = reinterpret_cast<TMTask*>(tmTaskPtr);
    TimeManager& tasks = Tasks();
    std::lock_guard guard(tasks.lock);
    auto found = tasks.installed.find(task);
    if (found == tasks.installed.end())
        return qErr;
    TaskState& state = found->second;
    // An extended task counts from its last due time, so a late call causes no drift: last due at
    // 1000000 and primed with 20 at 1003000, it is due at 1020000. Setting tmWakeUp to 0 makes it
    // count from now.
    bool fromLastDue = state.extended && state.haveLastDue && task->tmWakeUp != 0;
    UInt64 due = (fromLastDue ? state.lastDue : toolbox::UpTimeMicroseconds()) + DelayOf(count);
    state.lastDue = due;
    state.haveLastDue = true;
    // The low bit is forced on so that the value is never 0, which would mean a fresh start.
    task->tmWakeUp = SInt32(UInt32(due / 1000) | 1);
    task->qType = SInt16(task->qType | kTMTaskActive);
    toolbox::TimerQueue::Shared().Schedule(task, due, FireTask);
    return noErr;
}

OSErr RmvTime(QElemPtr tmTaskPtr)
{
    if (!tmTaskPtr)
        return paramErr;
    auto* task = reinterpret_cast<TMTask*>(tmTaskPtr);
    TimeManager& tasks = Tasks();
    std::lock_guard guard(tasks.lock);
    if (!tasks.installed.erase(task))
        return qErr;
    UInt64 due = 0;
    UInt64 now = toolbox::UpTimeMicroseconds();
    // Asked before the Cancel below, while the queue still has the due time.
    bool primed = toolbox::TimerQueue::Shared().Due(task, due);
    toolbox::TimerQueue::Shared().Cancel(task);
    // The comparison keeps the unsigned subtraction from wrapping round when the task is overdue;
    // it then reports 0, as does one that was not primed.
    task->tmCount = primed ? RemainingCount(due > now ? due - now : 0) : 0;
    task->qType = SInt16(task->qType & ~kTMTaskActive);
    return noErr;
}

namespace toolbox {

void RunDueTimers()
{
    // On other threads this does nothing, so task procedures run from here only on the application
    // thread.
    if (OnApplicationThread())
        TimerQueue::Shared().RunDue();
}

UInt64 NextTimerDue()
{
    UInt64 due;
    return TimerQueue::Shared().Earliest(due) ? due : kNoTimerDue;
}

} // namespace toolbox
