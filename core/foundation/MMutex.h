#pragma once

#include "toolbox/events/Threads.h"

#include <deque>

// A recursive mutex for cooperative threads. Waiting threads are stopped and served first in, first out: the
// unlocking owner hands the mutex to the first of them and yields straight to it. Its test-and-take needs no
// atomic operation, since no thread switch can happen inside it.
class MMutex {
public:
    MMutex();
    MMutex(const MMutex&) = delete;
    MMutex& operator=(const MMutex&) = delete;

    void Lock();
    // Only the owner may unlock; anyone else, or unlocking a free mutex, is a failed assertion.
    void Unlock();
    // True when the caller now holds the mutex; never waits.
    bool TryLock();

    ThreadID GetOwner() const { return owner; }
    SInt32 GetLockCount() const { return lockCount; }

private:
    // The mutex has just become free: the first waiting thread, if any, becomes its owner and runs.
    void HandOver();
    // A waiting thread leaves Lock by an exception (it is being disposed of).
    void Abandon(ThreadID self);

    ThreadID owner;
    SInt32 lockCount;
    std::deque<ThreadID> waiting;
};
