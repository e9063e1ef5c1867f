#include "app/CDoranthApp.h"
#include "foundation/CTask.h"
#include "foundation/CThread.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/events/Sound.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

class CDoranthAppTest : public testing::Test {
protected:
    void SetUp() override
    {
        toolbox::UseVirtualClock(true);
        toolbox::ResetEvents();
        app = std::make_unique<CDoranthApp>();
    }
    void TearDown() override
    {
        app.reset();
        toolbox::UseVirtualClock(false);
    }

    static void WaitTicks(UInt32 ticks)
    {
        EventRecord event;
        WaitNextEvent(everyEvent, &event, ticks, nullptr);
    }

    std::unique_ptr<CDoranthApp> app;
};

TEST_F(CDoranthAppTest, IsMadeWithTheSystemsMemoryReserveAndSignature)
{
    EXPECT_EQ(gApplication, app.get());
    EXPECT_EQ(GetHandleSize(app->GetReserve()), 262144);
    EXPECT_EQ(gSignature, OSType('KDVA'));
}

// A task deleted by someone else (with the layer it acts on, say) is forgotten, never undone or deleted again.
TEST_F(CDoranthAppTest, ForgetsTheLastTaskWhenItIsDestroyedElsewhere)
{
    auto* task = new CTask(1, nullptr);
    app->NotifyClean(task);
    ASSERT_EQ(app->GetLastTask(), task);
    delete task;
    EXPECT_EQ(app->GetLastTask(), nullptr);
    app->DoCommand(CApplication::kUndoCommand);
}

// The yield timer gives the cooperative threads their turns while the main thread only waits for events.
TEST_F(CDoranthAppTest, TheYieldTimerRunsTheThreadsWhileTheLoopWaits)
{
    struct Counter : CThread {
        Counter()
            : CThread(0, 0)
        {
        }
        void Do() override { ++calls; }
        int calls = 0;
    } counter;
    counter.Start();
    WaitTicks(6);
    EXPECT_EQ(counter.calls, 0);

    app->StartUpAction(0);
    WaitTicks(6);
    int calls = counter.calls;
    EXPECT_GT(calls, 0);

    app->Exit();
    WaitTicks(6);
    EXPECT_EQ(counter.calls, calls);
    counter.Terminate(false);
}

TEST_F(CDoranthAppTest, ExitLetsTheSoundKitGoOnce)
{
    toolbox::SoundLog().clear();
    app->Exit();
    app->Exit();
    EXPECT_EQ(std::count_if(toolbox::SoundLog().begin(), toolbox::SoundLog().end(),
                  [](const toolbox::SoundCall& call) { return call.operation == "SHKillSoundHelper"; }),
        1);
}

} // namespace
