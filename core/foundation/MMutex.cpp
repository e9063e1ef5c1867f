#include "foundation/MMutex.h"

#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/FailureReporting.h"

#include <algorithm>

MMutex::MMutex()
    : owner(kNoThreadID)
    , lockCount(0)
{
}

void MMutex::Lock()
{
    ThreadID self = CThread::GetCurrentThreadID();
    if (owner == kNoThreadID) {
        owner = self;
        lockCount = 1;
        return;
    }
    if (owner == self) {
        ++lockCount;
        return;
    }
    waiting.push_back(self);
    try {
        while (owner != self) {
            CThread::Yield(0);
            if (owner != self)
                SetThreadState(self, kStoppedThreadState, owner);
        }
    } catch (...) {
        Abandon(self);
        throw;
    }
    ++lockCount;
}

void MMutex::Unlock()
{
    ThreadID self = CThread::GetCurrentThreadID();
    if (owner == kNoThreadID)
        quorvex_assertion_failed("lockCount >= 0", __FILE__, __LINE__);
    QX_ASSERT(owner == self);
    --lockCount;
    QX_ASSERT(lockCount >= 0);
    if (lockCount > 0)
        return;
    owner = kNoThreadID;
    HandOver();
}

bool MMutex::TryLock()
{
    ThreadID self = CThread::GetCurrentThreadID();
    if (owner == kNoThreadID) {
        owner = self;
        lockCount = 1;
        return true;
    }
    if (owner == self) {
        ++lockCount;
        return true;
    }
    return false;
}

void MMutex::HandOver()
{
    if (waiting.empty())
        return;
    ThreadID next = waiting.front();
    waiting.pop_front();
    owner = next;
    FailIfOSErr(SetThreadState(next, kReadyThreadState, next));
    CThread::Yield(next);
}

void MMutex::Abandon(ThreadID self)
{
    std::erase(waiting, self);
    if (owner == self && lockCount == 0) {
        owner = kNoThreadID;
        HandOver();
    }
}
