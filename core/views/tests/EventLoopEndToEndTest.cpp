// The event loop with the rest of the framework core: menus and undo, Apple events, modal windows and timers.

#include "EventLoopFixture.h"

#include "foundation/CTask.h"
#include "foundation/CTimer.h"
#include "toolbox/storage/MacMemory.h"
#include "views/MTimerPeriodical.h"
#include "views/QXModalDialog.h"

namespace {

using namespace event_loop_test;

class EndToEndTest : public EventLoopTest {
protected:
    static MenuRef EditMenu() { return GetMenuHandle(3); }
    static std::string ItemText(MenuRef menu, short item)
    {
        Str255 text;
        GetMenuItemText(menu, item, text);
        return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
    }
    // Whether the command's item and its menu are enabled.
    static bool CommandEnabled(long command)
    {
        short menuID = 0;
        MenuHandle menu = nullptr;
        short item = 0;
        gBartender->FindMenuItem(command, &menuID, &menu, &item);
        return menu && IsMenuItemEnabled(menu, 0) && IsMenuItemEnabled(menu, MenuItemIndex(item));
    }
    static void PostAppleEvent(AEEventClass eventClass, AEEventID eventID)
    {
        AppleEvent event;
        ASSERT_EQ(
            AECreateAppleEvent(eventClass, eventID, nullptr, kAutoGenerateReturnID, kAnyTransactionID, &event), noErr);
        EXPECT_EQ(toolbox::PostAppleEventToSelf(&event), noErr);
        AEDisposeDesc(&event);
    }
};

class CountingTask : public CTask {
public:
    CountingTask(short nameIndex, CBureaucrat* owner, int* undos)
        : CTask(nameIndex, owner)
        , undos(undos)
    {
    }
    void Undo() override
    {
        ++*undos;
        CTask::Undo();
    }
    int* undos;
};

// The application enables what it can do: quit always; new, open and the clipboard while no modal window is in
// front; close, undo and the editing commands (not the clipboard) in the background, for the desk accessories
// of old.
TEST_F(EndToEndTest, TheApplicationEnablesItsCommands)
{
    StartUp();
    struct Case {
        bool background;
        std::vector<long> enabled;
        std::vector<long> disabled;
    };
    const Case cases[] = {
        { false, { 1, 2 }, { 4, 16, 18 } },
        { true, { 1, 2, 4, 16, 18 }, {} },
    };
    for (const Case& c : cases) {
        gInBackground = c.background;
        gBartender->UpdateAllMenus();
        for (long command : c.enabled)
            EXPECT_TRUE(CommandEnabled(command)) << command << " background " << c.background;
        for (long command : c.disabled)
            EXPECT_FALSE(CommandEnabled(command)) << command << " background " << c.background;
    }
    gInBackground = false;
}

// Undo through its shortcut: the last task is undone, and the item then offers to redo it by name.
TEST_F(EndToEndTest, TheUndoShortcutUndoesTheLastTask)
{
    StartUp();
    auto* director = new TestDirector(app.get(), &log);
    int undos = 0;
    std::vector<std::string> undoTexts;
    FunctionChore watchUndoItem([&] {
        std::string text = ItemText(EditMenu(), 1);
        if (undoTexts.empty() || undoTexts.back() != text)
            undoTexts.push_back(text);
    });
    app->AssignIdleChore(&watchUndoItem);
    // Once the window is active, a task is done in it; then Undo and Quit are typed.
    app->AssignUrgentChore(new FunctionChore([&] {
        director->Notify(new CountingTask(2, director, &undos));
        PostCommandKey(kKeyZ);
        PostQuit();
    }));
    app->Run();
    app->CancelIdleChore(&watchUndoItem);

    EXPECT_EQ(undos, 1);
    ASSERT_FALSE(undoTexts.empty());
    EXPECT_EQ(undoTexts.back(), "Redo Cut");
}

// Apple events come through the queue as high-level events and reach the application's handlers: opening the
// application makes a new document through the gopher; quitting ends the loop.
TEST_F(EndToEndTest, AppleEventsReachTheApplicationThroughTheLoop)
{
    StartUp();
    Clerk clerk(app.get(), &log);
    clerk.BecomeGopher(true);
    PostAppleEvent(kCoreEventClass, kAEOpenApplication);
    PostAppleEvent(kCoreEventClass, kAEQuitApplication);
    app->Run();

    EXPECT_EQ(log, (Log { "command 2" }));
    EXPECT_EQ(app->GetPhase(), CApplication::kPhaseEnded);
}

// While commands are factored, Quit is sent as a quit Apple event to the application itself, which then quits.
TEST_F(EndToEndTest, FactoredQuitGoesThroughAnAppleEvent)
{
    StartUp();
    Clerk clerk(app.get(), &log);
    clerk.BecomeGopher(true);
    app->SetFactoringMode(2);
    PostQuit();
    app->Run();

    EXPECT_EQ(log, (Log { "command 1" }));
    EXPECT_EQ(app->GetPhase(), CApplication::kPhaseEnded);
    EXPECT_EQ(toolbox::PendingAppleEventCount(), 0u);
}

// A click in a window behind a modal one beeps, reaches nothing and does not bring the window forward.
TEST_F(EndToEndTest, AWindowBehindAModalOneBeepsAndStaysInactive)
{
    StartUp();
    auto* document = new TestDirector(app.get(), &log);
    Log dialogLog;
    new TestDirector(app.get(), &dialogLog, kMovableModalWindowClass, Rect { 50, 420, 150, 600 });
    bool documentActive = false;
    FunctionChore watchDocument([&] {
        if (app->IsRunning())
            documentActive = documentActive || document->GetWindow()->IsActive();
    });
    app->AssignIdleChore(&watchDocument);
    UInt32 beeps = 0;
    app->AssignUrgentChore(new FunctionChore([&] {
        beeps = toolbox::BeepCount();
        toolbox::PostClick(Point { 150, 200 });
        PostQuit();
    }));
    app->Run();
    app->CancelIdleChore(&watchDocument);

    EXPECT_EQ(log, Log {});
    EXPECT_EQ(toolbox::BeepCount(), beeps + 1);
    EXPECT_FALSE(documentActive);
}

// An alert over the front window takes the activation while it is up and gives it back when it goes.
TEST_F(EndToEndTest, AfterAnAlertTheWindowThatWasInFrontIsActiveAgain)
{
    StartUp();
    auto* document = new TestDirector(app.get(), &log);
    bool activeBefore = false;
    bool activeAfter = false;
    app->AssignUrgentChore(new FunctionChore([&] {
        activeBefore = document->GetWindow()->IsActive();
        toolbox::PostKey(kVKReturn);
        StdAlert(reinterpret_cast<ConstStr255Param>("\x0ESomething went"));
        app->AssignUrgentChore(new FunctionChore([&] {
            activeAfter = document->GetWindow()->IsActive();
            PostQuit();
        }));
    }));
    app->Run();
    EXPECT_TRUE(activeBefore);
    EXPECT_TRUE(activeAfter);
}

// Open: the chooser runs on the same queue; the file typed into it is opened, and cancelling it is silent.
TEST_F(EndToEndTest, OpenChoosesAndOpensFiles)
{
    StartUp();
    std::string folder = quorvex_test::TestHome().MakeFolder("open");
    std::string path = folder + "/image.pic";
    std::ofstream(path) << "pixels";
    std::string alertBefore = AlertText(toolbox::LastAlert());
    PostCommandKey(kKeyO);
    ASSERT_TRUE(toolbox::PostText(path + "\r"));
    PostCommandKey(kKeyO);
    toolbox::PostKey(kVKEscape);
    PostQuit();
    app->Run();

    EXPECT_EQ(app->openedFiles, (std::vector<std::string> { path }));
    EXPECT_EQ(AlertText(toolbox::LastAlert()), alertBefore);
    EXPECT_EQ(app->GetPhase(), CApplication::kPhaseEnded);
}

// Memory drawn from the reserve disables New and Open, warns once, and the reserve is rebuilt at idle time as
// soon as the memory is back.
TEST_F(EndToEndTest, TheReserveIsRebuiltAtIdleTimeWithOneWarningPerShortage)
{
    StartUp();
    constexpr Size kFiller = 1024;
    toolbox::SetMemoryBudget(toolbox::MemoryInUse() + kFiller);
    Handle filler = NewHandle(kFiller);
    Handle drawn = NewHandle(5000);
    ASSERT_TRUE(filler && drawn);
    EXPECT_TRUE(app->IsMemoryShort());
    gBartender->UpdateAllMenus();
    EXPECT_FALSE(CommandEnabled(CApplication::kNewCommand));
    EXPECT_FALSE(CommandEnabled(CApplication::kOpenCommand));

    app->Idle();
    app->Idle();
    EXPECT_EQ(app->postedAlerts, (std::vector<std::string> { "129/1" }));
    EXPECT_EQ(app->replenished, 0);

    DisposeHandle(drawn);
    app->Idle();
    EXPECT_FALSE(app->IsMemoryShort());
    EXPECT_EQ(app->replenished, 1);
    EXPECT_EQ(GetHandleSize(app->GetReserve()), 20'000);
    gBartender->UpdateAllMenus();
    EXPECT_TRUE(CommandEnabled(CApplication::kNewCommand));

    toolbox::SetMemoryBudget(0);
    DisposeHandle(filler);
}

// Periodical timers fire from the loop's waits: the virtual clock moves on while the loop sleeps.
TEST_F(EndToEndTest, PeriodicalTimersFireFromTheLoop)
{
    StartUp();
    struct Ticker : MTimerPeriodical {
        explicit Ticker(CApplication* app)
            : app(app)
        {
        }
        void Run() override
        {
            if (++fired < 3)
                return;
            StopRepeating();
            app->DoCommand(CApplication::kQuitCommand);
        }
        CApplication* app;
        int fired = 0;
    } ticker(app.get());
    ticker.SetPeriod(0.5);
    ticker.StartRepeating();
    CTimer stopwatch(0);
    stopwatch.StartChrono();
    app->Run();

    EXPECT_EQ(ticker.fired, 3);
    EXPECT_GE(stopwatch.GetElapsedTime(), 1500);
}

} // namespace
