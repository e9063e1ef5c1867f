/*
 * Checks Time Manager tasks and Carbon event loop timers together against a virtual clock, so due
 * times can be compared to the microsecond. A test installs a timer, moves the clock with
 * AdvanceMs and then calls RunDueTimers, since advancing alone fires nothing. Callbacks append
 * characters to a shared log or count in their own data, and the order of the log shows the order
 * of firing. Tests take their timers out again because NextTimerDue looks at both kinds at once.
 */
#include "toolbox/base/Clock.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/events/EventLoopTimers.h"
#include "toolbox/events/Timer.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// Global because the callbacks are plain function pointers and cannot capture; SetUp empties it
// for each test.
std::string gLog;

class TimerTest : public testing::Test {
protected:
    void SetUp() override
    {
        toolbox::UseVirtualClock(true);
        gLog.clear();
    }
    void TearDown() override { toolbox::UseVirtualClock(false); }

    // The clock counts microseconds: 30 ms advances it by 30,000.
    static void AdvanceMs(UInt64 ms) { toolbox::AdvanceClock(ms * 1000); }
};

// A task record that notes its firing in the log under its name.
struct NamedTask {
    // Must stay the first member: NoteTask gets a pointer to this field and casts it back to the
    // whole NamedTask.
    TMTask task {};
    char name = '?';
};

void NoteTask(TMTaskPtr task)
{
    gLog += reinterpret_cast<NamedTask*>(task)->name;
}

void NoteTimer(EventLoopTimerRef, void* data)
{
    // The data pointer must lead to a char that lives as long as the timer, hence the static names
    // in the tests.
    gLog += *static_cast<const char*>(data);
}

QElemPtr Element(NamedTask& named)
{
    return reinterpret_cast<QElemPtr>(&named.task);
}

TEST_F(TimerTest, TasksAndEventLoopTimersFireInDueOrderFromTheLoopOnly)
{
    NamedTask a { { nullptr, 0, NoteTask, 0, 0, 0 }, 'a' };
    NamedTask b { { nullptr, 0, NoteTask, 0, 0, 0 }, 'b' };
    ASSERT_EQ(noErr, InsTime(Element(a)));
    ASSERT_EQ(noErr, InsXTime(Element(b)));
    UInt64 start = toolbox::UpTimeMicroseconds();
    ASSERT_EQ(noErr, PrimeTime(Element(a), 20)); // 20 ms
    ASSERT_EQ(noErr, PrimeTime(Element(b), -5000)); // 5,000 µs
    static const char kTimerName = 't';
    EventLoopTimerRef timer = nullptr;
    ASSERT_EQ(noErr,
        InstallEventLoopTimer(GetMainEventLoop(), 10 * kEventDurationMillisecond, 0, NewEventLoopTimerUPP(NoteTimer),
            const_cast<char*>(&kTimerName), &timer));
    // Due times are b at 5 ms, t at 10 ms and a at 20 ms, so the earliest is b's, although a was
    // primed first.
    EXPECT_EQ(start + 5000, toolbox::NextTimerDue());
    EXPECT_TRUE(a.task.qType & kTMTaskActive);

    AdvanceMs(30);
    // The join ends the thread before the log is read, so the two threads never touch it at once.
    std::thread([] { toolbox::RunDueTimers(); }).join(); // never off the application thread
    EXPECT_EQ("", gLog);
    toolbox::RunDueTimers();
    EXPECT_EQ("bta", gLog);
    EXPECT_FALSE(a.task.qType & kTMTaskActive);
    EXPECT_EQ(toolbox::kNoTimerDue, toolbox::NextTimerDue());
    // Primed tasks and timers with interval 0 fire once, so a second pass adds nothing.
    toolbox::RunDueTimers();
    EXPECT_EQ("bta", gLog);
    EXPECT_EQ(noErr, RmvTime(Element(a)));
    EXPECT_EQ(noErr, RmvTime(Element(b)));
    // A timer that has fired its one time stays installed until it is removed, so its reference is
    // still good here.
    EXPECT_EQ(noErr, RemoveEventLoopTimer(timer));
}

