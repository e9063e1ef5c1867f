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
    // The hand's next action on the mouse: the first movement, press or release, whatever other events lie
    // before it (a key pressed during a drag does not hold the mouse up). Take removes it.
    bool NextOfHand(EventRecord* record);
    void TakeNextOfHand();
    // The button as the last press or release posted left it, even when that record has left the queue
    // unseen (flushed, or pushed out of a full queue).
    bool HandDown();
    // Removes the first event (not a movement) for which matches is true.
    template <typename Predicate> bool RemoveFirst(Predicate matches, EventRecord* removed);
    // The same, looking no further than the first event for which stop is true.
    template <typename Predicate, typename Stop>
    bool RemoveFirstBefore(Predicate matches, Stop stop, EventRecord* removed);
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
    bool mHandDown = false;
    // Written by every post and by signal handlers: a wait polls it with the input descriptor.
    int mWakeDescriptor = -1;
};

template <typename Predicate> bool EventQueue::RemoveFirst(Predicate matches, EventRecord* removed)
{
    return RemoveFirstBefore(matches, [](const EventRecord&) { return false; }, removed);
}

template <typename Predicate, typename Stop>
bool EventQueue::RemoveFirstBefore(Predicate matches, Stop stop, EventRecord* removed)
{
    std::lock_guard lock(mMutex);
    for (auto it = mRecords.begin(); it != mRecords.end(); ++it) {
        if (it->what == kMouseMoveRecord)
            continue;
        if (stop(*it))
            return false;
        if (matches(*it)) {
            *removed = *it;
            mRecords.erase(it);
            return true;
        }
    }
    return false;
}

} // namespace toolbox
