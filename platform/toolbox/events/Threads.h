#pragma once

// Thread Manager: cooperative threads. Exactly one thread runs at a time, and control passes only inside a call
// that yields (YieldToAnyThread, YieldToThread), stops the caller (SetThreadState), ends or disposes a thread.
// Each thread is a native thread with a stack of its own that runs only while it holds the one baton, so
// exceptions, debuggers and sanitizers see ordinary threads. Ready threads take turns in creation order.
//
// The application thread (kApplicationThreadID) is the thread that loaded this library, the process's main
// thread. When the running thread stops itself and no thread is ready, the idle procedure (when installed) may
// make one ready; failing that the application thread runs again, even when it was stopped, so that the process
// never stalls with every thread stopped.
//
// Threads that the Thread Manager did not make (Multiprocessing tasks, helper threads) get threadProtocolErr.

#include "toolbox/base/MacTypes.h"

typedef UInt32 ThreadID;
typedef UInt32 ThreadStyle;
typedef UInt16 ThreadState;
typedef UInt32 ThreadOptions;

enum { kCooperativeThread = 1 << 0, kPreemptiveThread = 1 << 1 };

enum { kReadyThreadState = 0, kStoppedThreadState = 1, kRunningThreadState = 2 };

enum {
    kNewSuspend = 1 << 0,
    kUsePremadeThread = 1 << 1,
    kCreateIfNeeded = 1 << 2,
    kFPUNotNeeded = 1 << 3,
    kExactMatchThread = 1 << 4
};

enum { kNoThreadID = 0, kCurrentThreadID = 1, kApplicationThreadID = 2 };

typedef void* (*ThreadEntryProcPtr)(void* threadParam);
typedef void (*ThreadSwitchProcPtr)(ThreadID threadBeingSwitched, void* switchProcParam);
typedef void (*ThreadTerminationProcPtr)(ThreadID threadTerminated, void* terminationProcParam);
typedef ThreadEntryProcPtr ThreadEntryUPP;
typedef ThreadSwitchProcPtr ThreadSwitchUPP;
typedef ThreadTerminationProcPtr ThreadTerminationUPP;
typedef ThreadEntryUPP ThreadEntryTPP;
typedef ThreadSwitchUPP ThreadSwitchTPP;
typedef ThreadTerminationUPP ThreadTerminationTPP;

ThreadEntryUPP NewThreadEntryUPP(ThreadEntryProcPtr userRoutine);
ThreadSwitchUPP NewThreadSwitchUPP(ThreadSwitchProcPtr userRoutine);
ThreadTerminationUPP NewThreadTerminationUPP(ThreadTerminationProcPtr userRoutine);
void DisposeThreadEntryUPP(ThreadEntryUPP userUPP);
void DisposeThreadSwitchUPP(ThreadSwitchUPP userUPP);
void DisposeThreadTerminationUPP(ThreadTerminationUPP userUPP);

// stackSize 0 asks for the default; smaller requests are raised to a floor that our frames need. The entry's
// result is stored in *threadResult (when given) when the thread ends.
OSErr NewThread(ThreadStyle threadStyle, ThreadEntryTPP threadEntry, void* threadParam, Size stackSize,
    ThreadOptions options, void** threadResult, ThreadID* threadMade);
// Of the calling thread: ends it at once (never returns). Of another thread: the thread is switched to at once
// (outside a critical section) and unwinds its stack, then control comes back to the caller.
OSErr DisposeThread(ThreadID threadToDump, void* threadResult, Boolean recycleThread);
OSErr YieldToThread(ThreadID suggestedThread);
OSErr YieldToAnyThread();
OSErr GetCurrentThread(ThreadID* currentThreadID);
OSErr GetThreadState(ThreadID threadToGet, ThreadState* threadState);
// Stopping the calling thread switches to suggestedThread when it is ready, else to the next ready thread.
OSErr SetThreadState(ThreadID threadToSet, ThreadState newState, ThreadID suggestedThread);
// No switch happens inside a critical section: yields return at once, and a thread that stops itself inside
// one leaves when the outermost section ends.
OSErr ThreadBeginCritical();
OSErr ThreadEndCritical();
OSErr SetThreadSwitcher(ThreadID thread, ThreadSwitchTPP threadSwitcher, void* switchProcParam, Boolean inOrOut);
OSErr SetThreadTerminator(ThreadID thread, ThreadTerminationTPP threadTerminator, void* terminationProcParam);
OSErr GetDefaultThreadStackSize(ThreadStyle threadStyle, Size* stackSize);

namespace toolbox {

// Thrown inside a disposed thread to unwind it. Code that catches every exception in a thread must rethrow this
// one; when it is swallowed anyway, it is thrown again at the thread's next switch point.
struct ThreadDisposal { };

// Called on the running thread when it stops itself and no other thread is ready; answers true when it may
// have made a thread ready.
typedef bool (*ThreadIdleProc)();
void SetThreadIdleProc(ThreadIdleProc proc);

bool OnApplicationThread();

// Called, outside the Thread Manager's lock, whenever a thread other than the caller is made ready (NewThread,
// SetThreadState), so that whatever gives the threads their turns can wake for them. Answers the procedure
// installed before.
typedef void (*ThreadReadyProc)();
ThreadReadyProc SetThreadReadyProc(ThreadReadyProc proc);
// Whether a thread other than the application thread is ready to run.
bool AnyThreadReady();

} // namespace toolbox
