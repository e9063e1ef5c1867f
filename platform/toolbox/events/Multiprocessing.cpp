/*
 * Gives tasks, queues, semaphores and critical regions IDs that other threads can use and wait on.
 * Objects are registered under their own address; a call looks its ID up, keeps a shared reference
 * while it works and locks the object itself, so a deletion cannot free what another thread still
 * waits on. Blocking calls meet in Await, which a deletion also wakes. A new task goes through
 * ParkedThreads::Run to RunTask, which runs the entry, posts the result to the notify queue and
 * then deletes the ID.
 */
#include "toolbox/events/Multiprocessing.h"

#include "toolbox/base/MacErrors.h"
#include "toolbox/base/UsableProcessors.h"
#include "toolbox/events/ParkedThreads.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr ByteCount kSmallestTaskStack = 256 * 1024;

// The lock guards the changing state of queues, semaphores and regions as well as the deleted
// flag. The virtual destructor also makes the type polymorphic, which the dynamic cast in Lookup
// needs.
struct MPObject {
    virtual ~MPObject() = default;
    std::mutex lock;
    std::condition_variable changed;
    bool deleted = false;
};

struct MessageQueue : MPObject {
    std::deque<std::array<void*, 3>> messages;
};

struct Semaphore : MPObject {
    MPSemaphoreCount value = 0;
    MPSemaphoreCount maximum = 0;
};

struct CriticalRegion : MPObject {
    std::thread::id owner;
    long depth = 0;
};

struct Task : MPObject {
    TaskProc entry = nullptr;
    void* parameter = nullptr;
    MPQueueID notifyQueue = nullptr;
    void* terminationParameter1 = nullptr;
    void* terminationParameter2 = nullptr;
};

// Thrown by MPExit inside a task, caught where the task began.
struct TaskExit {
    OSStatus status;
};

struct Registry {
    std::mutex lock;
    std::map<void*, std::shared_ptr<MPObject>> objects;
};

// Allocated once and not destroyed, so tasks still running while the program exits can go on using
// the registry.
Registry& Objects()
{
    static Registry* registry = new Registry;
    return *registry;
}

thread_local Task* tTask = nullptr;

void* Register(std::shared_ptr<MPObject> object)
{
    void* id = object.get();
    std::lock_guard guard(Objects().lock);
    Objects().objects[id] = std::move(object);
    return id;
}

// An unknown ID, null, or the ID of another kind of object gives an empty pointer: a semaphore's
// ID passed to MPNotifyQueue fails the cast and answers kMPInvalidIDErr.
template <class T> std::shared_ptr<T> Lookup(const void* id)
{
    std::lock_guard guard(Objects().lock);
    auto found = Objects().objects.find(const_cast<void*>(id));
    return found == Objects().objects.end() ? nullptr : std::dynamic_pointer_cast<T>(found->second);
}

// Takes the object out of the registry and wakes everyone waiting on it.
template <class T> OSStatus Delete(const void* id)
{
    std::shared_ptr<T> object = Lookup<T>(id);
    if (!object)
        return kMPInvalidIDErr;
    {
        std::lock_guard guard(Objects().lock);
        Objects().objects.erase(const_cast<void*>(id));
    }
    // The registry lock is released by now, so the two are not held together. Setting the flag
    // under the object's lock keeps a waiter from missing it between testing its condition and
    // going to sleep.
    std::lock_guard guard(object->lock);
    object->deleted = true;
    object->changed.notify_all();
    return noErr;
}

// 5 gives 5000 microseconds, -250 gives 250. Widening before the arithmetic keeps large timeouts
// from overflowing 32 bits.
std::chrono::microseconds Span(Duration timeout)
{
    return std::chrono::microseconds(timeout >= 0 ? SInt64(timeout) * 1000 : -SInt64(timeout));
}

// The caller's lock is held again on return, so it can act on the ready state before another
// thread does. A zero timeout still tests the condition and succeeds when the object is ready
// already. Deletion wins over readiness: a deleted queue answers kMPDeletedErr even with messages
// left in it.
template <class Ready>
OSStatus Await(MPObject& object, std::unique_lock<std::mutex>& lock, Duration timeout, Ready ready)
{
    auto done = [&] { return object.deleted || ready(); };
    if (timeout == kDurationForever)
        object.changed.wait(lock, done);
    else if (!object.changed.wait_for(lock, Span(timeout), done))
        return kMPTimeoutErr;
    return object.deleted ? OSStatus(kMPDeletedErr) : OSStatus(noErr);
}

