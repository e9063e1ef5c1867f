/*
 * Exercises the cooperative Thread Manager: whose turn comes next, how threads stop, end or are
 * disposed of, and which requests are refused. The test itself runs as the application thread; a
 * spawned thread first runs when that thread yields, and control comes back when the others yield,
 * stop or end. Bodies are lambdas that record their progress in the test's locals, often as a
 * string whose order shows the switches. Those locals must outlive the threads, so tests run their
 * threads to the end or dispose of them before returning.
 */
#include "toolbox/events/Threads.h"
#include "toolbox/base/MacErrors.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// A thread whose body is a test's lambda.
struct Body {
    std::function<void()> run;
};

// Returns its own parameter, so a thread that ends normally has the address of its Body as its
// result, unlike one ended with a value given to DisposeThread.
void* RunBody(void* param)
{
    static_cast<Body*>(param)->run();
    return param;
}

// The thread keeps the address of body, and of result if given, so both must live until it has
// ended. Pass a named Body, not a temporary.
ThreadID Spawn(Body& body, ThreadOptions options = kCreateIfNeeded, void** result = nullptr)
{
    ThreadID id = kNoThreadID;
    EXPECT_EQ(noErr, NewThread(kCooperativeThread, RunBody, &body, 0, options, result, &id));
    return id;
}

// An ended thread is no longer found, while a stopped one still is and so counts as alive.
bool Alive(ThreadID id)
{
    ThreadState state;
    return GetThreadState(id, &state) == noErr;
}

// The application thread takes its turns until every one of the threads has ended.
void RunUntilEnded(const std::vector<ThreadID>& ids)
{
    // The limit turns a thread that never ends, such as one left stopped, into a failure instead
    // of a hang. ASSERT and FAIL return only from this helper; the calling test goes on.
    for (int turns = 0; turns < 100000; ++turns) {
        bool any = false;
        for (ThreadID id : ids)
            any = any || Alive(id);
        if (!any)
            return;
        ASSERT_EQ(noErr, YieldToAnyThread());
    }
    FAIL() << "threads did not end";
}

TEST(ThreadsTest, OnlyOneThreadRunsBetweenYields)
{
    // Under preemption the unguarded read-modify-write below loses counts and the overlap check fires.
    long counter = 0;
    std::atomic<int> inside { 0 };
    std::atomic<bool> overlapped { false };
    auto work = [&] {
        for (int i = 0; i < 500; ++i) {
            // fetch_add gives the value before the addition, so anything but 0 means another
            // thread is between here and the fetch_sub.
            if (inside.fetch_add(1) != 0)
                overlapped = true;
            long seen = counter;
            std::this_thread::yield(); // the processor's, not the Thread Manager's
            counter = seen + 1;
            // Must come before the yield: otherwise the next thread would find the count at 1 and
            // report an overlap after a proper switch.
            inside.fetch_sub(1);
            YieldToAnyThread();
        }
    };
    Body a { work }, b { work }, c { work };
    RunUntilEnded({ Spawn(a), Spawn(b), Spawn(c) });
    // Three threads of 500 rounds each.
    EXPECT_EQ(1500, counter);
    EXPECT_FALSE(overlapped);
}

TEST(ThreadsTest, ReadyThreadsTakeTurnsInCreationOrderAndStoppedOnesAreSkipped)
{
    std::string log;
    auto writer = [&log](char letter) {
        // The letter is captured by value because writer's parameter is gone by the time the
        // thread runs.
        return Body { [&log, letter] {
            for (int i = 0; i < 3; ++i) {
                log += letter;
                YieldToAnyThread();
            }
        } };
    };
    Body a = writer('A'), b = writer('B'), c = writer('C');
    ThreadID ida = Spawn(a);
    ThreadID idb = Spawn(b, kNewSuspend);
    ThreadID idc = Spawn(c);
    ThreadState state;
    ASSERT_EQ(noErr, GetThreadState(idb, &state));
    EXPECT_EQ(kStoppedThreadState, state);
    YieldToAnyThread();
    YieldToAnyThread();
    EXPECT_EQ("ACAC", log);
    ASSERT_EQ(noErr, SetThreadState(idb, kReadyThreadState, kNoThreadID));
    RunUntilEnded({ ida, idb, idc });
    // Once ready, b takes its place by creation, between a and c: the next round writes ABC, and b
    // then writes its last two letters alone. Queued behind c, it would have given ACACACBBB.
    EXPECT_EQ("ACACABCBB", log);
}

