#pragma once

// The process's one queue of posted events. Posting may come from any thread (the X11 window posts from
// its own); everything else runs on the main thread. Besides real events the queue carries mouse
// movements (kMouseMoveRecord, never delivered as events) so that the mouse follows a posted drag in
// order. When full, the oldest record makes room, as the Mac's queue does.

#include "toolbox/events/Events.h"

#include <condition_variable>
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
    // Waits until something is posted, the monotonic clock reaches untilMicroseconds (up-time) or, when
    // descriptor is not -1, the descriptor has input to read.
    void WaitForPost(UInt64 untilMicroseconds, int descriptor = -1);

private:
    void WaitForPostOrInput(UInt64 untilMicroseconds, int descriptor);

    std::mutex mMutex;
    std::condition_variable mPosted;
    std::deque<EventRecord> mRecords;
    UInt64 mPostCount = 0;
    // Wakes a wait on a descriptor: written by a post while such a wait is on.
    int mWakeDescriptor = -1;
    int mDescriptorWaits = 0;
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
