#pragma once

// The process's one queue of posted events. Posting may come from any thread; everything else runs on the
// main thread. Besides real events the queue carries mouse
// movements (kMouseMoveRecord, never delivered as events) so that the mouse follows a posted drag in
// order. When full, the oldest record makes room, as the Mac's queue does.

#include "toolbox/events/Events.h"

#include <deque>
#include <mutex>

namespace toolbox {

constexpr EventKind kMouseMoveRecord = 0x7FFF;
constexpr size_t kEventQueueCapacity = 8192;

// The bit of an event mask that accepts an event kind (0 for kinds no mask names).
EventMask MaskOfKind(EventKind kind);

class EventQueue {
public:
    static EventQueue& Shared();

    void Post(const EventRecord& record);
    // The first event the mask accepts. With remove, the event and the mouse movements queued before it
    // leave the queue; *moves (when given) receives those movements' places, oldest first.
    bool Find(EventMask mask, EventRecord* event, bool remove, std::deque<Point>* moves);
    // The record at the front, movements included.
    bool Front(EventRecord* record);
    void PopFront();
    // Removes the first event (not a movement) for which matches is true.
    template <typename Predicate> bool RemoveFirst(Predicate matches, EventRecord* removed);
    void Flush(EventMask whichMask, EventMask stopMask);
    void Clear();
    // How many records were ever posted: a waiter takes it before it looks at the queue, so that a post that
    // comes in between still ends its wait.
    UInt64 PostCount();
    // Waits until a record is posted after postCount, the monotonic clock reaches untilMicroseconds (up-time),
    // a signal handler wakes the queue or, when descriptor is not -1, the descriptor has input to read.
    void WaitForPost(UInt64 untilMicroseconds, UInt64 postCount, int descriptor = -1);
    // Ends a wait from a signal handler (async-signal-safe).
    void WakeFromSignal();

private:
    EventQueue();

    std::mutex mMutex;
    std::deque<EventRecord> mRecords;
    UInt64 mPostCount = 0;
    // Written by every post and by signal handlers: a wait polls it with the input descriptor.
    int mWakeDescriptor = -1;
};

template <typename Predicate> bool EventQueue::RemoveFirst(Predicate matches, EventRecord* removed)
{
    std::lock_guard lock(mMutex);
    for (auto it = mRecords.begin(); it != mRecords.end(); ++it) {
        if (it->what != kMouseMoveRecord && matches(*it)) {
            *removed = *it;
            mRecords.erase(it);
            return true;
        }
    }
    return false;
}

} // namespace toolbox
