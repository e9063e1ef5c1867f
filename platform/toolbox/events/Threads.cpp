/*
 * Runs cooperative threads on native ones by passing a baton, the scheduler's `running` pointer. A
 * switch points it at the chosen record, notifies that record's condition variable and waits on
 * the caller's own, all under one mutex. NewThread makes a record, ThreadBody carries it through
 * its life, and EndThread takes it off the list and passes the baton on. Callbacks run with the
 * mutex released, so they can call back into these functions. Disposal is a flag that turns into
 * an exception at a switch point of the disposed thread.
 */
#include "toolbox/events/Threads.h"

#include "toolbox/base/MacErrors.h"
#include "toolbox/events/NativeThread.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

constexpr Size kDefaultStackSize = 1024 * 1024;
// Our frames are larger than those the requested sizes were measured for; sanitizers larger still.
constexpr Size kSmallestStackSize = 256 * 1024;

// Owned jointly by the scheduler's list and by ThreadBody on the native thread's stack, so it
// outlives its removal from the list until that function returns. The scheduler's lock guards the
// fields that change.
struct ThreadRecord {
    ThreadID id = kNoThreadID;
    ThreadState state = kReadyThreadState;
    ThreadEntryProcPtr entry = nullptr;
    void* param = nullptr;
    void** resultOut = nullptr;
    ThreadSwitchProcPtr switchIn = nullptr;
    void* switchInParam = nullptr;
    ThreadSwitchProcPtr switchOut = nullptr;
    void* switchOutParam = nullptr;
    ThreadTerminationProcPtr terminator = nullptr;
    void* terminatorParam = nullptr;
    // Nesting depth of critical sections; above 0, YieldTo returns without switching.
    int critical = 0;
    bool stopPending = false; // stopped itself inside a critical section
    bool idling = false; // running the idle procedure: its own state changes switch nothing
    // Find by number no longer reports the thread, and its next switch point throws
    // ThreadDisposal.
    bool disposed = false;
    bool ended = false;
    // Takes the place of the entry's own result in EndThread.
    void* disposeResult = nullptr;
    ThreadRecord* handBack = nullptr; // the thread that disposed this one, resumed once it has unwound
    std::condition_variable turn;
};

struct Scheduler {
    std::mutex lock;
    std::vector<std::shared_ptr<ThreadRecord>> threads; // creation order; the application thread first
    // The baton. Each waiting thread tests this pointer, so changing it without notifying the new
    // holder would leave all of them asleep.
    ThreadRecord* running = nullptr;
    ThreadRecord* application = nullptr;
    // Starts at 3, because 0, 1 and 2 mean no thread, the current thread and the application
    // thread.
    ThreadID nextID = kApplicationThreadID + 1;
    toolbox::ThreadIdleProc idle = nullptr;
    toolbox::ThreadReadyProc ready = nullptr;
};

// Never destroyed: threads may still wait on it while the process exits.
Scheduler& TheScheduler()
{
    static Scheduler* scheduler = new Scheduler;
    return *scheduler;
}

// Stays null on native threads that have no record here, which is how the public calls know to
// answer threadProtocolErr.
thread_local ThreadRecord* tSelf = nullptr;

typedef std::unique_lock<std::mutex> Lock;

bool BindApplicationThread()
{
    Scheduler& s = TheScheduler();
    std::lock_guard guard(s.lock);
    auto application = std::make_shared<ThreadRecord>();
    application->id = kApplicationThreadID;
    application->state = kRunningThreadState;
    s.threads.push_back(application);
    s.running = s.application = tSelf = application.get();
    return true;
}

// Exists for its initializer, which runs while the library loads and so makes the loading thread
// the application thread.
[[maybe_unused]] const bool kApplicationThreadBound = BindApplicationThread();

bool IsLive(const ThreadRecord* record)
{
    return record && !record->ended;
}

ThreadRecord* Find(ThreadID id)
{
    // The caller's own record is found this way even after it has been disposed, unlike in the
    // search by number below.
    if (id == kCurrentThreadID)
        return tSelf;
    for (auto& record : TheScheduler().threads) {
        if (record->id == id && !record->disposed && !record->ended)
            return record.get();
    }
    return nullptr;
}

bool IsReady(const ThreadRecord* record)
{
    return IsLive(record) && record->state == kReadyThreadState;
}