TEST_F(TimerTest, RemovingATaskLeavesTheRemainingTime)
{
    struct Case {
        SInt32 prime;
        UInt64 elapsedMs;
        SInt32 remaining;
    };
    // 100 ms less 40 leaves 60 ms, given as -60000. A day less 5 s is 86,395,000,000 microseconds,
    // beyond an SInt32, so it is given as positive milliseconds.
    const Case cases[] = {
        { 100, 40, -60000 }, // fits: negated microseconds
        { -2000000, 500, -1500000 }, { 86400000, 5000, 86395000 }, // too long for microseconds: milliseconds
        { 10, 20, 0 }, // due but not yet fired
    };
    for (const Case& c : cases) {
        NamedTask t { { nullptr, 0, nullptr, 0, 0, 0 }, 'x' };
        ASSERT_EQ(noErr, InsXTime(Element(t)));
        ASSERT_EQ(noErr, PrimeTime(Element(t), c.prime));
        // RunDueTimers is deliberately not called, which leaves the last case overdue but still
        // active when it is removed.
        AdvanceMs(c.elapsedMs);
        ASSERT_EQ(noErr, RmvTime(Element(t)));
        EXPECT_EQ(c.remaining, t.task.tmCount) << "primed " << c.prime;
        EXPECT_FALSE(t.task.qType & kTMTaskActive);
    }
    // The 77 is a stale count in tmCount; a task never primed must come out with 0 instead.
    NamedTask unprimed { { nullptr, 0, nullptr, 77, 0, 0 }, 'x' };
    ASSERT_EQ(noErr, InsTime(Element(unprimed)));
    ASSERT_EQ(noErr, RmvTime(Element(unprimed)));
    EXPECT_EQ(0, unprimed.task.tmCount);
    EXPECT_EQ(toolbox::kNoTimerDue, toolbox::NextTimerDue());
}

TEST_F(TimerTest, BadTaskRequestsAnswerErrors)
{
    NamedTask t { { nullptr, 0, nullptr, 0, 0, 0 }, 'x' };
    EXPECT_EQ(paramErr, InsTime(nullptr));
    EXPECT_EQ(paramErr, PrimeTime(nullptr, 1));
    EXPECT_EQ(qErr, PrimeTime(Element(t), 1));
    EXPECT_EQ(qErr, RmvTime(Element(t)));
    ASSERT_EQ(noErr, InsTime(Element(t)));
    // A task already in the queue is refused, even through the other insert call.
    EXPECT_EQ(qErr, InsXTime(Element(t)));
    ASSERT_EQ(noErr, RmvTime(Element(t)));
}

// An extended task primed again from its own routine counts from when it was due, not from when it ran.
TEST_F(TimerTest, ExtendedTasksDoNotDrift)
{
    static NamedTask periodic;
    periodic = NamedTask { { nullptr, 0, nullptr, 0, 0, 0 }, 'p' };
    periodic.task.tmAddr = [](TMTaskPtr task) {
        gLog += 'p';
        PrimeTime(reinterpret_cast<QElemPtr>(task), 10);
    };
    UInt64 start = toolbox::UpTimeMicroseconds();
    ASSERT_EQ(noErr, InsXTime(Element(periodic)));
    ASSERT_EQ(noErr, PrimeTime(Element(periodic), 10));
    AdvanceMs(15);
    toolbox::RunDueTimers();
    EXPECT_EQ("p", gLog);
    // Due at 10 ms but run at 15, the task primes itself for 10 more: 10 + 10 gives 20 ms, where
    // counting from the run would give 25.
    EXPECT_EQ(start + 20000, toolbox::NextTimerDue());
    ASSERT_EQ(noErr, RmvTime(Element(periodic)));
}

