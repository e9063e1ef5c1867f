#include "foundation/CThread.h"
#include "foundation/CException.h"
#include "foundation/CHandleStream.h"
#include "foundation/Failure.h"
#include "foundation/MMutex.h"
#include "foundation/MProcessEventsMutexLock.h"
#include "toolbox/base/Clock.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Runs its body once per call of Do; done after `runs` calls.
class CScriptedThread : public CThread {
public:
    CScriptedThread(std::function<void()> body, long period = 0, int runs = 1)
        : CThread(period, 0)
        , body(std::move(body))
        , runsLeft(runs)
    {
    }
    void Do() override
    {
        ++calls;
        if (--runsLeft <= 0)
            itsDone = true;
        body();
    }
    bool Ended() const { return GetThreadID() == kNoThreadID; }

    std::function<void()> body;
    int runsLeft;
    int calls = 0;
};

class CThreadTest : public testing::Test {
protected:
    void SetUp() override
    {
        toolbox::UseVirtualClock(true);
        CThread::Initialise();
    }
    void TearDown() override
    {
        EXPECT_TRUE(CThread::sWakeUpList.empty());
        toolbox::UseVirtualClock(false);
    }

    // The main thread takes its turns until every thread has ended.
    static void RunUntilEnded(const std::vector<CScriptedThread*>& threads)
    {
        for (int turn = 0; turn < 10000; ++turn) {
            bool running = false;
            for (CScriptedThread* thread : threads)
                running = running || !thread->Ended();
            if (!running)
                return;
            CThread::Yield(0);
        }
        FAIL() << "threads did not end";
    }

    static UInt64 Now() { return toolbox::UpTimeMicroseconds(); }
};

TEST_F(CThreadTest, TheEventsMutexIsHandedOverInTheOrderOfWaiting)
{
    MMutex& mutex = MProcessEventsMutexLock::GetMutex();
    std::string log;
    auto holder = [&](char name) {
        return [&log, name] {
            MProcessEventsMutexLock lock;
            log += name;
            CThread::Yield(0); // nobody else gets in while it is held
            log += name;
        };
    };
    CScriptedThread a(holder('A')), b(holder('B')), c(holder('C'));
    a.Start();
    b.Start();
    c.Start();
    CThread::Yield(0); // A takes the mutex, B and C queue behind it
    EXPECT_EQ("A", log);
    EXPECT_EQ(a.GetThreadID(), mutex.GetOwner());
    RunUntilEnded({ &a, &b, &c });
    EXPECT_EQ("AABBCC", log);
    EXPECT_EQ(kNoThreadID, mutex.GetOwner());
    EXPECT_EQ(0, mutex.GetLockCount());
}

TEST_F(CThreadTest, SleepersWakeByWakeTime)
{
    UInt64 start = Now();
    std::vector<std::pair<char, UInt64>> woke;
    auto sleeper = [&](char name, unsigned long ms) {
        return [&woke, name, ms] {
            CThread::SleepMS(ms);
            woke.push_back({ name, toolbox::UpTimeMicroseconds() });
        };
    };
    CScriptedThread x(sleeper('X', 50)), y(sleeper('Y', 20)), z(sleeper('Z', 20));
    x.Start();
    y.Start();
    z.Start();
    // Every thread ends up asleep; the clock moves on to each wake time in turn.
    CThread::SleepMS(100);
    EXPECT_GE(Now(), start + 100000);
    ASSERT_EQ(3u, woke.size());
    EXPECT_EQ('Y', woke[0].first);
    EXPECT_EQ('Z', woke[1].first);
    EXPECT_EQ('X', woke[2].first);
    EXPECT_EQ(start + 20000, woke[0].second); // the same wake time: both woken by one pass
    EXPECT_EQ(start + 20000, woke[1].second);
    EXPECT_EQ(start + 50000, woke[2].second);
    RunUntilEnded({ &x, &y, &z });
}

TEST_F(CThreadTest, SleepZeroOnlyYieldsAndAZeroPeriodRunsDoAtEveryYield)
{
    CScriptedThread worker([] {}, 0, 1000);
    worker.Start();
    UInt64 before = Now();
    CThread::SleepMS(0);
    EXPECT_EQ(1, worker.calls);
    EXPECT_EQ(before, Now());
    EXPECT_EQ(0u, CThread::sWakeUpList.count(CThread::GetCurrentThreadID()));
    CThread::Yield(0);
    CThread::Yield(0);
    EXPECT_EQ(3, worker.calls);
    worker.Terminate(false);
    EXPECT_TRUE(worker.Ended());
}

