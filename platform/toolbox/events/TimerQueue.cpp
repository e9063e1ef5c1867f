/*
 * Keeps timed callbacks in two maps under one mutex: queue, ordered by due time and sequence, and
 * scheduled, which finds a key's place in queue. Schedule, Cancel and TakeDue change both
 * together, so a key has at most one entry. RunDue takes entries out one at a time and calls each
 * with the mutex free, so a callback may schedule or cancel work.
 */
#include "toolbox/events/TimerQueue.h"

#include "toolbox/base/Clock.h"

namespace toolbox {

TimerQueue& TimerQueue::Shared()
{
    static TimerQueue* queue = new TimerQueue;
    return *queue;
}

void TimerQueue::Schedule(void* key, UInt64 due, FireProc fire)
{
    std::lock_guard guard(lock);
    auto old = scheduled.find(key);
    if (old != scheduled.end())
        queue.erase(old->second);
    When when { due, ++sequence };
    queue[when] = Entry { fire, key, due };
    scheduled[key] = when;
}

bool TimerQueue::Cancel(void* key)
{
    std::lock_guard guard(lock);
    auto old = scheduled.find(key);
    if (old == scheduled.end())
        return false;
    queue.erase(old->second);
    scheduled.erase(old);
    return true;
}

bool TimerQueue::Due(void* key, UInt64& due)
{
    std::lock_guard guard(lock);
    auto found = scheduled.find(key);
    if (found == scheduled.end())
        return false;
    due = found->second.first;
    return true;
}

bool TimerQueue::Earliest(UInt64& due)
{
    std::lock_guard guard(lock);
    if (queue.empty())
        return false;
    due = queue.begin()->first.first;
    return true;
}

bool TimerQueue::TakeDue(UInt64 now, UInt64 lastSequence, Entry& entry)
{
    std::lock_guard guard(lock);
    for (auto it = queue.begin(); it != queue.end() && it->first.first <= now; ++it) {
        // A higher sequence means scheduled since RunDue began; without the skip, a callback that
        // reschedules itself already due would keep RunDue looping.
        if (it->first.second > lastSequence)
            continue;
        entry = it->second;
        scheduled.erase(entry.key);
        queue.erase(it);
        return true;
    }
    return false;
}

void TimerQueue::RunDue()
{
    UInt64 now = UpTimeMicroseconds();
    UInt64 lastSequence;
    {
        std::lock_guard guard(lock);
        lastSequence = sequence;
    }
    Entry entry;
    while (TakeDue(now, lastSequence, entry))
        entry.fire(entry.key, entry.due);
}

} // namespace toolbox