void RunTask(void* argument)
{
    std::shared_ptr<Task> task(std::move(*static_cast<std::shared_ptr<Task>*>(argument)));
    delete static_cast<std::shared_ptr<Task>*>(argument);
    tTask = task.get();
    OSStatus status;
    // MPExit arrives here as TaskExit; any other exception becomes kMPTaskAbortedErr instead of
    // leaving the thread's function, which would terminate the program.
    try {
        status = task->entry(task->parameter);
    } catch (const TaskExit& exit) {
        status = exit.status;
    } catch (...) {
        status = kMPTaskAbortedErr;
    }
    tTask = nullptr;
    // The thread is free for the next task before anyone learns of this one's end, so that a task started in
    // answer to the end finds it parked.
    toolbox::ParkedThreads::Release();
    if (task->notifyQueue) {
        MPNotifyQueue(task->notifyQueue, task->terminationParameter1, task->terminationParameter2,
            reinterpret_cast<void*>(std::intptr_t(status)));
    }
    // Comes after the post, so a receiver of the notice may still find the ID registered for a
    // moment.
    Delete<Task>(task.get());
}

} // namespace

Boolean MPLibraryIsLoaded()
{
    return true;
}

ItemCount MPProcessors()
{
    // The processors this process may keep busy (its affinity and its control group's quota), as the worker pool.
    return ItemCount(toolbox::UsableProcessors());
}

ItemCount MPProcessorsScheduled()
{
    return MPProcessors();
}

OSStatus MPCreateTask(TaskProc entryPoint, void* parameter, ByteCount stackSize, MPQueueID notifyQueue,
    void* terminationParameter1, void* terminationParameter2, MPTaskOptions, MPTaskID* task)
{
    if (!entryPoint || !task)
        return paramErr;
    if (notifyQueue && !Lookup<MessageQueue>(notifyQueue))
        return kMPInvalidIDErr;
    auto made = std::make_shared<Task>();
    made->entry = entryPoint;
    made->parameter = parameter;
    made->notifyQueue = notifyQueue;
    made->terminationParameter1 = terminationParameter1;
    made->terminationParameter2 = terminationParameter2;
    // The ID is registered and stored before the thread starts, so the task can be looked up by it
    // from its first step; a failed start undoes both.
    void* id = Register(made);
    *task = static_cast<MPTaskID>(id);
    // A heap copy of the reference crosses the void* argument. RunTask frees it, or this function
    // does when no thread starts.
    auto* handOver = new std::shared_ptr<Task>(made);
    if (!toolbox::ParkedThreads::Run(std::max(stackSize, kSmallestTaskStack), RunTask, handOver)) {
        delete handOver;
        Delete<Task>(id);
        *task = nullptr;
        return kMPInsufficientResourcesErr;
    }
    return noErr;
}

MPTaskID MPCurrentTaskID()
{
    // A Task pointer serves as the ID because MPObject, its only base and the address Register
    // used as key, lies at the same address.
    return reinterpret_cast<MPTaskID>(tTask);
}

void MPExit(OSStatus status)
{
    // The throw unwinds the task's frames, running their destructors, up to RunTask; a catch (...)
    // in the task's own code would stop it on the way.
    if (tTask)
        throw TaskExit { status };
}

void MPYield()
{
    std::this_thread::yield();
}

Boolean MPTaskIsPreemptive(MPTaskID taskID)
{
    if (taskID == kInvalidID)
        return tTask != nullptr;
    return Lookup<Task>(taskID) != nullptr;
}

OSStatus MPCreateQueue(MPQueueID* queue)
{
    if (!queue)
        return paramErr;
    *queue = static_cast<MPQueueID>(Register(std::make_shared<MessageQueue>()));
    return noErr;
}

OSStatus MPDeleteQueue(MPQueueID queue)
{
    return Delete<MessageQueue>(queue);
}

