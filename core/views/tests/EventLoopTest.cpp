// The application's real event loop, driven by posted events on the virtual clock: what reaches whom, chores,
// failures and quitting.

#include "EventLoopFixture.h"

#include "views/CSwitchboard.h"

namespace {

using namespace event_loop_test;

TEST_F(EventLoopTest, AMouseDownReachesTheWindowsClickDispatch)
{
    StartUp();
    new TestDirector(app.get(), &log);
    // A Point lists v before h, so this is 150 down and 200 across, inside the director's default
    // window. The log puts h first, hence "click 200,150".
    Point inside = { 150, 200 };
    toolbox::PostClick(inside);
    // Posted before the loop starts, behind the click, so the click is handled first and the loop
    // then ends by itself.
    PostQuit();
    app->Run();

    EXPECT_EQ(log, (Log { "click 200,150" }));
    EXPECT_EQ(gLastMouseDown.what, mouseDown);
    EXPECT_EQ(gLastMouseDown.where.h, inside.h);
    EXPECT_EQ(gLastMouseDown.where.v, inside.v);
    EXPECT_EQ(gLastMouseUp.what, mouseUp);
    // Quitting closed the director and its window; the clipboard stays until the application goes.
    EXPECT_EQ(app->CountDirectors(), 1);
    EXPECT_NE(gClipboard, nullptr);
    EXPECT_EQ(app->GetPhase(), CApplication::kPhaseEnded);
}

// A command-key shortcut becomes the menu item's command and never a key; other keys stay keys. F2 sends Cut
// while it is enabled; F1 is dropped while Undo is disabled.
TEST_F(EventLoopTest, ShortcutsReachDoCommandAndOtherKeysDoKeyDown)
{
    StartUp();
    Clerk clerk(app.get(), &log);
    // As gopher the clerk is the first to get keys and commands. It logs them and passes them on
    // to its supervisor, the application, which is how the final command 1 still quits.
    clerk.BecomeGopher(true);
    // Cut has the shortcut X and the clerk enables it, so this gives command 18. No menu item has
    // K, so the next key arrives as a plain "key k" although the command key is down.
    PostCommandKey(kKeyX);
    PostCommandKey(kKeyK);
    toolbox::PostKey(kKeyA);
    toolbox::PostKey(kKeyF2);
    toolbox::PostKey(kKeyF1);
    PostQuit();
    app->Run();

    EXPECT_EQ(log, (Log { "command 18", "key k", "key a", "command 18", "command 1" }));
    EXPECT_FALSE(app->IsRunning());
}

// Idle chores are performed at every idle pass until they cancel themselves, urgent ones once after the event
// and then deleted; a chore assigned during a pass is performed in that pass.
TEST_F(EventLoopTest, IdleChoresRepeatAndUrgentChoresRunOnce)
{
    StartUp();
    int idlePasses = 0;
    bool urgentDeleted = false;
    struct Urgent : FunctionChore {
        Urgent(std::function<void()> action, bool* deleted)
            : FunctionChore(std::move(action))
            , deleted(deleted)
        {
        }
        // Sets a flag outside the object, the only way left to see that the application deleted
        // the chore after performing it.
        ~Urgent() override { *deleted = true; }
        bool* deleted;
    };
    FunctionChore added([&] { log.push_back("added idle " + std::to_string(idlePasses)); });
    FunctionChore idle([&] {});
    // Pass 1 assigns the second chore, which still gets its turn in that pass and logs "added idle
    // 1". Pass 3 cancels both before the second one's turn, so there is no "added idle 3", and the
    // quit assigned there ends the loop within the same pass.
    idle.action = [&] {
        ++idlePasses;
        log.push_back("idle " + std::to_string(idlePasses));
        if (idlePasses == 1)
            app->AssignIdleChore(&added);
        if (idlePasses == 3) {
            app->CancelIdleChore(&idle);
            app->CancelIdleChore(&added);
            app->AssignUrgentChore(new FunctionChore([&] { app->DoCommand(CApplication::kQuitCommand); }));
        }
    };
    // Idle chores stay the test's property and may be locals, but they must be cancelled before
    // they go out of scope. Urgent chores are deleted by the application and so come from new.
    app->AssignIdleChore(&idle);
    app->AssignUrgentChore(new Urgent(
        [&] {
            log.push_back("urgent");
            app->AssignUrgentChore(new FunctionChore([&] { log.push_back("urgent assigned meanwhile"); }));
        },
        &urgentDeleted));
    app->Run();

    EXPECT_EQ(log,
        (Log { "idle 1", "added idle 1", "urgent", "urgent assigned meanwhile", "idle 2", "added idle 2", "idle 3" }));
    EXPECT_TRUE(urgentDeleted);
    EXPECT_EQ(app->passes, 3);
}

TEST_F(EventLoopTest, AChoreIsNeverPerformedAgainByALoopNestedInsideIt)
{
    // A chore that shows an alert runs the alert's loop, which spends idle time and finishes events of its own.
    StartUp();
    // All zero, which makes it a null event: it takes the application through event processing
    // without dispatching anything of interest.
    EventRecord null {};
    int idleEntries = 0;
    FunctionChore idle([] {});
    FunctionChore other([&] { log.push_back("other idle " + std::to_string(idleEntries)); });
    idle.action = [&] {
        // Stops the recursion should the chore be entered again; the count of 2 then fails the
        // test instead of overflowing the stack.
        if (++idleEntries > 1)
            return;
        app->AssignIdleChore(&other);
        // Stands for the idle time of a nested loop. It performs the other chore, but not this
        // one, which is still running.
        app->Idle();
        app->ProcessExternEvent(&null);
        app->CancelIdleChore(&idle);
        app->CancelIdleChore(&other);
    };
    app->AssignIdleChore(&idle);
    app->Idle();
    // Both chores have been cancelled by now, so this pass must leave the count at 1 and the log
    // with its single entry.
    app->Idle();
    EXPECT_EQ(idleEntries, 1);
    EXPECT_EQ(log, (Log { "other idle 1" })) << "the other chores go on meanwhile";

    int urgentEntries = 0;
    int deleted = 0;
    struct Counted : FunctionChore {
        Counted(std::function<void()> action, int* deleted)
            : FunctionChore(std::move(action))
            , deleted(deleted)
        {
        }
        ~Counted() override { ++*deleted; }
        int* deleted;
    };
    log.clear();
    // The outer pass starts this chore, which assigns a second one and processes an event itself.
    // That nested pass performs and deletes only the second, so the count is 1 inside; the first
    // is deleted after it returns, which makes 2.
    app->AssignUrgentChore(new Counted(
        [&] {
            if (++urgentEntries > 1)
                return;
            app->AssignUrgentChore(new Counted([&] { log.push_back("assigned meanwhile"); }, &deleted));
            app->ProcessExternEvent(&null);
            EXPECT_EQ(deleted, 1) << "the chore assigned meanwhile ran in the nested pass and went";
        },
        &deleted));
    app->ProcessExternEvent(&null);
    EXPECT_EQ(urgentEntries, 1);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(log, (Log { "assigned meanwhile" }));
}

TEST_F(EventLoopTest, FailuresOneAndCancelStaySilentOthersShowTheErrorAlert)
{
    StartUp();
    Clerk clerk(app.get(), &log);
    clerk.BecomeGopher(true);
    // The clerk fails on a, b and c with these errors; d has none and shows that the loop carries
    // on after a failure.
    clerk.failures = { { 'a', userCanceledErr }, { 'b', kSilentFailure }, { 'c', fnfErr } };
    toolbox::PostText("abcd");
    PostQuit();
    app->Run();

    // The clerk looks for a new alert at the start of each key, so the alert caused by c is logged
    // just before "key d". Its text is the alert number followed by the item texts, joined by
    // bars.
    EXPECT_EQ(log,
        (Log { "key a", "key b", "key c", "alert 251|OK|The file could not be found.|Error number -43.", "key d",
            "command 1" }));
}

// An exception that is not the framework's or its kit's is an internal error (-50, message 8), whatever failed
// before it; the kit's carries its own code.
TEST_F(EventLoopTest, ForeignExceptionsAreReportedAsInternalErrors)
{
    StartUp();
    Clerk clerk(app.get(), &log);
    clerk.BecomeGopher(true);
    // An ordinary failure comes first, so that a stale -45 would be noticed if the foreign
    // exception at e were reported with the previous error instead of -50.
    clerk.failures = { { 'c', fLckdErr } };
    clerk.foreign = { 'e' };
    clerk.kitFailures = { { 'k', wPrErr } };
    // The last key, f, causes no failure. It is there because alerts are logged only when a key
    // arrives, and k's alert would otherwise go unrecorded.
    toolbox::PostText("cekf");
    PostQuit();
    app->Run();

    EXPECT_EQ(log,
        (Log { "key c", "alert 251|OK|The file is locked.|Error number -45.", "key e",
            "alert 251|OK|The operation was stopped by an unexpected internal error.|Error number -50.", "key k",
            "alert 251|OK|The disk is locked.|Error number -44.", "key f", "command 1" }));
}

// In the background the application is the gopher and a failure only beeps.
TEST_F(EventLoopTest, SuspendedApplicationBeepsInsteadOfAlerting)
{
    StartUp();
    Clerk clerk(app.get(), &log);
    clerk.BecomeGopher(true);
    std::string alertBefore = AlertText(toolbox::LastAlert());
    bool failed = false;
    FunctionChore failInBackground([&] {
        // Idle passes before the suspend event has been handled are skipped, and so are those
        // after the one failure.
        if (!gInBackground || failed)
            return;
        failed = true;
        EXPECT_EQ(gGopher, app.get());
        // Resume and quit must be posted before the failure, because Failure throws and nothing
        // after it in the chore is run.
        toolbox::PostSuspendResume(true);
        PostQuit();
        Failure(fnfErr, 0);
    });
    app->AssignIdleChore(&failInBackground);
    toolbox::PostSuspendResume(false);
    UInt32 beeps = toolbox::BeepCount();
    app->Run();
    // The chore is a local while the application lives until TearDown, so it has to be taken off
    // the list here.
    app->CancelIdleChore(&failInBackground);

    EXPECT_TRUE(failed);
    EXPECT_EQ(toolbox::BeepCount(), beeps + 1);
    EXPECT_EQ(AlertText(toolbox::LastAlert()), alertBefore);
    EXPECT_FALSE(gInBackground);
}

// During start-up only failure 1 is silent, cancel included; a failure ends the program before the loop.
TEST_F(EventLoopTest, StartUpFailuresAreReportedAndEndTheProgram)
{
    struct Case {
        long error;
        std::string alert;
    };
    for (const Case& c : { Case { kSilentFailure, "" },
             Case { userCanceledErr, "252|OK|The operation could not be completed.|Error number -128." } }) {
        // The old application is destroyed first; the assignment alone would construct the new one
        // while the old still existed.
        app.reset();
        app = std::make_unique<LoopApp>();
        app->startUpError = c.error;
        std::string before = AlertText(toolbox::LastAlert());
        toolbox::AnswerNextAlert(1);
        // StartUp is not called in this test: Run does the starting itself, and the error raised
        // in StartUpAction has to stop it before the first pass.
        app->Run();
        std::string after = AlertText(toolbox::LastAlert());
        // An unchanged last alert counts as no alert, which is what the empty string in the first
        // case stands for.
        EXPECT_EQ(after == before ? "" : after, c.alert) << c.error;
        EXPECT_EQ(app->passes, 0);
        EXPECT_EQ(app->GetPhase(), CApplication::kPhaseStarting);
    }
}

TEST_F(EventLoopTest, QuitRefusedByADirectorKeepsTheLoopRunning)
{
    StartUp();
    auto* director = new TestDirector(app.get(), &log);
    director->refuse = true;
    int passesAfterRefusal = 0;
    // Waits for the first refusal, counts two more idle passes as proof that the loop lives on,
    // then lifts the refusal and quits again. IsRunning is tested first so that the director is
    // not touched once it has been deleted, and the test of refuse keeps the count at 2.
    FunctionChore watch([&] {
        // Once the quit went through, the director is gone.
        if (!app->IsRunning() || director->refusals == 0 || !director->refuse)
            return;
        if (++passesAfterRefusal == 2) {
            director->refuse = false;
            PostQuit();
        }
    });
    app->AssignIdleChore(&watch);
    PostQuit();
    app->Run();
    app->CancelIdleChore(&watch);

    EXPECT_EQ(passesAfterRefusal, 2);
    EXPECT_EQ(app->CountDirectors(), 1) << "only the clipboard stays";
}

// The quit Apple event fails with -1708 and message 7 when a director refuses.
TEST_F(EventLoopTest, QuitAppleEventRefusedByADirectorFails)
{
    StartUp();
    auto* director = new TestDirector(app.get(), &log);
    director->refuse = true;
    AppleEvent quit;
    AppleEvent reply = {};
    ASSERT_EQ(AECreateAppleEvent(
                  kCoreEventClass, kAEQuitApplication, nullptr, kAutoGenerateReturnID, kAnyTransactionID, &quit),
        noErr);
    {
        // The event object has a block of its own, so it is gone before the descriptor it was
        // built on is disposed of.
        CAppleEvent event(&quit, &reply, 0);
        try {
            // Calls the handler directly and not through the loop, so the failure reaches the test
            // as an exception.
            app->DoAppleEvent(&event);
            ADD_FAILURE() << "the refused quit did not fail";
        } catch (const CException& exception) {
            EXPECT_EQ(exception.error, errAEEventNotHandled);
            EXPECT_EQ(exception.message, 7);
        }
    }
    EXPECT_TRUE(app->IsRunning());
    EXPECT_EQ(app->CountDirectors(), 2) << "the refusing director and the clipboard";
    AEDisposeDesc(&quit);
}

// The terminology is given for the language code at bytes 2-3 of the resource only.
TEST_F(EventLoopTest, TerminologyIsGivenForItsLanguageCode)
{
    StartUp();
    // The test resource holds 11 in bytes 2-3 and zeros in bytes 4-7. Code that read the later
    // bytes would accept 0 and refuse 11, so the pair tells the two apart.
    for (SInt32 language : { 11, 0 }) {
        AppleEvent request;
        AppleEvent reply;
        ASSERT_EQ(AECreateAppleEvent(kAppleScriptSuite, kGetTerminologyEvent, nullptr, kAutoGenerateReturnID,
                      kAnyTransactionID, &request),
            noErr);
        ASSERT_EQ(
            AECreateAppleEvent(kCoreEventClass, kAEAnswer, nullptr, kAutoGenerateReturnID, kAnyTransactionID, &reply),
            noErr);
        ASSERT_EQ(AEPutParamPtr(&request, keyDirectObject, typeSInt32, &language, sizeof language), noErr);
        long error = 0;
        try {
            CAppleEvent event(&request, &reply, 0);
            app->DoAppleEvent(&event);
        } catch (const CException& exception) {
            error = exception.error;
        }
        // Cleared beforehand so that it can be disposed of in the refused case too, where no
        // terminology is found.
        AEDesc terminology = {};
        OSErr found = AEGetParamDesc(&reply, keyDirectObject, kTerminologyResource, &terminology);
        if (language == 11) {
            EXPECT_EQ(error, 0);
            ASSERT_EQ(found, noErr);
            // The whole test resource is returned: four groups of two bytes.
            EXPECT_EQ(AEGetDescDataSize(&terminology), 8);
        } else {
            EXPECT_EQ(error, errAEEventNotHandled);
            EXPECT_NE(found, noErr);
        }
        AEDisposeDesc(&terminology);
        AEDisposeDesc(&request);
        AEDisposeDesc(&reply);
    }
}

// Event hooks see every fetched event, null events included, and any one of them may swallow it; a hook that
// throws is passed over.
TEST_F(EventLoopTest, EventHooksMaySwallowEvents)
{
    // MakeSwitchboard reads this flag to choose the switchboard that supports hooks, so it is set
    // before StartUp. TearDown clears it again for the other tests.
    LoopApp::withHooks = true;
    app.reset();
    app = std::make_unique<LoopApp>();
    StartUp();
    Clerk clerk(app.get(), &log);
    clerk.BecomeGopher(true);
    struct Hook : MEventHook {
        explicit Hook(std::function<bool(EventRecord*)> handle)
            : handle(std::move(handle))
        {
        }
        bool HandleEvent(EventRecord* event) override { return handle(event); }
        std::function<bool(EventRecord*)> handle;
    };
    int nullEvents = 0;
    // Throws on every event it sees, yet the other hook is still asked and the keys still arrive.
    // The lambda needs its return type spelled out, as it has no return statement.
    Hook thrower([](EventRecord*) -> bool { Failure(paramErr, 0); });
    Hook swallower([&](EventRecord* event) {
        nullEvents += event->what == nullEvent;
        // True lets the event through and false swallows it. The mask keeps the character alone,
        // because the message of a key event also carries the key code.
        return !(event->what == keyDown && (event->message & charCodeMask) == 'k');
    });
    // The first pass finds the queue empty.
    app->AssignUrgentChore(new FunctionChore([] {
        toolbox::PostText("jk");
        PostQuit();
    }));
    app->Run();

    EXPECT_EQ(log, (Log { "key j", "command 1" }));
    EXPECT_GT(nullEvents, 0);
}

// Each kind of event goes to its handler: activate by the active flag, operating-system events by their message.
TEST(SwitchboardTest, DispatchesEachEventKindToItsHandler)
{
    // Each override only notes its name, so the test sees which handler was chosen without any
    // handler's real work being done.
    struct Recorder : CSwitchboard {
        void DoMouseDown(EventRecord*) override { handled = "mouse down"; }
        void DoMouseUp(EventRecord*) override { handled = "mouse up"; }
        void DoKeyEvent(EventRecord*) override { handled = "key"; }
        void DoDiskEvent(EventRecord*) override { handled = "disk"; }
        void DoUpdate(EventRecord*) override { handled = "update"; }
        void DoActivate(EventRecord*) override { handled = "activate"; }
        void DoDeactivate(EventRecord*) override { handled = "deactivate"; }
        void DoSuspend(EventRecord*) override { handled = "suspend"; }
        void DoResume(EventRecord*) override { handled = "resume"; }
        void DoOtherEvent(EventRecord*) override { handled = "other"; }
        void DoIdle(EventRecord*) override { handled = "idle"; }
        void DoHighLevelEvent(EventRecord*) override { handled = "high level"; }
        std::string handled;
    } switchboard;
    struct Case {
        EventKind what;
        unsigned long message;
        EventModifiers modifiers;
        const char* handler;
    };
    // For an osEvt the high byte of the message decides. With 1 there, the lowest bit separates
    // resume (0x01000001) from suspend (0x01000000); 0xFA goes to idle and 2 reaches no handler. A
    // null event and the kinds 9 and 24 go to the "other" handler.
    const Case cases[] = {
        { nullEvent, 0, 0, "other" },
        { mouseDown, 0, 0, "mouse down" },
        { mouseUp, 0, 0, "mouse up" },
        { keyDown, 'a', 0, "key" },
        { keyUp, 'a', 0, "key" },
        { autoKey, 'a', 0, "key" },
        { updateEvt, 0, 0, "update" },
        { diskEvt, 0, 0, "disk" },
        { activateEvt, 0, activeFlag, "activate" },
        { activateEvt, 0, 0, "deactivate" },
        { osEvt, 0x01000001, 0, "resume" },
        { osEvt, 0x01000000, 0, "suspend" },
        { osEvt, 0xFA000000, 0, "idle" },
        { osEvt, 0x02000000, 0, "" },
        { 9, 0, 0, "other" },
        { kHighLevelEvent, 0, 0, "high level" },
        { 24, 0, 0, "other" },
    };
    for (const Case& c : cases) {
        // Without this, the case that expects no handler would see the name left by the case
        // before it.
        switchboard.handled.clear();
        EventRecord event = { c.what, c.message, 0, { 0, 0 }, c.modifiers };
        switchboard.DispatchEvent(&event);
        // The switch to hexadecimal comes after the kind, so a failure shows the kind in decimal
        // and the message in hexadecimal.
        EXPECT_EQ(switchboard.handled, c.handler) << c.what << " " << std::hex << c.message;
    }
}

} // namespace