TEST_F(TimerTest, RepeatingTimersKeepTheirIntervalAndMayRemoveThemselves)
{
    struct Repeats {
        int count = 0;
        EventLoopTimerRef timer = nullptr;
    } repeats;
    auto proc = [](EventLoopTimerRef timer, void* data) {
        auto* r = static_cast<Repeats*>(data);
        EXPECT_EQ(r->timer, timer);
        // The third firing removes the timer from inside its own callback, so the timer code must
        // not rely on it after the call returns.
        if (++r->count == 3) {
            EXPECT_EQ(noErr, RemoveEventLoopTimer(timer));
        }
    };
    UInt64 start = toolbox::UpTimeMicroseconds();
    ASSERT_EQ(noErr,
        InstallEventLoopTimer(
            GetCurrentEventLoop(), 0.010, 0.010, NewEventLoopTimerUPP(proc), &repeats, &repeats.timer));
    AdvanceMs(10);
    toolbox::RunDueTimers();
    EXPECT_EQ(1, repeats.count);
    EXPECT_EQ(start + 20000, toolbox::NextTimerDue());
    AdvanceMs(35); // fell behind three periods: fires once, then keeps to the grid
    toolbox::RunDueTimers();
    EXPECT_EQ(2, repeats.count);
    // At 45 ms the firings for 20, 30 and 40 are overdue; one call covers them and the next is due
    // at 50, not 55.
    EXPECT_EQ(start + 50000, toolbox::NextTimerDue());
    AdvanceMs(5);
    toolbox::RunDueTimers();
    EXPECT_EQ(3, repeats.count);
    EXPECT_EQ(toolbox::kNoTimerDue, toolbox::NextTimerDue());
    // Removal made the reference stale, so a second removal is refused.
    EXPECT_EQ(paramErr, RemoveEventLoopTimer(repeats.timer));
}

TEST_F(TimerTest, NextFireTimeAndAModalLoopInsideATimer)
{
    static const char kInner = 'i';
    EventLoopTimerRef inner = nullptr, outer = nullptr;
    ASSERT_EQ(noErr,
        InstallEventLoopTimer(GetMainEventLoop(), kEventDurationForever, 0, NewEventLoopTimerUPP(NoteTimer),
            const_cast<char*>(&kInner), &inner));
    auto modal = [](EventLoopTimerRef, void*) {
        gLog += "(";
        toolbox::RunDueTimers(); // what a modal dialog's event loop does
        gLog += ")";
    };
    ASSERT_EQ(
        noErr, InstallEventLoopTimer(GetMainEventLoop(), 0.001, 0.001, NewEventLoopTimerUPP(modal), nullptr, &outer));
    AdvanceMs(50);
    toolbox::RunDueTimers();
    EXPECT_EQ("()", gLog); // the inner timer waits for ever, the outer does not fire inside itself
    // The time counts from now, at 50 ms, so the inner timer is due at 52.
    ASSERT_EQ(noErr, SetEventLoopTimerNextFireTime(inner, 0.002));
    AdvanceMs(2);
    toolbox::RunDueTimers();
    // The outer timer is due at 51 ms, before the inner at 52, so it opens the bracket and its
    // nested loop fires the inner one.
    EXPECT_EQ("()(i)", gLog);
    EXPECT_EQ(noErr, RemoveEventLoopTimer(inner));
    EXPECT_EQ(noErr, RemoveEventLoopTimer(outer));
}

TEST_F(TimerTest, BadEventLoopTimerRequestsAnswerParamErr)
{
    EventLoopTimerRef timer = nullptr;
    auto proc = NewEventLoopTimerUPP(NoteTimer);
    // Each of these calls has one bad argument: the loop, the callback, a negative interval, then
    // the place for the result.
    EXPECT_EQ(paramErr, InstallEventLoopTimer(nullptr, 0, 0, proc, nullptr, &timer));
    EXPECT_EQ(paramErr, InstallEventLoopTimer(GetMainEventLoop(), 0, 0, nullptr, nullptr, &timer));
    EXPECT_EQ(paramErr, InstallEventLoopTimer(GetMainEventLoop(), 0, -1, proc, nullptr, &timer));
    EXPECT_EQ(paramErr, InstallEventLoopTimer(GetMainEventLoop(), 0, 0, proc, nullptr, nullptr));
    int notATimer = 0;
    // A non-null pointer that was never installed as a timer must be refused too.
    EXPECT_EQ(paramErr, RemoveEventLoopTimer(reinterpret_cast<EventLoopTimerRef>(&notATimer)));
    EXPECT_EQ(paramErr, SetEventLoopTimerNextFireTime(nullptr, 1));
}

} // namespace