// The next ready thread after `after` in creation order, coming round to `after` itself last.
ThreadRecord* NextReady(const ThreadRecord* after)
{
    auto& threads = TheScheduler().threads;
    std::size_t count = threads.size();
    auto at = std::find_if(threads.begin(), threads.end(), [after](auto& r) { return r.get() == after; });
    // With threads A, B, C and `after` = B, start is 1 and the steps visit C, A, B. A record that
    // is not in the list starts at the last place, so the search begins with the first thread. The
    // list is never empty, since DisposeThread refuses the application thread.
    std::size_t start = at == threads.end() ? count - 1 : std::size_t(at - threads.begin());
    for (std::size_t step = 1; step <= count; ++step) {
        ThreadRecord* candidate = threads[(start + step) % count].get();
        if (IsReady(candidate))
            return candidate;
    }
    return nullptr;
}

void RunSwitcher(Lock& lock, ThreadSwitchProcPtr proc, ThreadID id, void* param)
{
    if (!proc)
        return;
    // The mutex is not recursive, so a procedure that called a function here with it held would
    // deadlock.
    lock.unlock();
    try {
        proc(id, param);
    } catch (...) {
        // A switcher runs between two threads; nothing can receive its failure.
    }
    lock.lock();
}

// Tells the ready procedure, with the lock let go meanwhile: only the caller runs, so nothing changes.
void NoteMadeReady(Lock& lock)
{
    toolbox::ThreadReadyProc ready = TheScheduler().ready;
    if (!ready)
        return;
    lock.unlock();
    ready();
    lock.lock();
}

// Only marks and notifies: next cannot go on until the caller lets go of the mutex, by waiting in
// SwitchTo or by returning from ThreadBody. One notification is enough, as only the record's own
// thread waits on its `turn`.
void Hand(ThreadRecord* next)
{
    TheScheduler().running = next;
    next->state = kRunningThreadState;
    next->turn.notify_one();
}

// Gives the baton to next and waits until it comes back. The caller has set its own state.
void SwitchTo(Lock& lock, ThreadRecord* self, ThreadRecord* next)
{
    // The switch-out procedure runs while self still holds the baton, and the switch-in procedure
    // below once it holds it again, so both run on the thread they are about.
    RunSwitcher(lock, self->switchOut, self->id, self->switchOutParam);
    Hand(next);
    // The test guards against spurious wakeups.
    self->turn.wait(lock, [self] { return TheScheduler().running == self; });
    self->state = kRunningThreadState;
    RunSwitcher(lock, self->switchIn, self->id, self->switchInParam);
}

// The thread to run after self, which has stopped or ended.
ThreadRecord* PickAfterBlock(Lock& lock, ThreadRecord* self, ThreadRecord* suggested)
{
    Scheduler& s = TheScheduler();
    // suggested may be null here, which IsReady answers with false.
    if (suggested != self && IsReady(suggested))
        return suggested;
    for (;;) {
        if (ThreadRecord* next = NextReady(self))
            return next;
        if (!s.idle || self->idling)
            break;
        toolbox::ThreadIdleProc idle = s.idle;
        // While this is set, yields made by the idle procedure return at once and its own state
        // changes are only recorded, so the search is not entered a second time from inside it.
        self->idling = true;
        lock.unlock();
        bool progressed = false;
        try {
            progressed = idle();
        } catch (...) {
        }
        lock.lock();
        self->idling = false;
        // Progress is only a claim, so a true answer leads to another search and not straight to a
        // switch.
        if (!progressed)
            break;
    }
    // Chosen even when it is stopped. It can be self, which BlockSelf handles.
    return s.application;
}

void BlockSelf(Lock& lock, ThreadRecord* self, ThreadRecord* suggested)
{
    ThreadRecord* next = PickAfterBlock(lock, self, suggested);
    // Self is the answer when the idle procedure made it ready again, or when it is the
    // application thread and nothing else can run. It then simply goes on, without switchers.
    if (next == self)
        self->state = kRunningThreadState;
    else
        SwitchTo(lock, self, next);
}

void YieldTo(Lock& lock, ThreadRecord* self, ThreadRecord* suggested)
{
    if (self->critical > 0 || self->idling)
        return;
    // Self is still marked running, so NextReady passes over it and null means that nobody else
    // wants a turn. Marking it ready before this search could make it switch to itself.
    ThreadRecord* next = suggested != self && IsReady(suggested) ? suggested : NextReady(self);
    if (!next)
        return;
    self->state = kReadyThreadState;
    SwitchTo(lock, self, next);
}