TEST_F(CThreadTest, StartStopRestartAndState)
{
    CScriptedThread thread([] {}, 1, 1000);
    EXPECT_EQ(kStoppedThreadState, thread.GetState()); // never started
    thread.Start();
    ThreadID id = thread.GetThreadID();
    EXPECT_EQ(kReadyThreadState, thread.GetState());
    EXPECT_EQ(noErr, thread.Stop());
    CThread::Yield(0);
    EXPECT_EQ(0, thread.calls);
    thread.Start(); // restarts: no second thread
    EXPECT_EQ(id, thread.GetThreadID());
    CThread::Yield(0);
    EXPECT_EQ(1, thread.calls);
}

TEST_F(CThreadTest, StoppingTerminatingOrDeletingASleeperForgetsItsSleep)
{
    auto a = std::make_unique<CScriptedThread>([] {}, 6, 1000); // sleeps 100 ms after each Do
    CScriptedThread b([] {}, 6, 1000), c([] {}, 6, 1000);
    a->Start();
    b.Start();
    c.Start();
    CThread::Yield(0);
    ASSERT_EQ(3u, CThread::sWakeUpList.size());
    b.Stop();
    c.Terminate(false);
    a.reset();
    EXPECT_TRUE(CThread::sWakeUpList.empty());
    toolbox::AdvanceClock(200000);
    CThread::Yield(0);
    EXPECT_EQ(1, b.calls);
    b.Terminate(false);
}

// A sleeper whose wake time has passed before anyone woke it still counts: the event loop, which waits until the
// next wake time, must not wait for ever on it.
TEST_F(CThreadTest, ASleeperDueButNotYetWokenKeepsItsWakeTime)
{
    EXPECT_EQ(0u, CThread::NextWakeTime());
    CScriptedThread thread([] {}, 6, 1000); // sleeps 100 ms after each Do
    thread.Start();
    const UInt64 start = Now();
    CThread::Yield(0);
    ASSERT_EQ(1, thread.calls);
    EXPECT_EQ(start + 100000, CThread::NextWakeTime());
    toolbox::AdvanceClock(150000);
    EXPECT_EQ(start + 100000, CThread::NextWakeTime());
    // Woken, it goes on from its sleep and runs Do again at its next turn.
    CThread::Yield(0);
    CThread::Yield(0);
    EXPECT_EQ(2, thread.calls);
    EXPECT_GT(CThread::NextWakeTime(), Now());
    thread.Terminate(false);
    EXPECT_EQ(0u, CThread::NextWakeTime());
}

TEST_F(CThreadTest, AnExceptionFromDoEndsTheThreadQuietly)
{
    auto thread = std::make_unique<CScriptedThread>([] { Failure(-50, 0); }, 0, 1000);
    thread->Start();
    CThread::Yield(0);
    EXPECT_TRUE(thread->IsDone());
    EXPECT_TRUE(thread->Ended());
    thread.reset();
}

TEST_F(CThreadTest, RecursiveLockingAndWrongUnlocks)
{
    MMutex mutex;
    mutex.Lock();
    mutex.Lock();
    EXPECT_EQ(2, mutex.GetLockCount());

    bool tried = true;
    OSErr strangerUnlock = noErr;
    CScriptedThread stranger([&] {
        tried = mutex.TryLock();
        try {
            mutex.Unlock();
        } catch (const CException& e) {
            strangerUnlock = OSErr(e.error);
        }
    });
    stranger.Start();
    RunUntilEnded({ &stranger });
    EXPECT_FALSE(tried);
    EXPECT_EQ(kAssertionFailure, strangerUnlock);
    EXPECT_EQ(2, mutex.GetLockCount());

    mutex.Unlock();
    mutex.Unlock();
    EXPECT_EQ(kNoThreadID, mutex.GetOwner());
    try {
        mutex.Unlock();
        FAIL() << "a third Unlock must fail";
    } catch (const CException& e) {
        EXPECT_EQ(kAssertionFailure, e.error);
    }
    EXPECT_TRUE(mutex.TryLock());
    EXPECT_TRUE(mutex.TryLock());
    mutex.Unlock();
    mutex.Unlock();
}

