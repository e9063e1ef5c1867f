#pragma once

// Multiprocessing Services: tasks are preemptive native threads that run alongside the cooperative threads,
// with message queues, counting semaphores and critical regions to meet them. Timeouts are Durations: above 0
// milliseconds, below 0 negated microseconds, kDurationImmediate does not wait, kDurationForever waits for good.
// They run on the real clock. An unknown or deleted ID answers kMPInvalidIDErr; a wait cut short by the
// deletion of what it waits on answers kMPDeletedErr.

#include "toolbox/base/MacTypes.h"

enum {
    kMPIterationEndErr = -29275,
    kMPPrivilegedErr = -29276,
    kMPProcessCreatedErr = -29288,
    kMPProcessTerminatedErr = -29289,
    kMPInvalidIDErr = -29290,
    kMPInsufficientResourcesErr = -29291,
    kMPTaskAbortedErr = -29292,
    kMPTimeoutErr = -29293,
    kMPDeletedErr = -29294,
    kMPTaskStoppedErr = -29299,
    kMPTaskBlockedErr = -29300,
    kMPTaskCreatedErr = -29301
};

enum { kDurationImmediate = 0, kDurationForever = 0x7FFFFFFF, kDurationMillisecond = 1, kDurationMicrosecond = -1 };

typedef struct OpaqueMPTaskID* MPTaskID;
typedef struct OpaqueMPQueueID* MPQueueID;
typedef struct OpaqueMPSemaphoreID* MPSemaphoreID;
typedef struct OpaqueMPCriticalRegionID* MPCriticalRegionID;
typedef UInt32 MPTaskOptions;
typedef ItemCount MPSemaphoreCount;
typedef OSStatus (*TaskProc)(void* parameter);

#define kInvalidID 0

Boolean MPLibraryIsLoaded();
ItemCount MPProcessors();
ItemCount MPProcessorsScheduled();

// When notifyQueue is given, the task's end is posted to it as (terminationParameter1, terminationParameter2,
// the task's result).
OSStatus MPCreateTask(TaskProc entryPoint, void* parameter, ByteCount stackSize, MPQueueID notifyQueue,
    void* terminationParameter1, void* terminationParameter2, MPTaskOptions options, MPTaskID* task);
// Null (kInvalidID) while not on a task.
MPTaskID MPCurrentTaskID();
// Ends the calling task with status; off a task it answers nothing and does nothing.
void MPExit(OSStatus status);
void MPYield();
// True for a task (kInvalidID asks about the caller); false for the cooperative threads.
Boolean MPTaskIsPreemptive(MPTaskID taskID);

OSStatus MPCreateQueue(MPQueueID* queue);
OSStatus MPDeleteQueue(MPQueueID queue);
OSStatus MPNotifyQueue(MPQueueID queue, void* param1, void* param2, void* param3);
OSStatus MPWaitOnQueue(MPQueueID queue, void** param1, void** param2, void** param3, Duration timeout);

OSStatus MPCreateSemaphore(MPSemaphoreCount maximumValue, MPSemaphoreCount initialValue, MPSemaphoreID* semaphore);
OSStatus MPDeleteSemaphore(MPSemaphoreID semaphore);
// kMPInsufficientResourcesErr when the semaphore is already at its maximum.
OSStatus MPSignalSemaphore(MPSemaphoreID semaphore);
OSStatus MPWaitOnSemaphore(MPSemaphoreID semaphore, Duration timeout);

// A critical region is recursive for the task (or thread) that holds it.
OSStatus MPCreateCriticalRegion(MPCriticalRegionID* criticalRegion);
OSStatus MPDeleteCriticalRegion(MPCriticalRegionID criticalRegion);
OSStatus MPEnterCriticalRegion(MPCriticalRegionID criticalRegion, Duration timeout);
// kMPInsufficientResourcesErr when the caller does not hold the region.
OSStatus MPExitCriticalRegion(MPCriticalRegionID criticalRegion);
