#pragma once

// The one queue of timed work that the event loop runs: Time Manager tasks and event-loop timers, in the order
// in which they fall due, on the application thread.

#include "toolbox/base/MacTypes.h"

#include <map>
#include <mutex>
#include <utility>

namespace toolbox {

class TimerQueue {
public:
    // Called with the key and the time at which it was due.
    typedef void (*FireProc)(void* key, UInt64 due);

    static TimerQueue& Shared();

    // Schedules key at due (up-time in microseconds), replacing any earlier schedule of it.
    void Schedule(void* key, UInt64 due, FireProc fire);
    // Answers false when key was not scheduled.
    bool Cancel(void* key);
    bool Due(void* key, UInt64& due);
    // False when nothing is scheduled.
    bool Earliest(UInt64& due);
    // Fires everything due at the time of the call, earliest first (equal times in scheduling order). Work
    // scheduled while it runs waits for the next call, so each key fires at most once a call.
    void RunDue();

private:
    struct Entry {
        FireProc fire;
        void* key;
        UInt64 due;
    };
    // Ordered by due time, then by scheduling sequence.
    typedef std::pair<UInt64, UInt64> When;

    bool TakeDue(UInt64 now, UInt64 lastSequence, Entry& entry);

    std::mutex lock;
    std::map<When, Entry> queue;
    std::map<void*, When> scheduled;
    UInt64 sequence = 0;
};

} // namespace toolbox