TEST(ThreadsTest, YieldToThreadAndStopSelfRunTheSuggestedThread)
{
    std::string log;
    // Declared before a's body, which captures it by reference; it gets its value before a first
    // runs.
    ThreadID idb = kNoThreadID;
    Body a { [&] {
        log += "a1";
        YieldToThread(idb);
        log += "a2";
    } };
    Body b { [&] {
        log += "b1";
        SetThreadState(kCurrentThreadID, kStoppedThreadState, kApplicationThreadID);
        log += "b2";
    } };
    ThreadID ida = Spawn(a);
    idb = Spawn(b);
    Body c { [&] { log += "c"; } };
    ThreadID idc = Spawn(c);
    ASSERT_EQ(noErr, YieldToThread(ida));
    // a hands to b; b stops and names the application thread, passing c over.
    EXPECT_EQ("a1b1", log);
    ThreadState state;
    ASSERT_EQ(noErr, GetThreadState(idb, &state));
    EXPECT_EQ(kStoppedThreadState, state);
    ASSERT_EQ(noErr, GetThreadState(kApplicationThreadID, &state));
    EXPECT_EQ(kRunningThreadState, state);
    ASSERT_EQ(noErr, SetThreadState(idb, kReadyThreadState, kNoThreadID));
    RunUntilEnded({ ida, idb, idc });
    // a was left ready by its yield, so it resumes first and ends, then b, then c in creation
    // order.
    EXPECT_EQ("a1b1a2b2c", log);
}

TEST(ThreadsTest, ResultsSwitchersAndTerminators)
{
    struct Counts {
        int in = 0, out = 0, ended = 0;
        ThreadID endedID = kNoThreadID;
    } counts;
    Body body { [] {
        YieldToAnyThread();
        YieldToAnyThread();
    } };
    void* result = nullptr;
    ThreadID id = Spawn(body, kCreateIfNeeded, &result);
    // The callbacks capture nothing, so that they convert to plain function pointers, and reach
    // the counts through their parameter.
    auto in = [](ThreadID, void* p) { ++static_cast<Counts*>(p)->in; };
    auto out = [](ThreadID, void* p) { ++static_cast<Counts*>(p)->out; };
    auto ended = [](ThreadID t, void* p) {
        ++static_cast<Counts*>(p)->ended;
        static_cast<Counts*>(p)->endedID = t;
    };
    // Set before the thread's first turn so that this turn is counted too. The last argument
    // selects the switcher: true for switching in, false for switching out.
    ASSERT_EQ(noErr, SetThreadSwitcher(id, NewThreadSwitchUPP(in), &counts, true));
    ASSERT_EQ(noErr, SetThreadSwitcher(id, NewThreadSwitchUPP(out), &counts, false));
    ASSERT_EQ(noErr, SetThreadTerminator(id, NewThreadTerminationUPP(ended), &counts));
    RunUntilEnded({ id });
    // The body is entered once at its start and once after each of its two yields. It is switched
    // out only at those yields: ending does not count.
    EXPECT_EQ(3, counts.in);
    EXPECT_EQ(2, counts.out);
    EXPECT_EQ(1, counts.ended);
    EXPECT_EQ(id, counts.endedID);
    EXPECT_EQ(&body, result);
}

TEST(ThreadsTest, DisposingAnotherThreadUnwindsItAtOnce)
{
    // Its destructor runs only if the disposed thread's stack is really unwound, as the loop below
    // has no exit of its own.
    struct Guard {
        bool* unwound;
        ~Guard() { *unwound = true; }
    };
    bool unwound = false;
    int laps = 0;
    Body body { [&] {
        Guard guard { &unwound };
        for (;;) {
            ++laps;
            YieldToAnyThread();
        }
    } };
    void* result = nullptr;
    ThreadID id = Spawn(body, kCreateIfNeeded, &result);
    YieldToAnyThread();
    YieldToAnyThread();
    EXPECT_EQ(2, laps);
    ASSERT_EQ(noErr, DisposeThread(id, reinterpret_cast<void*>(42), false));
    EXPECT_TRUE(unwound);
    EXPECT_EQ(reinterpret_cast<void*>(42), result);
    EXPECT_FALSE(Alive(id));
    // A further turn proves that the body is gone: laps would otherwise reach 3.
    YieldToAnyThread();
    EXPECT_EQ(2, laps);
    EXPECT_EQ(threadNotFoundErr, DisposeThread(id, nullptr, false));
}

TEST(ThreadsTest, DisposingTheCallerOrAThreadThatNeverRan)
{
    bool afterDispose = false, neverRan = true;
    void* result = nullptr;
    Body self { [&] {
        // Does not return when the caller disposes of itself, so the next line is skipped and the
        // result is 7 instead of RunBody's parameter.
        DisposeThread(kCurrentThreadID, reinterpret_cast<void*>(7), false);
        afterDispose = true;
    } };
    Body idle { [&] { neverRan = false; } };
    ThreadID id = Spawn(self, kCreateIfNeeded, &result);
    ThreadID idleID = Spawn(idle, kNewSuspend);
    // Waits for id alone: the suspended thread would stay alive and use up all the turns.
    RunUntilEnded({ id });
    EXPECT_FALSE(afterDispose);
    EXPECT_EQ(reinterpret_cast<void*>(7), result);
    ASSERT_EQ(noErr, DisposeThread(idleID, nullptr, false));
    EXPECT_TRUE(neverRan);
    EXPECT_FALSE(Alive(idleID));
}