TEST_F(CThreadTest, AThreadTerminatedWhileWaitingLeavesTheQueue)
{
    MMutex mutex;
    mutex.Lock();
    bool gotIt = false;
    CScriptedThread waiter([&] {
        mutex.Lock();
        gotIt = true;
        mutex.Unlock();
    });
    waiter.Start();
    CThread::Yield(0);
    waiter.Terminate(false);
    mutex.Unlock();
    EXPECT_FALSE(gotIt);
    EXPECT_EQ(kNoThreadID, mutex.GetOwner());
}

TEST_F(CThreadTest, StoppingAndRestartingTheMainThread)
{
    StopMainThread(); // on the main thread: nothing
    RestartMainThread(); // not stopped: nothing
    ThreadState mainState = kRunningThreadState;
    CScriptedThread driver([&] {
        StopMainThread();
        GetThreadState(kApplicationThreadID, &mainState);
        CThread::Yield(0); // the main thread does not run
        RestartMainThread();
    });
    driver.Start();
    RunUntilEnded({ &driver });
    EXPECT_EQ(kStoppedThreadState, mainState);
    EXPECT_TRUE(CThread::IsMainThread());
}

TEST_F(CThreadTest, StreamsStackSizeAndPeriod)
{
    CThread original(4, 16384);
    CHandleStream out(nullptr, 64, false);
    out.Open(kStreamWrite);
    original.PutTo(out);
    out.Close();
    Handle h = out.GetStreamHandle();
    ASSERT_EQ(8, GetHandleSize(h));
    const UInt8 expected[] = { 0, 0, 0x40, 0, 0, 0, 0, 4 };
    EXPECT_EQ(0, memcmp(*h, expected, 8));

    CThread copy(0, 0);
    CHandleStream in(h, 64, false);
    in.Open(kStreamRead);
    copy.GetFrom(in);
    in.Close();
    DisposeHandle(h);
    CHandleStream again(nullptr, 64, false);
    again.Open(kStreamWrite);
    copy.PutTo(again);
    again.Close();
    Handle h2 = again.GetStreamHandle();
    EXPECT_EQ(0, memcmp(*h2, expected, 8));
    DisposeHandle(h2);
}

} // namespace

TEST_F(CThreadTest, ASleeperOnADescriptorTakesNoTurnsAndWakesWhenItIsReady)
{
    toolbox::UseVirtualClock(false);
    int ends[2];
    ASSERT_EQ(0, ::pipe(ends));
    struct Watch {
        int descriptor;
        int looks = 0;
    } watch { ends[0] };
    CThread::SleepCondition condition;
    condition.stillWaiting = [](void* param) {
        auto* w = static_cast<Watch*>(param);
        ++w->looks;
        pollfd line = { w->descriptor, POLLIN, 0 };
        return ::poll(&line, 1, 0) == 0;
    };
    condition.param = &watch;
    condition.period = 1000;
    condition.descriptor = ends[0];
    condition.events = POLLIN;
    condition.until = Now() + 5000000;

    class CountingThread : public CScriptedThread {
    public:
        using CScriptedThread::CScriptedThread;
        void SwitchingIn() override { ++turns; }
        int turns = 0;
    };
    bool woke = false;
    CountingThread sleeper([&] {
        CThread::SleepWhile(1, condition);
        woke = true;
    });
    sleeper.Start();
    CThread::Yield(0);
    const int turnsAsleep = sleeper.turns;
    // The main thread takes turns and sleeps meanwhile: the sleeper is looked at, never switched to.
    for (int n = 0; n < 5; ++n) {
        CThread::Yield(0);
        CThread::SleepMS(5);
    }
    EXPECT_FALSE(woke);
    EXPECT_EQ(turnsAsleep, sleeper.turns);
    EXPECT_GT(watch.looks, 0);

    UInt64 start = Now();
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(1, ::write(ends[1], "x", 1));
    });
    // Every thread asleep: the wait rests on the descriptor and ends when it is ready, long before its limit.
    while (!woke && Now() - start < 4000000)
        CThread::SleepMS(200);
    writer.join();
    EXPECT_TRUE(woke);
    EXPECT_LT(Now() - start, 1000000u);
    RunUntilEnded({ &sleeper });
    ::close(ends[0]);
    ::close(ends[1]);
}
