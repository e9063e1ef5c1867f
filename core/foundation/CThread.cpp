#include "foundation/CThread.h"

#include "foundation/CStream.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/base/Clock.h"

#include <algorithm>
#include <chrono>
#include <poll.h>
#include <thread>
#include <vector>

namespace {

// ticks × 1000 / 60 in signed 32-bit arithmetic, as the periods have always been converted.
SInt32 TicksToMilliseconds(long ticks)
{
    return SInt32(UInt32(ticks) * 1000u) / 60;
}

UInt64 Now()
{
    return toolbox::UpTimeMicroseconds();
}

void WaitUntil(UInt64 time)
{
    UInt64 now = Now();
    if (time <= now)
        return;
    if (toolbox::UsingVirtualClock())
        toolbox::AdvanceClock(time - now);
    else
        std::this_thread::sleep_for(std::chrono::microseconds(time - now));
}

// Leaves the Thread Manager critical section on every way out.
class CriticalSection {
public:
    CriticalSection()
        : entered(ThreadBeginCritical() == noErr)
    {
    }
    ~CriticalSection()
    {
        if (entered)
            ThreadEndCritical();
    }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    const bool entered;
};

} // namespace

ThreadID CThread::sMainThreadID = kNoThreadID;
std::map<ThreadID, UInt64> CThread::sWakeUpList;
std::map<ThreadID, CThread::SleepCondition> CThread::sSleepConditions;
ThreadEntryTPP CThread::sThreadEntryTPP = NewThreadEntryUPP(CThread::ThreadEntryGlue);
ThreadSwitchTPP CThread::sSwitchInTPP = NewThreadSwitchUPP(CThread::SwitchingInGlue);
ThreadSwitchTPP CThread::sSwitchOutTPP = NewThreadSwitchUPP(CThread::SwitchingOutGlue);
// With every thread stopped, the Thread Manager asks us to wait for the next sleeper.
const bool CThread::sSleepersWatched = (toolbox::SetThreadIdleProc(CThread::WaitForSleepers), true);

TCL_DEFINE_CLASS_INFO_AS(CThread, CThread(0, 0))

CThread::CThread(long doPeriod, long stackSize)
    : itsDone(false)
    , itsThread(kNoThreadID)
    , itsStackSize(SInt32(stackSize))
    , itsDoPeriod(SInt32(doPeriod))
{
}

CThread::~CThread()
{
    if (itsThread == kNoThreadID)
        return;
    // A thread deleting its own object cannot dispose of itself from a destructor; it is the caller's fault.
    ThreadID current = kNoThreadID;
    GetCurrentThread(&current);
    if (itsThread != current) {
        CThread::Stop();
        DisposeThread(itsThread, nullptr, false);
    }
    sWakeUpList.erase(itsThread);
    itsThread = kNoThreadID;
}

void CThread::Do()
{
}

void CThread::ThreadEntry()
{
    while (!IsDone()) {
        Do();
        SleepMS((unsigned long)TicksToMilliseconds(itsDoPeriod));
    }
    itsThread = kNoThreadID;
}

void CThread::SwitchingIn()
{
}

void CThread::SwitchingOut()
{
}

Boolean CThread::IsDone()
{
    return itsDone;
}

void CThread::Start()
{
    if (itsThread != kNoThreadID) {
        Restart();
        return;
    }
    FailIfOSErr(
        NewThread(kCooperativeThread, sThreadEntryTPP, this, itsStackSize, kCreateIfNeeded, nullptr, &itsThread));
    FailIfOSErr(SetThreadSwitcher(itsThread, sSwitchInTPP, this, true));
    FailIfOSErr(SetThreadSwitcher(itsThread, sSwitchOutTPP, this, false));
}

// A stopped thread stays stopped: its sleep is forgotten, so no wake-up pass restarts it.
OSErr CThread::Stop()
{
    sWakeUpList.erase(itsThread);
    return SetThreadState(itsThread, kStoppedThreadState, kNoThreadID);
}

OSErr CThread::Restart()
{
    return SetThreadState(itsThread, kReadyThreadState, kNoThreadID);
}

void CThread::Terminate(Boolean recycle)
{
    Stop();
    sWakeUpList.erase(itsThread);
    DisposeThread(itsThread, nullptr, recycle);
    itsThread = kNoThreadID;
}

void CThread::PutTo(CStream& stream)
{
    stream.PutLong(itsStackSize);
    stream.PutLong(itsDoPeriod);
}

void CThread::GetFrom(CStream& stream)
{
    itsStackSize = stream.GetLong();
    itsDoPeriod = stream.GetLong();
    itsDone = false;
    itsThread = kNoThreadID;
}

ThreadState CThread::GetState()
{
    if (itsThread == kNoThreadID)
        return kStoppedThreadState;
    ThreadState state = kStoppedThreadState;
    FailIfOSErr(GetThreadState(itsThread, &state));
    return state;
}

void CThread::Initialise()
{
    sMainThreadID = GetCurrentThreadID();
}

Boolean CThread::IsMainThread()
{
    return GetCurrentThreadID() == sMainThreadID;
}

ThreadID CThread::GetCurrentThreadID()
{
    ThreadID current = kNoThreadID;
    FailIfOSErr(GetCurrentThread(&current));
    return current;
}

void CThread::Yield(unsigned long threadID)
{
    WakeUpSleepingThreads();
    YieldToThread(ThreadID(threadID));
}

