#pragma once

#include "foundation/TCL_CClassInfo.h"
#include "toolbox/events/Threads.h"

#include <map>

class CStream;

// The base of every background activity: a cooperative thread that calls `Do` again and again, sleeping the do
// period (ticks) between calls, until `IsDone` answers true. The class also keeps the sleep list through which
// sleeping threads are stopped and woken again by whichever thread yields after their wake time.
class CThread {
public:
    CThread(long doPeriod, long stackSize);
    virtual ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    virtual void Do();
    virtual void ThreadEntry();
    virtual void SwitchingIn();
    virtual void SwitchingOut();
    virtual Boolean IsDone();
    virtual void Start();
    virtual OSErr Stop();
    virtual OSErr Restart();
    virtual void Terminate(Boolean recycle);
    virtual void PutTo(CStream& stream);
    virtual void GetFrom(CStream& stream);

    ThreadState GetState();
    void SetDoPeriod(long doPeriod) { itsDoPeriod = SInt32(doPeriod); }
    ThreadID GetThreadID() const { return itsThread; }

    static void Initialise();
    static Boolean IsMainThread();
    static ThreadID GetCurrentThreadID();
    // A wake-up pass, then a yield to that thread (0: to any thread).
    static void Yield(unsigned long threadID);
    static void SleepMS(unsigned long milliseconds);
    static void SleepTicks(long ticks);
    // Tells whether a sleeper still waits for what it sleeps on; asked on whichever thread wakes the sleepers, so
    // it must answer at once, without yielding.
    typedef bool (*StillWaitingProc)(void* param);
    struct SleepCondition {
        StillWaitingProc stillWaiting = nullptr;
        void* param = nullptr;
        // Microseconds of the up-time clock between two looks.
        UInt64 period = 0;
        // What the sleeper waits for, when it is a descriptor's readiness (poll's events), and the up-time by
        // which stillWaiting answers false in any case (0: none). While every thread sleeps, the sleepers rest
        // in the kernel on their descriptors instead of looking every period.
        int descriptor = -1;
        short events = 0;
        UInt64 until = 0;
    };
    // Sleeps like SleepMS, but whenever the sleep is due the condition's stillWaiting is asked first: while it
    // answers true the sleep goes on until the next multiple of the period, and the thread is not switched to. A
    // thread that waits for a descriptor this way costs a cheap look per period instead of a turn.
    static void SleepWhile(unsigned long milliseconds, const SleepCondition& condition);
    static void WakeUpSleepingThreads();
    // The earliest wake time (microseconds of the up-time clock) of the sleeping threads, also one already past
    // when nobody has woken its sleeper yet; 0 when no thread sleeps.
    static UInt64 NextWakeTime();

    static ThreadID sMainThreadID;
    // Sleeping threads and their wake times (microseconds of the up-time clock), in ThreadID order.
    static std::map<ThreadID, UInt64> sWakeUpList;
    static ThreadEntryTPP sThreadEntryTPP;
    static ThreadSwitchTPP sSwitchInTPP;
    static ThreadSwitchTPP sSwitchOutTPP;

protected:
    Boolean itsDone;
    ThreadID itsThread;
    SInt32 itsStackSize;
    SInt32 itsDoPeriod;

private:
    static void* ThreadEntryGlue(void* param);
    static void SwitchingInGlue(ThreadID thread, void* param);
    static void SwitchingOutGlue(ThreadID thread, void* param);
    // Makes the due sleepers ready; answers how many.
    static int WakeDueThreads();
    // When every thread is stopped: waits for the next wake time, or a descriptor a sleeper waits for, and wakes
    // who is due.
    static bool WaitForSleepers();
    // The wake time that ends an idle wait: a sleeper on a descriptor counts by its time limit.
    static UInt64 NextIdleWakeTime();
    // Waits until then or until a sleeper's descriptor is ready; such a sleeper becomes due.
    static void WaitForSleepersUntil(UInt64 time);
    static const bool sSleepersWatched;
    // The conditions of the threads sleeping in SleepWhile.
    static std::map<ThreadID, SleepCondition> sSleepConditions;
};

TCL_DECLARE_CLASS_INFO(CThread)

// Keep the main thread from running while the calling thread drives the user interface, and let it run again.
void StopMainThread();
void RestartMainThread();
