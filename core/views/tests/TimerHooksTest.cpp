/*
 * Checks repeating timers, a Time Manager count-down and event hooks without waiting in real time.
 * The timer tests run on a virtual clock: Pass moves it on in small steps and runs what has fallen
 * due, so the number of runs can be foretold exactly. Timers are locals of their tests, and
 * tear-down checks that none is still pending. The hook tests put a switchboard into a bare
 * application before making hooks, then pass events to it directly; the hooks note their calls in
 * the shared gSeen, which has to be cleared before each check.
 */
#include "app/CDoranthSwitchboard.h"
#include "foundation/CException.h"
#include "foundation/CTMTimer.h"
#include "foundation/Failure.h"
#include "foundation/LException.h"
#include "support/FailureOf.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Timer.h"
#include "views/CApplication.h"
#include "views/CView.h"
#include "views/MEventHook.h"
#include "views/MTimerPeriodical.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// ---- Periodical timers ------------------------------------------------------------------------------------

class CountingTimer : public MTimerPeriodical {
public:
    // The count goes up before the action, so a run that throws is counted too.
    void Run() override
    {
        ++runs;
        if (action)
            action();
    }
    int runs = 0;
    std::function<void()> action;
};

class PeriodicalTimerTest : public testing::Test {
protected:
    void SetUp() override
    {
        toolbox::UseVirtualClock(true);
        // The flag is static and holds back all timers, so it is reset before and after each test;
        // one that stops early cannot silence the next.
        MTimerPeriodical::sMenuTracking = false;
    }
    void TearDown() override
    {
        MTimerPeriodical::sMenuTracking = false;
        EXPECT_EQ(toolbox::NextTimerDue(), toolbox::kNoTimerDue) << "a timer outlived its object";
        toolbox::UseVirtualClock(false);
    }
    // Moves the clock on in steps of step milliseconds, running the loop's timers after each.
    static void Pass(int milliseconds, int step = 10)
    {
        // A time that is no multiple of the step is rounded up: 95 with a step of 10 moves the
        // clock by 100 milliseconds.
        for (int done = 0; done < milliseconds; done += step) {
            toolbox::AdvanceClock(UInt64(step) * 1000);
            toolbox::RunDueTimers();
        }
    }
};

TEST_F(PeriodicalTimerTest, RunsEveryPeriodFromTheLoopUntilStopped)
{
    CountingTimer timer;
    EXPECT_FALSE(timer.IsRepeating());
    EXPECT_DOUBLE_EQ(timer.GetPeriod(), 1.0);
    timer.SetPeriod(0.1);
    timer.StartRepeating();
    timer.StartRepeating(); // already repeating: still one timer
    Pass(90);
    EXPECT_EQ(timer.runs, 0);
    Pass(10);
    EXPECT_EQ(timer.runs, 1);
    // At 400 milliseconds in all, a period of 100 has run 4 times. Had the second start added
    // another timer, the count would be higher.
    Pass(300);
    EXPECT_EQ(timer.runs, 4);
    timer.StopRepeating();
    timer.StopRepeating();
    Pass(500);
    EXPECT_EQ(timer.runs, 4);
    EXPECT_EQ(toolbox::NextTimerDue(), toolbox::kNoTimerDue);
}

TEST_F(PeriodicalTimerTest, ANewPeriodRestartsTheTimerFromTheChange)
{
    CountingTimer timer;
    timer.SetPeriod(0.1);
    timer.StartRepeating();
    Pass(60);
    UInt64 due = toolbox::NextTimerDue();
    // At this point 40 of the 100 milliseconds are left, and setting the same period must not
    // begin them anew.
    timer.SetPeriod(0.1); // unchanged: the timer is left alone
    EXPECT_EQ(toolbox::NextTimerDue(), due);

    timer.SetPeriod(0.2);
    // The full 200 milliseconds count from the change; the 60 already waited are dropped.
    EXPECT_EQ(toolbox::NextTimerDue(), toolbox::UpTimeMicroseconds() + 200000);
    Pass(190);
    EXPECT_EQ(timer.runs, 0);
    Pass(10);
    EXPECT_EQ(timer.runs, 1);

    // A period set while stopped is used from the next start.
    timer.StopRepeating();
    timer.SetPeriod(0.05);
    EXPECT_FALSE(timer.IsRepeating());
    timer.StartRepeating();
    Pass(50);
    EXPECT_EQ(timer.runs, 2);
    timer.StopRepeating();
}

TEST_F(PeriodicalTimerTest, FailuresOfRunStayInsideTheTimer)
{
    CountingTimer timer;
    // An exception leaving Run would go through the loop that runs the timers. It has to be
    // stopped on the way, and the timer must go on repeating; a second exception class is tried
    // below.
    timer.action = [] { Failure(-50, 0); };
    timer.SetPeriod(0.01);
    timer.StartRepeating();
    Pass(30);
    EXPECT_EQ(timer.runs, 3);
    EXPECT_TRUE(timer.IsRepeating());
    timer.action = [] { throw LException(-1); };
    Pass(10);
    EXPECT_EQ(timer.runs, 4);
}

TEST_F(PeriodicalTimerTest, NothingRunsWhileMenusAreTracked)
{
    CountingTimer timer;
    timer.SetPeriod(0.01);
    timer.StartRepeating();
    // The handler only takes note of the tracking. Answering that the event was not handled lets
    // it go on to other handlers.
    EXPECT_EQ(MTimerPeriodical::MenuStartTrackHandler(nullptr, nullptr, nullptr), eventNotHandledErr);
    EXPECT_TRUE(MTimerPeriodical::sMenuTracking);
    Pass(50);
    EXPECT_EQ(timer.runs, 0);
    MTimerPeriodical::MenuStopTrackHandler(nullptr, nullptr, nullptr);
    Pass(10);
    // One run and not six: the periods that passed during tracking are not made up for.
    EXPECT_EQ(timer.runs, 1);
}