// A disposed thread unwinds at its switch points, but never while it is already unwinding.
void UnwindIfDisposed(Lock& lock, const ThreadRecord* self)
{
    // An exception thrown out of a destructor while another is unwinding the stack would terminate
    // the process.
    if (self->disposed && std::uncaught_exceptions() == 0) {
        lock.unlock();
        throw toolbox::ThreadDisposal();
    }
}

// The last thing a thread does under the lock. It hands the baton on without waiting for it back,
// and ThreadBody then returns.
void EndThread(Lock& lock, ThreadRecord* self, void* result)
{
    if (self->disposed)
        result = self->disposeResult;
    // Stored before the terminator runs, so the terminator can already read it.
    if (self->resultOut)
        *self->resultOut = result;
    if (self->terminator) {
        ThreadTerminationProcPtr terminator = self->terminator;
        lock.unlock();
        try {
            terminator(self->id, self->terminatorParam);
        } catch (...) {
        }
        lock.lock();
    }
    // From here IsReady is false for self, so the searches below cannot pick the ending thread.
    self->ended = true;
    Scheduler& s = TheScheduler();
    // The disposing thread may itself have ended and its record been freed, so the pointer is
    // compared with the list before anything is read through it.
    bool handBackLive = std::any_of(
        s.threads.begin(), s.threads.end(), [self](auto& r) { return r.get() == self->handBack && IsReady(r.get()); });
    ThreadRecord* next = handBackLive ? self->handBack : PickAfterBlock(lock, self, nullptr);
    // Removed only after the choice, because NextReady counts from self's place in the list.
    // Erased earlier, the search would start again from the first thread and upset the turns.
    std::erase_if(s.threads, [self](auto& r) { return r.get() == self; });
    Hand(next);
}

void ThreadBody(void* argument)
{
    // Takes over the heap-allocated pointer that NewThread made; from here the local copy keeps
    // the record alive.
    std::shared_ptr<ThreadRecord> record(std::move(*static_cast<std::shared_ptr<ThreadRecord>*>(argument)));
    delete static_cast<std::shared_ptr<ThreadRecord>*>(argument);
    ThreadRecord* self = tSelf = record.get();
    Lock lock(TheScheduler().lock);
    // A new thread sleeps here until its first turn, however early the native thread starts.
    self->turn.wait(lock, [self] { return TheScheduler().running == self; });
    self->state = kRunningThreadState;
    void* result = nullptr;
    // A thread disposed before its first turn runs neither its switch-in procedure nor its entry,
    // yet still stores the dispose result and runs its terminator.
    if (!self->disposed) {
        RunSwitcher(lock, self->switchIn, self->id, self->switchInParam);
        lock.unlock();
        try {
            result = self->entry(self->param);
        } catch (...) {
            // Disposal, or a failure that nothing on this thread took: the thread ends either way.
        }
        lock.lock();
    }
    EndThread(lock, self, result);
}

} // namespace

// These UPPs are the plain function pointers, so making one allocates nothing and the Dispose
// functions have nothing to free.
ThreadEntryUPP NewThreadEntryUPP(ThreadEntryProcPtr userRoutine)
{
    return userRoutine;
}

ThreadSwitchUPP NewThreadSwitchUPP(ThreadSwitchProcPtr userRoutine)
{
    return userRoutine;
}

ThreadTerminationUPP NewThreadTerminationUPP(ThreadTerminationProcPtr userRoutine)
{
    return userRoutine;
}

void DisposeThreadEntryUPP(ThreadEntryUPP)
{
}

void DisposeThreadSwitchUPP(ThreadSwitchUPP)
{
}

void DisposeThreadTerminationUPP(ThreadTerminationUPP)
{
}

