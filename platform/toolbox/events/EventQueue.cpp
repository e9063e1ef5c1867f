/*
 * Holds posted records in arrival order in one mutex-guarded deque and wakes a waiting reader
 * through an eventfd. Readers look up or remove events by mask, or follow the mouse records alone.
 * Movements never match a mask; they leave with a later event that is removed, or when taken one
 * by one. A reader notes PostCount, searches, and passes that count to WaitForPost if it found
 * nothing.
 */
#include "toolbox/events/EventQueue.h"

#include "toolbox/base/Clock.h"

#include <algorithm>

#include <poll.h>
#include <sys/eventfd.h>

namespace toolbox {

EventMask MaskOfKind(EventKind kind)
{
    // Kind 23 does not fit a 16-bit mask, so it borrows bit 10 (0x0400). Kind 10 must therefore
    // give 0 below, or it would pass as a high-level event.
    if (kind == kHighLevelEvent)
        return highLevelEventMask;
    if (kind >= 16 || kind == 9 || kind == 10)
        return 0;
    return EventMask(1u << kind);
}

// Non-blocking, so that draining an unsignalled counter returns at once. If creation fails, the
// descriptor is -1 and waits fall back to short timeouts.
EventQueue::EventQueue()
    : mWakeDescriptor(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

EventQueue& EventQueue::Shared()
{
    static EventQueue queue;
    return queue;
}

void EventQueue::Post(const EventRecord& record)
{
    {
        std::lock_guard lock(mMutex);
        if (mRecords.size() >= kEventQueueCapacity)
            mRecords.pop_front();
        mRecords.push_back(record);
        // Counts posts rather than records, because a post to a full queue leaves the size
        // unchanged.
        ++mPostCount;
        if (record.what == mouseDown || record.what == mouseUp)
            mHandDown = record.what == mouseDown;
    }
    WakeFromSignal();
}

UInt64 EventQueue::PostCount()
{
    std::lock_guard lock(mMutex);
    return mPostCount;
}

void EventQueue::WakeFromSignal()
{
    // Takes no lock: a signal may interrupt a thread that already holds mMutex, and locking here
    // could then deadlock.
    if (mWakeDescriptor >= 0)
        eventfd_write(mWakeDescriptor, 1);
}

bool EventQueue::Find(EventMask mask, EventRecord* event, bool remove, std::deque<Point>* moves)
{
    std::lock_guard lock(mMutex);
    auto found = std::find_if(mRecords.begin(), mRecords.end(),
        [&](const EventRecord& record) { return record.what != kMouseMoveRecord && (MaskOfKind(record.what) & mask); });
    if (found == mRecords.end())
        return false;
    *event = *found;
    if (!remove)
        return true;
    // Taking the press from move A, key, move B, press hands A and B to moves and keeps only the
    // key.
    std::deque<EventRecord> kept;
    for (auto it = mRecords.begin(); it != found; ++it) {
        if (it->what != kMouseMoveRecord)
            kept.push_back(*it);
        else if (moves)
            moves->push_back(it->where);
    }
    kept.insert(kept.end(), found + 1, mRecords.end());
    mRecords.swap(kept);
    return true;
}

bool EventQueue::Front(EventRecord* record)
{
    std::lock_guard lock(mMutex);
    if (mRecords.empty())
        return false;
    *record = mRecords.front();
    return true;
}

void EventQueue::PopFront()
{
    std::lock_guard lock(mMutex);
    if (!mRecords.empty())
        mRecords.pop_front();
}

namespace {

bool IsHandRecord(const EventRecord& record)
{
    return record.what == kMouseMoveRecord || record.what == mouseDown || record.what == mouseUp;
}

} // namespace

bool EventQueue::NextOfHand(EventRecord* record)
{
    std::lock_guard lock(mMutex);
    auto next = std::find_if(mRecords.begin(), mRecords.end(), IsHandRecord);
    if (next == mRecords.end())
        return false;
    *record = *next;
    return true;
}

void EventQueue::TakeNextOfHand()
{
    std::lock_guard lock(mMutex);
    auto next = std::find_if(mRecords.begin(), mRecords.end(), IsHandRecord);
    if (next != mRecords.end())
        mRecords.erase(next);
}

bool EventQueue::HandDown()
{
    std::lock_guard lock(mMutex);
    return mHandDown;
}

void EventQueue::Flush(EventMask whichMask, EventMask stopMask)
{
    std::lock_guard lock(mMutex);
    for (auto it = mRecords.begin(); it != mRecords.end();) {
        // Tested before whichMask, so an event in both masks ends the flush and stays queued. A
        // stopMask of 0 scans the whole queue.
        if (it->what != kMouseMoveRecord && (MaskOfKind(it->what) & stopMask))
            break;
        if (it->what != kMouseMoveRecord && (MaskOfKind(it->what) & whichMask))
            it = mRecords.erase(it);
        else
            ++it;
    }
}

void EventQueue::Clear()
{
    std::lock_guard lock(mMutex);
    mRecords.clear();
    mHandDown = false;
}

void EventQueue::WaitForPost(UInt64 untilMicroseconds, UInt64 postCount, int descriptor)
{
    UInt64 now = UpTimeMicroseconds();
    if (now >= untilMicroseconds || PostCount() != postCount)
        return;
    UInt64 wait = untilMicroseconds - now;
    // Without the wake descriptor nothing can end the wait early: it lasts a tick at most.
    if (mWakeDescriptor < 0)
        wait = std::min<UInt64>(wait, 1000000 / 60);
    timespec timeout { time_t(wait / 1000000), long(wait % 1000000) * 1000 };
    // A post made after the count check above is not missed: its write leaves the eventfd
    // readable, so ppoll returns at once.
    pollfd fds[2] = { { mWakeDescriptor, POLLIN, 0 }, { descriptor, POLLIN, 0 } };
    ppoll(fds, descriptor >= 0 ? 2 : 1, &timeout, nullptr);
    eventfd_t count;
    // Resets the counter to zero; left readable, it would end every later wait immediately.
    if (mWakeDescriptor >= 0)
        eventfd_read(mWakeDescriptor, &count);
}

} // namespace toolbox