TEST_F(PeriodicalTimerTest, DestroyingARunningTimerRemovesIt)
{
    auto timer = std::make_unique<CountingTimer>();
    timer->SetPeriod(0.01);
    timer->StartRepeating();
    EXPECT_NE(toolbox::NextTimerDue(), toolbox::kNoTimerDue);
    // There is no StopRepeating first, so the destructor itself has to take the timer out of the
    // loop.
    timer.reset();
    Pass(50); // would call into a deleted object
}

TEST_F(PeriodicalTimerTest, InterruptedDrawingGoesOnInItsOwnView)
{
    CView drawing, animated;
    CountingTimer timer;
    timer.action = [&] { animated.Prepare(true); };
    timer.SetPeriod(0.01);
    timer.StartRepeating();
    drawing.Prepare(true);
    Pass(10);
    EXPECT_EQ(timer.runs, 1);
    // The timer prepared another view in the middle of the drawing. The earlier view must be the
    // prepared one again, or the rest of the drawing would go to the wrong view.
    EXPECT_EQ(CView::cPreparedView, &drawing);

    // With no view prepared before, the timer's own stays.
    CView::ForceNextPrepare();
    Pass(10);
    EXPECT_EQ(CView::cPreparedView, &animated);
    timer.StopRepeating();
    // Both views are locals, and the static pointer must not outlast them.
    CView::ForceNextPrepare();
}

// ---- Count-downs from the loop ----------------------------------------------------------------------------

TEST_F(PeriodicalTimerTest, TimeManagerCountDownsFallDueFromTheLoop)
{
    CTMTimer countDown(nullptr, 1);
    ASSERT_EQ(countDown.SetTimer(30), noErr);
    EXPECT_EQ(toolbox::NextTimerDue(), toolbox::UpTimeMicroseconds() + 30000);
    Pass(30);
    EXPECT_EQ(toolbox::NextTimerDue(), toolbox::kNoTimerDue);
    EXPECT_EQ(countDown.StopChrono(), 0);
    // A day is 24 * 60 * 60 * 1000 = 86400000 milliseconds, and with 0 remaining all of it counts
    // as elapsed.
    EXPECT_EQ(countDown.GetElapsed(), 86400000); // nothing remained of the day it counts against
}

// ---- Event hooks ------------------------------------------------------------------------------------------

std::vector<std::string> gSeen;

class RecordingHook : public MEventHook {
public:
    RecordingHook(std::string name, bool lets)
        : name(std::move(name))
        , lets(lets)
    {
    }
    // The call is noted before the throw, so a failing hook still shows in the list. The text is
    // the name and the event's number, such as "first:3" for keyDown.
    bool HandleEvent(EventRecord* event) override
    {
        gSeen.push_back(name + ":" + std::to_string(event->what));
        if (throws)
            Failure(-50, 0);
        return lets;
    }
    std::string name;
    bool lets;
    bool throws = false;
};

// An application whose switchboard is the system's own, without the rest of start-up.
class HookedApplication : public CApplication {
public:
    HookedApplication()
        : CApplication(0, 4096, 2048, 1024)
    {
    }
    // Null until a test fills the member in, which is one of the cases tested below.
    CSwitchboard* GetSwitchboard() const override { return switchboard.get(); }
    std::unique_ptr<CSwitchboard> switchboard;
};

using quorvex_test::FailureOf;

// Three cases are refused in turn: no application, an application without a switchboard, and one
// with a plain CSwitchboard. The next test makes its hooks with a CDoranthSwitchboard.
TEST(EventHookTest, HooksNeedTheSystemsSwitchboard)
{
    ASSERT_EQ(gApplication, nullptr);
    EXPECT_EQ(FailureOf([] { RecordingHook hook("a", true); }), kAssertionFailure);
    HookedApplication application;
    EXPECT_EQ(FailureOf([] { RecordingHook hook("a", true); }), kAssertionFailure);
    application.switchboard = std::make_unique<CSwitchboard>();
    EXPECT_EQ(FailureOf([] { RecordingHook hook("a", true); }), kAssertionFailure);
}

TEST(EventHookTest, EveryHookSeesTheEventAndAnyMaySwallowIt)
{
    HookedApplication application;
    application.switchboard = std::make_unique<CDoranthSwitchboard>();
    auto* switchboard = static_cast<CDoranthSwitchboard*>(application.switchboard.get());
    gSeen.clear();
    EventRecord event = {};
    event.what = nullEvent;
    {
        // The hooks live in an inner block, so they go before the switchboard they are registered
        // with.
        RecordingHook first("first", true), second("second", false), third("third", true);
        // The second hook answers false, which makes the whole answer false, yet the third is
        // still called.
        EXPECT_FALSE(switchboard->ExecuteEventHooks(&event));
        EXPECT_EQ(gSeen, (std::vector<std::string> { "first:0", "second:0", "third:0" }));

        // A hook that fails is passed over; the others still answer.
        gSeen.clear();
        second.lets = true;
        first.throws = true;
        event.what = keyDown;
        // All hooks that answer now say true, so the result shows that a failing hook does not
        // swallow the event.
        EXPECT_TRUE(switchboard->ExecuteEventHooks(&event));
        EXPECT_EQ(gSeen, (std::vector<std::string> { "first:3", "second:3", "third:3" }));
    }
    // Gone with their objects.
    gSeen.clear();
    // With no hooks left, nobody objects and the event is let through.
    EXPECT_TRUE(switchboard->ExecuteEventHooks(&event));
    EXPECT_TRUE(gSeen.empty());
}

} // namespace