OSStatus MPNotifyQueue(MPQueueID queue, void* param1, void* param2, void* param3)
{
    auto found = Lookup<MessageQueue>(queue);
    if (!found)
        return kMPInvalidIDErr;
    std::lock_guard guard(found->lock);
    found->messages.push_back({ param1, param2, param3 });
    found->changed.notify_one();
    return noErr;
}

OSStatus MPWaitOnQueue(MPQueueID queue, void** param1, void** param2, void** param3, Duration timeout)
{
    auto found = Lookup<MessageQueue>(queue);
    if (!found)
        return kMPInvalidIDErr;
    std::unique_lock lock(found->lock);
    OSStatus status = Await(*found, lock, timeout, [&] { return !found->messages.empty(); });
    if (status != noErr)
        return status;
    // The lock is still held from Await, so the message seen there is still present. Messages
    // leave oldest first.
    std::array<void*, 3> message = found->messages.front();
    found->messages.pop_front();
    void** outs[] = { param1, param2, param3 };
    for (int i = 0; i < 3; ++i) {
        if (outs[i])
            *outs[i] = message[i];
    }
    return noErr;
}

OSStatus MPCreateSemaphore(MPSemaphoreCount maximumValue, MPSemaphoreCount initialValue, MPSemaphoreID* semaphore)
{
    if (!semaphore || initialValue > maximumValue)
        return paramErr;
    auto made = std::make_shared<Semaphore>();
    made->value = initialValue;
    made->maximum = maximumValue;
    *semaphore = static_cast<MPSemaphoreID>(Register(made));
    return noErr;
}

OSStatus MPDeleteSemaphore(MPSemaphoreID semaphore)
{
    return Delete<Semaphore>(semaphore);
}

OSStatus MPSignalSemaphore(MPSemaphoreID semaphore)
{
    auto found = Lookup<Semaphore>(semaphore);
    if (!found)
        return kMPInvalidIDErr;
    std::lock_guard guard(found->lock);
    if (found->value >= found->maximum)
        return kMPInsufficientResourcesErr;
    ++found->value;
    found->changed.notify_one();
    return noErr;
}

OSStatus MPWaitOnSemaphore(MPSemaphoreID semaphore, Duration timeout)
{
    auto found = Lookup<Semaphore>(semaphore);
    if (!found)
        return kMPInvalidIDErr;
    std::unique_lock lock(found->lock);
    // The count is taken under the lock that saw it above 0: with value 1 and two waiters, one
    // takes it and the other keeps waiting.
    OSStatus status = Await(*found, lock, timeout, [&] { return found->value > 0; });
    if (status == noErr)
        --found->value;
    return status;
}

OSStatus MPCreateCriticalRegion(MPCriticalRegionID* criticalRegion)
{
    if (!criticalRegion)
        return paramErr;
    *criticalRegion = static_cast<MPCriticalRegionID>(Register(std::make_shared<CriticalRegion>()));
    return noErr;
}

OSStatus MPDeleteCriticalRegion(MPCriticalRegionID criticalRegion)
{
    return Delete<CriticalRegion>(criticalRegion);
}

OSStatus MPEnterCriticalRegion(MPCriticalRegionID criticalRegion, Duration timeout)
{
    auto found = Lookup<CriticalRegion>(criticalRegion);
    if (!found)
        return kMPInvalidIDErr;
    std::thread::id self = std::this_thread::get_id();
    std::unique_lock lock(found->lock);
    // The owner passes at once: entering twice makes depth 2, and two exits are needed before
    // another thread gets in.
    OSStatus status = Await(*found, lock, timeout, [&] { return found->depth == 0 || found->owner == self; });
    if (status == noErr) {
        found->owner = self;
        ++found->depth;
    }
    return status;
}

OSStatus MPExitCriticalRegion(MPCriticalRegionID criticalRegion)
{
    auto found = Lookup<CriticalRegion>(criticalRegion);
    if (!found)
        return kMPInvalidIDErr;
    std::lock_guard guard(found->lock);
    if (found->depth == 0 || found->owner != std::this_thread::get_id())
        return kMPInsufficientResourcesErr;
    // Waiters are woken only at depth 0, since no other thread could enter earlier.
    if (--found->depth == 0) {
        found->owner = std::thread::id();
        found->changed.notify_one();
    }
    return noErr;
}