TEST(ThreadsTest, NothingSwitchesInsideACriticalSection)
{
    std::string log;
    Body other { [&] { log += "o"; } };
    Body critical { [&] {
        ThreadBeginCritical();
        // Sections nest: the first ThreadEndCritical only brings the depth from 2 to 1, so c3 is
        // still written without a switch.
        ThreadBeginCritical();
        log += "c1";
        YieldToAnyThread();
        SetThreadState(kCurrentThreadID, kStoppedThreadState, kNoThreadID);
        log += "c2";
        ThreadEndCritical();
        log += "c3";
        ThreadEndCritical(); // leaves here: the stop takes effect
        log += "c4";
    } };
    ThreadID idc = Spawn(critical);
    ThreadID ido = Spawn(other);
    YieldToThread(idc);
    // The yield did nothing and the stop was held back until the outer section ended; then the
    // other thread ran, and control returned here with c4 unwritten.
    EXPECT_EQ("c1c2c3o", log);
    ASSERT_EQ(noErr, SetThreadState(idc, kReadyThreadState, kNoThreadID));
    RunUntilEnded({ idc, ido });
    EXPECT_EQ("c1c2c3oc4", log);
    EXPECT_EQ(threadProtocolErr, ThreadEndCritical());
}

TEST(ThreadsTest, TheApplicationThreadRunsWhenNoOtherCan)
{
    // Stopping itself with nothing else ready must not stall the process.
    ASSERT_EQ(noErr, SetThreadState(kApplicationThreadID, kStoppedThreadState, kNoThreadID));
    ThreadState state;
    ASSERT_EQ(noErr, GetThreadState(kCurrentThreadID, &state));
    EXPECT_EQ(kRunningThreadState, state);
    EXPECT_TRUE(toolbox::OnApplicationThread());
}

// Whatever gives the threads their turns hears of every thread made ready by another, and can ask whether any is.
TEST(ThreadsTest, TheReadyProcedureHearsOfThreadsMadeReady)
{
    // Static, so that the lambda below can count without a capture and still convert to a function
    // pointer; it is therefore reset by hand.
    static int told;
    told = 0;
    // The procedure is shared by the whole process, so the earlier one is kept and put back at the
    // end.
    toolbox::ThreadReadyProc before = toolbox::SetThreadReadyProc([] { ++told; });
    // The running application thread does not count as ready.
    EXPECT_FALSE(toolbox::AnyThreadReady());
    Body stopsItself { [] { SetThreadState(kCurrentThreadID, kStoppedThreadState, kNoThreadID); } };
    ThreadID id = Spawn(stopsItself);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(toolbox::AnyThreadReady());
    ASSERT_EQ(noErr, YieldToAnyThread());
    EXPECT_FALSE(toolbox::AnyThreadReady()) << "it stopped itself";
    EXPECT_EQ(told, 1);
    ASSERT_EQ(noErr, SetThreadState(id, kReadyThreadState, kNoThreadID));
    EXPECT_EQ(told, 2);
    RunUntilEnded({ id });
    Body suspended { [] {} };
    ThreadID later = Spawn(suspended, kNewSuspend);
    EXPECT_EQ(told, 2) << "made stopped";
    EXPECT_FALSE(toolbox::AnyThreadReady());
    DisposeThread(later, nullptr, false);
    toolbox::SetThreadReadyProc(before);
}

TEST(ThreadsTest, BadRequestsAnswerErrors)
{
    ThreadID id;
    ThreadState state;
    EXPECT_EQ(paramErr, NewThread(kCooperativeThread, nullptr, nullptr, 0, 0, nullptr, &id));
    EXPECT_EQ(paramErr, NewThread(kPreemptiveThread, RunBody, nullptr, 0, 0, nullptr, &id));
    EXPECT_EQ(threadNotFoundErr, GetThreadState(999999, &state));
    EXPECT_EQ(threadNotFoundErr, SetThreadState(999999, kReadyThreadState, kNoThreadID));
    EXPECT_EQ(paramErr, SetThreadState(kApplicationThreadID, 7, kNoThreadID));
    EXPECT_EQ(threadProtocolErr, DisposeThread(kApplicationThreadID, nullptr, false));
    EXPECT_EQ(paramErr, GetCurrentThread(nullptr));
    ASSERT_EQ(noErr, GetCurrentThread(&id));
    EXPECT_EQ(ThreadID(kApplicationThreadID), id);

    // A native thread the Thread Manager did not make is no cooperative thread.
    OSErr current = noErr, yield = noErr;
    bool application = true;
    std::thread foreign([&] {
        current = GetCurrentThread(&id);
        yield = YieldToAnyThread();
        application = toolbox::OnApplicationThread();
    });
    // Joining first makes it safe to read the plain variables the other thread wrote.
    foreign.join();
    EXPECT_EQ(threadProtocolErr, current);
    EXPECT_EQ(threadProtocolErr, yield);
    EXPECT_FALSE(application);
}

} // namespace