void CThread::SleepMS(unsigned long milliseconds)
{
    UInt64 wakeTime = Now() + UInt32(UInt32(milliseconds) * 1000u);
    ThreadID self;
    if (milliseconds != 0 && GetCurrentThread(&self) == noErr) {
        sWakeUpList[self] = wakeTime;
        SetThreadState(self, kStoppedThreadState, kNoThreadID);
    }
    WakeUpSleepingThreads();
    YieldToThread(kNoThreadID);
}

void CThread::SleepTicks(long ticks)
{
    SleepMS((unsigned long)TicksToMilliseconds(ticks));
}

void CThread::SleepWhile(unsigned long milliseconds, const SleepCondition& condition)
{
    ThreadID self;
    if (milliseconds == 0 || condition.period == 0 || !condition.stillWaiting || GetCurrentThread(&self) != noErr) {
        SleepMS(milliseconds);
        return;
    }
    sSleepConditions[self] = condition;
    ScopeGuard forget([self] { sSleepConditions.erase(self); });
    SleepMS(milliseconds);
}

void CThread::WakeUpSleepingThreads()
{
    WakeDueThreads();
}

UInt64 CThread::NextWakeTime()
{
    UInt64 next = 0;
    for (const auto& entry : sWakeUpList) {
        if (next == 0 || entry.second < next)
            next = entry.second;
    }
    return next;
}

int CThread::WakeDueThreads()
{
    if (sWakeUpList.empty())
        return 0;
    CriticalSection critical;
    // Only cooperative threads keep the list.
    if (!critical.entered)
        return 0;
    UInt64 now = Now();
    int woken = 0;
    for (auto entry = sWakeUpList.begin(); entry != sWakeUpList.end();) {
        if (now < entry->second) {
            ++entry;
            continue;
        }
        auto condition = sSleepConditions.find(entry->first);
        if (condition != sSleepConditions.end() && condition->second.stillWaiting(condition->second.param)) {
            // On the clock's grid of periods, so that sleepers with the same period wake together.
            const UInt64 period = condition->second.period;
            entry->second = (now / period + 1) * period;
            ++entry;
        } else if (SetThreadState(entry->first, kReadyThreadState, entry->first) == noErr) {
            entry = sWakeUpList.erase(entry);
            ++woken;
        } else {
            ++entry;
        }
    }
    return woken;
}

bool CThread::WaitForSleepers()
{
    for (;;) {
        if (WakeDueThreads() > 0)
            return true;
        UInt64 next = NextIdleWakeTime();
        if (next == 0)
            return false;
        WaitForSleepersUntil(next);
    }
}

UInt64 CThread::NextIdleWakeTime()
{
    UInt64 now = Now();
    UInt64 next = 0;
    for (const auto& [thread, wake] : sWakeUpList) {
        UInt64 time = wake;
        auto condition = sSleepConditions.find(thread);
        // Under the virtual clock nothing can arrive while the clock moves on: the sleeper looks every period.
        if (condition != sSleepConditions.end() && condition->second.descriptor >= 0 && condition->second.until > now
            && !toolbox::UsingVirtualClock())
            time = std::max(wake, condition->second.until);
        if (time > now && (next == 0 || time < next))
            next = time;
    }
    return next;
}

void CThread::WaitForSleepersUntil(UInt64 time)
{
    std::vector<pollfd> descriptors;
    std::vector<ThreadID> sleepers;
    for (const auto& [thread, condition] : sSleepConditions) {
        if (condition.descriptor >= 0 && sWakeUpList.count(thread)) {
            descriptors.push_back({ condition.descriptor, condition.events, 0 });
            sleepers.push_back(thread);
        }
    }
    UInt64 now = Now();
    if (descriptors.empty() || toolbox::UsingVirtualClock() || time <= now) {
        WaitUntil(time);
        return;
    }
    UInt64 wait = time - now;
    timespec timeout { time_t(wait / 1000000), long(wait % 1000000) * 1000 };
    if (::ppoll(descriptors.data(), descriptors.size(), &timeout, nullptr) <= 0)
        return;
    now = Now();
    for (size_t n = 0; n < descriptors.size(); ++n) {
        if (descriptors[n].revents != 0)
            sWakeUpList[sleepers[n]] = now;
    }
}

void* CThread::ThreadEntryGlue(void* param)
{
    auto* thread = static_cast<CThread*>(param);
    try {
        thread->ThreadEntry();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        thread->itsThread = kNoThreadID;
        thread->itsDone = true;
    }
    return nullptr;
}

void CThread::SwitchingInGlue(ThreadID, void* param)
{
    static_cast<CThread*>(param)->SwitchingIn();
}

void CThread::SwitchingOutGlue(ThreadID, void* param)
{
    static_cast<CThread*>(param)->SwitchingOut();
}

void StopMainThread()
{
    ThreadID caller = CThread::GetCurrentThreadID();
    ThreadState state = kReadyThreadState;
    FailIfOSErr(GetThreadState(kApplicationThreadID, &state));
    if (caller == kApplicationThreadID || state != kReadyThreadState)
        return;
    FailIfOSErr(SetThreadState(kApplicationThreadID, kStoppedThreadState, caller));
}

void RestartMainThread()
{
    ThreadState state = kReadyThreadState;
    FailIfOSErr(GetThreadState(kApplicationThreadID, &state));
    if (state == kStoppedThreadState)
        FailIfOSErr(SetThreadState(kApplicationThreadID, kReadyThreadState, kNoThreadID));
}
