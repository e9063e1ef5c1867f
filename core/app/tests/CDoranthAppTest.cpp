#include "app/CDoranthApp.h"
#include "controls/CSettingSaverUI.h"
#include "AppTestResources.h"
#include "controls/CStringListBox.h"
#include "controls/CTickTable.h"
#include "foundation/CClassRegistry.h"
#include "foundation/CTask.h"
#include "foundation/CThread.h"
#include "image/CGWorld.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Events.h"
#include "toolbox/events/Sound.h"
#include "toolbox/events/Timer.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/storage/MacMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

class CDoranthAppTest : public AppResourcesTest {
protected:
    static void SetUpTestSuite() { OpenResources("application"); }
    void SetUp() override
    {
        AppResourcesTest::SetUp();
        toolbox::UseVirtualClock(true);
        toolbox::ResetEvents();
        app = std::make_unique<CDoranthApp>();
    }
    void TearDown() override
    {
        app.reset();
        toolbox::UseVirtualClock(false);
    }

    // Waits the ticks as the loop would. The application here was not given its event helpers, so the windows
    // that start-up showed (the docks' palettes) have their updates taken here.
    static void WaitTicks(UInt32 ticks)
    {
        EventRecord event;
        const UInt32 end = TickCount() + ticks;
        for (int events = 0; TickCount() < end && events < 1000; ++events) {
            if (WaitNextEvent(everyEvent, &event, end - TickCount(), nullptr) && event.what == updateEvt) {
                auto window = reinterpret_cast<WindowRef>(event.message);
                BeginUpdate(window);
                EndUpdate(window);
            }
        }
    }

    std::unique_ptr<CDoranthApp> app;
};

TEST_F(CDoranthAppTest, IsMadeWithTheSystemsMemoryReserveAndSignature)
{
    EXPECT_EQ(gApplication, app.get());
    EXPECT_EQ(GetHandleSize(app->GetReserve()), 262144);
    EXPECT_EQ(gSignature, OSType('KDVA'));
}

// Dialog items and view resources that name these classes get them from the application's registry.
TEST_F(CDoranthAppTest, ListsTickTablesAndSettingsSetPanesAreMadeByName)
{
    ASSERT_NE(gAppClassRegistry, nullptr);
    std::unique_ptr<CStringListBox> box(static_cast<CStringListBox*>(gAppClassRegistry->NewByName("CStringListBox")));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(typeid(*box) == typeid(CStringListBox));
    std::unique_ptr<CTickTable> ticks(static_cast<CTickTable*>(gAppClassRegistry->NewByName("CTickTable")));
    ASSERT_NE(ticks, nullptr);
    EXPECT_TRUE(typeid(*ticks) == typeid(CTickTable));
    std::unique_ptr<CSettingSaverUI> sets(
        static_cast<CSettingSaverUI*>(gAppClassRegistry->NewByName("CSettingSaverUI")));
    ASSERT_NE(sets, nullptr);
    EXPECT_TRUE(typeid(*sets) == typeid(CSettingSaverUI));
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

// The yield timer wakes the process only for threads that can run: not at all without threads, every millisecond
// while one is ready (it runs to completion while the loop waits), and at its wake time for a sleeping one.
TEST_F(CDoranthAppTest, TheYieldTimerWakesOnlyForThreadsThatCanRun)
{
    const UInt64 othersDue = toolbox::NextTimerDue();
    app->StartUpAction(0);
    EXPECT_EQ(toolbox::NextTimerDue(), othersDue) << "no thread: nothing to wake for";

    struct Steps : CThread {
        Steps()
            : CThread(0, 0)
        {
        }
        void Do() override { itsDone = ++calls == 50; }
        int calls = 0;
    } steps;
    steps.Start();
    EXPECT_LE(toolbox::NextTimerDue(), toolbox::UpTimeMicroseconds() + 1000) << "a ready thread";
    WaitTicks(6);
    EXPECT_EQ(steps.calls, 50);
    EXPECT_EQ(toolbox::NextTimerDue(), othersDue) << "the thread has ended";

    struct Sleeper : CThread {
        Sleeper()
            : CThread(6, 0)
        {
        }
        void Do() override { ++calls; }
        int calls = 0;
    } sleeper;
    sleeper.Start();
    WaitTicks(1);
    EXPECT_EQ(sleeper.calls, 1);
    EXPECT_GT(toolbox::NextTimerDue(), toolbox::UpTimeMicroseconds() + 50'000) << "armed for the wake time only";
    WaitTicks(7);
    EXPECT_EQ(sleeper.calls, 2);
    sleeper.Terminate(false);
    app->Exit();
}

// A thread that deletes an image while the yield timer gave it its turn: the yield does not make the deleted
// image's port current again.
TEST_F(CDoranthAppTest, TheYieldNeverRestoresThePortOfAnImageDeletedMeanwhile)
{
    Rect bounds = { 0, 0, 4, 4 };
    CGWorld elsewhere(&bounds, 32, nullptr, 0);
    auto* image = new CGWorld(&bounds, 32, nullptr, 0);
    GWorldPtr deletedPort = image->GetGWorldPort();
    struct Deleter : CThread {
        Deleter(CGWorld* image, GWorldPtr next)
            : CThread(0, 0)
            , image(image)
            , next(next)
        {
        }
        void Do() override
        {
            if (!image)
                return;
            delete image;
            image = nullptr;
            SetGWorld(next, nullptr);
        }
        CGWorld* image;
        GWorldPtr next;
    } deleter(image, elsewhere.GetGWorldPort());
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(deletedPort, nullptr);
    deleter.Start();
    CDoranthApp::YieldTimerCallback(nullptr, nullptr);
    EXPECT_EQ(deleter.image, nullptr) << "the thread ran";
    GrafPtr port = nullptr;
    GetPort(&port);
    EXPECT_NE(port, deletedPort);
    deleter.Terminate(false);
    SetGWorld(savedPort, savedDevice);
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
