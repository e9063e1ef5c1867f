#include "toolbox/events/Multiprocessing.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/events/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <unistd.h>

namespace {

constexpr Duration kPatience = 10000; // ms: only reached when something is broken

struct Rendezvous {
    MPSemaphoreID mine;
    MPSemaphoreID theirs;
    OSStatus waited = -1;
};

// Each of two tasks signals the other and then waits for the other's signal: this only completes when both
// run at the same time, and with a strict alternation it could not.
OSStatus MeetHalfway(void* parameter)
{
    auto* r = static_cast<Rendezvous*>(parameter);
    if (MPSignalSemaphore(r->theirs) != noErr)
        return -1;
    r->waited = MPWaitOnSemaphore(r->mine, kPatience);
    MPExit(r->waited == noErr && MPTaskIsPreemptive(kInvalidID) ? 7 : -2);
    return -3; // not reached
}

TEST(MultiprocessingTest, TasksRunTogetherAndPostTheirEnd)
{
    MPQueueID ended;
    MPSemaphoreID s1, s2;
    ASSERT_EQ(noErr, MPCreateQueue(&ended));
    ASSERT_EQ(noErr, MPCreateSemaphore(1, 0, &s1));
    ASSERT_EQ(noErr, MPCreateSemaphore(1, 0, &s2));
    Rendezvous one { s1, s2 }, two { s2, s1 };
    MPTaskID t1, t2;
    ASSERT_EQ(noErr, MPCreateTask(MeetHalfway, &one, 128000, ended, &one, nullptr, 0, &t1));
    ASSERT_EQ(noErr, MPCreateTask(MeetHalfway, &two, 0, ended, &two, nullptr, 0, &t2));
    for (int i = 0; i < 2; ++i) {
        void *p1 = nullptr, *p2 = this, *status = nullptr;
        ASSERT_EQ(noErr, MPWaitOnQueue(ended, &p1, &p2, &status, kPatience));
        EXPECT_TRUE(p1 == &one || p1 == &two);
        EXPECT_EQ(nullptr, p2);
        EXPECT_EQ(7, std::intptr_t(status));
    }
    EXPECT_EQ(noErr, one.waited);
    EXPECT_EQ(noErr, two.waited);
    EXPECT_FALSE(MPTaskIsPreemptive(kInvalidID));
    EXPECT_EQ(nullptr, MPCurrentTaskID());
    EXPECT_EQ(noErr, MPDeleteSemaphore(s1));
    EXPECT_EQ(noErr, MPDeleteSemaphore(s2));
    EXPECT_EQ(noErr, MPDeleteQueue(ended));
}

// A cooperative thread goes on while a task blocks, and sees the task's result when it polls.
TEST(MultiprocessingTest, CooperativeThreadsPollWhatATaskPosts)
{
    struct Shared {
        MPSemaphoreID go;
        std::atomic<SInt32> status { 0 };
    } shared;
    ASSERT_EQ(noErr, MPCreateSemaphore(1, 0, &shared.go));
    auto entry = [](void* p) -> OSStatus {
        auto* s = static_cast<Shared*>(p);
        OSStatus waited = MPWaitOnSemaphore(s->go, kDurationForever);
        s->status = waited == noErr ? 1 : waited;
        return noErr;
    };
    MPTaskID task;
    ASSERT_EQ(noErr, MPCreateTask(entry, &shared, 0, nullptr, nullptr, nullptr, 0, &task));
    EXPECT_EQ(0, shared.status);
    ASSERT_EQ(noErr, MPSignalSemaphore(shared.go));
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (shared.status == 0 && std::chrono::steady_clock::now() < giveUp) {
        YieldToAnyThread();
        std::this_thread::yield();
    }
    EXPECT_EQ(1, shared.status);
    EXPECT_EQ(noErr, MPDeleteSemaphore(shared.go));
}

// A task started after another one's end runs on the thread that one left, and one that asks for more stack than
// that thread has gets a stack that holds what it asked for.
TEST(MultiprocessingTest, TasksTakeTheThreadsThatEndedTasksLeftWhenTheirStacksAreLargeEnough)
{
    struct Run {
        pid_t thread = 0;
        MPTaskID task = nullptr;
        long touched = 0;
    };
    MPQueueID ended;
    ASSERT_EQ(noErr, MPCreateQueue(&ended));
    auto record = [](void* p) -> OSStatus {
        auto* run = static_cast<Run*>(p);
        run->thread = gettid();
        run->task = MPCurrentTaskID();
        return noErr;
    };
    auto deep = [](void* p) -> OSStatus {
        auto* run = static_cast<Run*>(p);
        volatile char block[3 << 20];
        for (std::size_t i = 0; i < sizeof block; i += 4096)
            block[i] = char(i);
        for (std::size_t i = 0; i < sizeof block; i += 4096)
            run->touched += block[i] == char(i);
        return noErr;
    };
    Run runs[3];
    MPTaskID ids[3];
    const TaskProc entries[3] = { record, record, deep };
    const ByteCount stacks[3] = { 0, 0, 8 << 20 };
    for (int n = 0; n < 3; ++n) {
        ASSERT_EQ(noErr, MPCreateTask(entries[n], &runs[n], stacks[n], ended, nullptr, nullptr, 0, &ids[n]));
        ASSERT_EQ(noErr, MPWaitOnQueue(ended, nullptr, nullptr, nullptr, kPatience));
    }
    EXPECT_EQ(runs[0].thread, runs[1].thread);
    EXPECT_EQ(runs[0].task, ids[0]);
    EXPECT_EQ(runs[1].task, ids[1]);
    EXPECT_EQ(runs[2].touched, long((3 << 20) / 4096));
    EXPECT_EQ(nullptr, MPCurrentTaskID());
    EXPECT_EQ(noErr, MPDeleteQueue(ended));
}

TEST(MultiprocessingTest, SemaphoresQueuesAndRegionsRefuseWhatTheyCannotDo)
{
    MPSemaphoreID s;
    ASSERT_EQ(noErr, MPCreateSemaphore(2, 1, &s));
    EXPECT_EQ(noErr, MPSignalSemaphore(s));
    EXPECT_EQ(kMPInsufficientResourcesErr, MPSignalSemaphore(s)); // at its maximum
    EXPECT_EQ(noErr, MPWaitOnSemaphore(s, kDurationImmediate));
    EXPECT_EQ(noErr, MPWaitOnSemaphore(s, kDurationImmediate));
    EXPECT_EQ(kMPTimeoutErr, MPWaitOnSemaphore(s, kDurationImmediate));
    EXPECT_EQ(kMPTimeoutErr, MPWaitOnSemaphore(s, -500)); // 500 µs
    EXPECT_EQ(paramErr, MPCreateSemaphore(1, 2, &s));

    // Deleting a semaphore a task waits on ends the wait.
    struct Waiter {
        MPSemaphoreID s;
        MPQueueID done;
    } waiter { s, nullptr };
    ASSERT_EQ(noErr, MPCreateQueue(&waiter.done));
    auto entry = [](void* p) -> OSStatus {
        auto* w = static_cast<Waiter*>(p);
        MPNotifyQueue(w->done, nullptr, nullptr, nullptr); // waiting from now on
        return MPWaitOnSemaphore(w->s, kDurationForever);
    };
    MPTaskID task;
    ASSERT_EQ(noErr, MPCreateTask(entry, &waiter, 0, waiter.done, nullptr, nullptr, 0, &task));
    ASSERT_EQ(noErr, MPWaitOnQueue(waiter.done, nullptr, nullptr, nullptr, kPatience));
    EXPECT_EQ(noErr, MPDeleteSemaphore(s));
    void* status = nullptr;
    ASSERT_EQ(noErr, MPWaitOnQueue(waiter.done, nullptr, nullptr, &status, kPatience));
    // The task may have reached its wait before or after the deletion.
    EXPECT_TRUE(std::intptr_t(status) == kMPDeletedErr || std::intptr_t(status) == kMPInvalidIDErr);
    EXPECT_EQ(kMPInvalidIDErr, MPSignalSemaphore(s));
    EXPECT_EQ(kMPInvalidIDErr, MPDeleteSemaphore(s));
    EXPECT_EQ(kMPTimeoutErr, MPWaitOnQueue(waiter.done, nullptr, nullptr, nullptr, kDurationImmediate));
    EXPECT_EQ(noErr, MPDeleteQueue(waiter.done));
    EXPECT_EQ(kMPInvalidIDErr, MPNotifyQueue(waiter.done, nullptr, nullptr, nullptr));
    // A queue passed where a semaphore belongs is no semaphore.
    MPQueueID q;
    ASSERT_EQ(noErr, MPCreateQueue(&q));
    EXPECT_EQ(kMPInvalidIDErr, MPSignalSemaphore(reinterpret_cast<MPSemaphoreID>(q)));
    EXPECT_EQ(noErr, MPDeleteQueue(q));

    MPCriticalRegionID region;
    ASSERT_EQ(noErr, MPCreateCriticalRegion(&region));
    EXPECT_EQ(noErr, MPEnterCriticalRegion(region, kDurationImmediate));
    EXPECT_EQ(noErr, MPEnterCriticalRegion(region, kDurationImmediate)); // recursive
    EXPECT_EQ(noErr, MPExitCriticalRegion(region));
    EXPECT_EQ(noErr, MPExitCriticalRegion(region));
    EXPECT_EQ(kMPInsufficientResourcesErr, MPExitCriticalRegion(region));
    EXPECT_EQ(noErr, MPDeleteCriticalRegion(region));
    EXPECT_EQ(paramErr, MPCreateTask(nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0, &task));
}

} // namespace