OSErr NewThread(ThreadStyle threadStyle, ThreadEntryTPP threadEntry, void* threadParam, Size stackSize,
    ThreadOptions options, void** threadResult, ThreadID* threadMade)
{
    if (threadStyle != kCooperativeThread || !threadEntry || !threadMade || stackSize < 0)
        return paramErr;
    Scheduler& s = TheScheduler();
    Lock lock(s.lock);
    if (!tSelf)
        return threadProtocolErr;
    auto record = std::make_shared<ThreadRecord>();
    record->id = s.nextID++;
    // kNewSuspend is the only option that is looked at; the others are accepted without effect.
    record->state = (options & kNewSuspend) ? kStoppedThreadState : kReadyThreadState;
    record->entry = threadEntry;
    record->param = threadParam;
    record->resultOut = threadResult;
    // A request of 65536 bytes becomes 262144, and 0 becomes 1048576.
    Size size = stackSize == 0 ? kDefaultStackSize : std::max(stackSize, kSmallestStackSize);
    // Belongs to ThreadBody once the native thread has started; only a failed start leaves it to
    // be deleted here.
    auto* handOver = new std::shared_ptr<ThreadRecord>(record);
    if (!toolbox::StartNativeThread(std::size_t(size), ThreadBody, handOver)) {
        delete handOver;
        return memFullErr;
    }
    // Listed only after the start succeeded, so a failure leaves no record behind, just an unused
    // number.
    s.threads.push_back(record);
    *threadMade = record->id;
    // Comes after the ID is stored and the record listed, since the ready procedure runs with the
    // lock released and may look at both.
    if (record->state == kReadyThreadState)
        NoteMadeReady(lock);
    return noErr;
}

OSErr DisposeThread(ThreadID threadToDump, void* threadResult, Boolean)
{
    Scheduler& s = TheScheduler();
    Lock lock(s.lock);
    ThreadRecord* self = tSelf;
    if (!self)
        return threadProtocolErr;
    ThreadRecord* target = Find(threadToDump);
    if (!target)
        return threadNotFoundErr;
    if (target == s.application)
        return threadProtocolErr;
    // From now on a second DisposeThread with this number gets threadNotFoundErr.
    target->disposed = true;
    target->disposeResult = threadResult;
    // Normally throws out of this call; noErr is returned only when the thread is already
    // unwinding from an exception.
    if (target == self) {
        UnwindIfDisposed(lock, self);
        return noErr;
    }
    // Even a stopped thread is made ready, because it needs a turn to unwind its own stack.
    target->state = kReadyThreadState;
    target->handBack = self;
    // In a critical section or the idle procedure no switch may happen, so the target stays ready
    // and unwinds on a later turn.
    if (self->critical == 0 && !self->idling) {
        self->state = kReadyThreadState;
        SwitchTo(lock, self, target);
        // Another thread may have disposed the caller while it waited.
        UnwindIfDisposed(lock, self);
    }
    return noErr;
}

OSErr YieldToThread(ThreadID suggestedThread)
{
    Lock lock(TheScheduler().lock);
    ThreadRecord* self = tSelf;
    if (!self)
        return threadProtocolErr;
    // A number that Find does not know becomes null, so the call acts as a yield to any thread and
    // not as an error.
    YieldTo(lock, self, suggestedThread == kNoThreadID ? nullptr : Find(suggestedThread));
    UnwindIfDisposed(lock, self);
    return noErr;
}

OSErr YieldToAnyThread()
{
    return YieldToThread(kNoThreadID);
}

OSErr GetCurrentThread(ThreadID* currentThreadID)
{
    if (!currentThreadID)
        return paramErr;
    // No lock is needed: tSelf belongs to the calling thread, and an ID does not change once its
    // thread has started.
    if (!tSelf)
        return threadProtocolErr;
    *currentThreadID = tSelf->id;
    return noErr;
}

OSErr GetThreadState(ThreadID threadToGet, ThreadState* threadState)
{
    if (!threadState)
        return paramErr;
    Lock lock(TheScheduler().lock);
    if (!tSelf)
        return threadProtocolErr;
    ThreadRecord* target = Find(threadToGet);
    if (!target)
        return threadNotFoundErr;
    *threadState = target->state;
    return noErr;
}

OSErr SetThreadState(ThreadID threadToSet, ThreadState newState, ThreadID suggestedThread)
{
    if (newState > kRunningThreadState)
        return paramErr;
    Lock lock(TheScheduler().lock);
    ThreadRecord* self = tSelf;
    if (!self)
        return threadProtocolErr;
    ThreadRecord* target = Find(threadToSet);
    if (!target)
        return threadNotFoundErr;
    ThreadRecord* suggested = suggestedThread == kNoThreadID ? nullptr : Find(suggestedThread);
    if (target != self) {
        // Another thread is never marked running from here. It becomes ready, and for
        // kRunningThreadState the YieldTo below offers it the turn, which a critical section or
        // the idle procedure can hold back.
        target->state = newState == kStoppedThreadState ? kStoppedThreadState : kReadyThreadState;
        if (newState != kStoppedThreadState)
            NoteMadeReady(lock);
        if (newState == kRunningThreadState)
            YieldTo(lock, self, target);
    } else if (self->idling) {
        // Only noted; PickAfterBlock sees the new state when the idle procedure returns true.
        self->state = newState == kStoppedThreadState ? kStoppedThreadState : kReadyThreadState;
    } else if (newState == kStoppedThreadState) {
        // In a critical section the thread goes on executing while marked stopped, and
        // ThreadEndCritical makes the switch.
        self->state = kStoppedThreadState;
        if (self->critical > 0)
            self->stopPending = true;
        else
            BlockSelf(lock, self, suggested);
    } else if (newState == kReadyThreadState) {
        // Making oneself ready is a yield. Asking for the running state changes nothing, since the
        // caller already runs.
        YieldTo(lock, self, suggested);
    }
    UnwindIfDisposed(lock, self);
    return noErr;
}

OSErr ThreadBeginCritical()
{
    Lock lock(TheScheduler().lock);
    if (!tSelf)
        return threadProtocolErr;
    ++tSelf->critical;
    return noErr;
}

OSErr ThreadEndCritical()
{
    Lock lock(TheScheduler().lock);
    ThreadRecord* self = tSelf;
    if (!self || self->critical == 0)
        return threadProtocolErr;
    // Only leaving the outermost section acts on a pending stop; going from depth 2 to 1 does not.
    if (--self->critical == 0 && self->stopPending) {
        self->stopPending = false;
        if (self->state == kStoppedThreadState && !self->idling)
            BlockSelf(lock, self, nullptr);
    }
    return noErr;
}

OSErr SetThreadSwitcher(ThreadID thread, ThreadSwitchTPP threadSwitcher, void* switchProcParam, Boolean inOrOut)
{
    Lock lock(TheScheduler().lock);
    if (!tSelf)
        return threadProtocolErr;
    ThreadRecord* target = Find(thread);
    if (!target)
        return threadNotFoundErr;
    // True sets the procedure for being switched in, false the one for being switched out. A null
    // procedure removes it, as RunSwitcher passes over null.
    if (inOrOut) {
        target->switchIn = threadSwitcher;
        target->switchInParam = switchProcParam;
    } else {
        target->switchOut = threadSwitcher;
        target->switchOutParam = switchProcParam;
    }
    return noErr;
}

OSErr SetThreadTerminator(ThreadID thread, ThreadTerminationTPP threadTerminator, void* terminationProcParam)
{
    Lock lock(TheScheduler().lock);
    if (!tSelf)
        return threadProtocolErr;
    ThreadRecord* target = Find(thread);
    if (!target)
        return threadNotFoundErr;
    target->terminator = threadTerminator;
    target->terminatorParam = terminationProcParam;
    return noErr;
}

OSErr GetDefaultThreadStackSize(ThreadStyle threadStyle, Size* stackSize)
{
    if (threadStyle != kCooperativeThread || !stackSize)
        return paramErr;
    *stackSize = kDefaultStackSize;
    return noErr;
}

namespace toolbox {

void SetThreadIdleProc(ThreadIdleProc proc)
{
    Scheduler& s = TheScheduler();
    std::lock_guard guard(s.lock);
    s.idle = proc;
}

bool OnApplicationThread()
{
    // Needs no lock, because `application` is written once, while the library loads.
    return tSelf && tSelf == TheScheduler().application;
}

ThreadReadyProc SetThreadReadyProc(ThreadReadyProc proc)
{
    Scheduler& s = TheScheduler();
    std::lock_guard guard(s.lock);
    return std::exchange(s.ready, proc);
}

bool AnyThreadReady()
{
    Scheduler& s = TheScheduler();
    std::lock_guard guard(s.lock);
    // The thread that is running is marked so and therefore does not count as ready.
    return std::any_of(
        s.threads.begin(), s.threads.end(), [&s](auto& r) { return r.get() != s.application && IsReady(r.get()); });
}

} // namespace toolbox
