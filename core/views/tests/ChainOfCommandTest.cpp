/*
 * Checks how commands, keys, idle time, finished tasks and change notices travel up a chain of
 * supervisors, and what the application at its top does with them. The fixture builds the chain
 * view, director, application; the first two are recording objects that write into one shared log,
 * which the tests compare as a whole. The current gopher, gGopher, and the sleep time, gSleepTime,
 * are globals, so tests set a known value before watching them change. Tasks and chores differ in
 * ownership: the application deletes tasks and urgent chores, while idle chores stay with the
 * caller.
 */
#include "foundation/CBureaucrat.h"
#include "foundation/CChore.h"
#include "foundation/CHandleStream.h"
#include "foundation/CTask.h"
#include "foundation/StreamMakers.h"
#include "views/CApplication.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Records what reaches it; handles the commands and keys it is told to take.
class Clerk : public CBureaucrat {
public:
    Clerk(const char* name, CBureaucrat* supervisor, std::vector<std::string>* log)
        : CBureaucrat(supervisor)
        , name(name)
        , log(log)
    {
    }

    void DoCommand(long command) override
    {
        // A match ends the climb here. Anything else goes to the base class, which hands it to the
        // supervisor.
        if (command == handles) {
            log->push_back(name + " command " + std::to_string(command));
            return;
        }
        CBureaucrat::DoCommand(command);
    }
    void DoKeyDown(char c, UInt8 keyCode, EventRecord* event) override
    {
        if (c == key) {
            log->push_back(name + " key " + c);
            return;
        }
        CBureaucrat::DoKeyDown(c, keyCode, event);
    }
    void Dawdle(SInt32* maxSleep) override
    {
        // A negative sleep leaves the caller's limit alone, so a clerk with no wish of its own
        // does not hide the one of a clerk elsewhere in the chain.
        if (sleep >= 0)
            *maxSleep = sleep;
    }
    Boolean BecomeGopher(Boolean become) override
    {
        // Only giving the role up can be refused. The refusal reaches whoever asked for the role
        // as a false result.
        if (!become && refuses)
            return false;
        return CBureaucrat::BecomeGopher(become);
    }
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override
    {
        // Takes the four-character reason apart from the high byte down: 'test' is 0x74657374 and
        // gives t, e, s, t. The closing 0 makes it a C string.
        char code[5] = { char(reason >> 24), char(reason >> 16), char(reason >> 8), char(reason), 0 };
        // The cast gives null for a provider that is no Clerk; in these tests that is a task.
        auto* clerk = dynamic_cast<Clerk*>(provider);
        log->push_back(name + " heard " + code + " from " + (clerk ? clerk->name : std::string("task")));
        CBureaucrat::ProviderChanged(provider, reason, info);
    }

    std::string name;
    std::vector<std::string>* log;
    long handles = -1;
    char key = 0;
    SInt32 sleep = -1;
    bool refuses = false;
};

class CountingTask : public CTask {
public:
    explicit CountingTask(int* undos)
        : CTask(7, nullptr)
        , undos(undos)
    {
    }
    void Undo() override
    {
        // Counts and then lets the base class flip the undone state, so the tests can check both.
        ++*undos;
        CTask::Undo();
    }
    int* undos;
};

class Chore : public CChore {
public:
    Chore(std::vector<std::string>* log, std::string name, SInt32 sleep = -1)
        : log(log)
        , name(std::move(name))
        , sleep(sleep)
    {
    }
    void Perform(SInt32* maxSleep) override
    {
        log->push_back(name);
        if (sleep >= 0)
            *maxSleep = sleep;
        if (action)
            action();
    }
    std::vector<std::string>* log;
    std::string name;
    SInt32 sleep;
    std::function<void()> action;
};

class ChainOfCommandTest : public ::testing::Test {
protected:
    ChainOfCommandTest()
        : application(0, 4096, 1024, 512)
        , director("director", &application, &log)
        , view("view", &director, &log)
    {
    }

    // Members are built in this order and destroyed in reverse. The view goes before the director,
    // the director before the application, and the log outlasts the clerks that may still write to
    // it.
    std::vector<std::string> log;
    CApplication application;
    Clerk director;
    Clerk view;
};

TEST_F(ChainOfCommandTest, CommandsAndKeysClimbToTheirHandler)
{
    director.handles = 5;
    view.key = 'a';
    director.key = 'b';
    view.DoCommand(5);
    view.DoKeyDown('a', 0, nullptr);
    view.DoKeyDown('b', 0, nullptr);
    // Nobody takes these: they end quietly at the application.
    view.DoKeyDown('c', 0, nullptr);
    view.DoCommand(99);
    view.DoCommand1(1, 2);
    EXPECT_EQ(log, (std::vector<std::string> { "director command 5", "view key a", "director key b" }));
}

TEST_F(ChainOfCommandTest, BecomingTheGopher)
{
    ASSERT_EQ(gGopher, &application);
    // Any value but 0 will do; it makes the reset to 0 visible.
    gSleepTime = 50;
    EXPECT_TRUE(view.BecomeGopher(true));
    EXPECT_EQ(gGopher, &view);
    EXPECT_EQ(gSleepTime, 0);
    // The director hears its view become the gopher without depending on it.
    EXPECT_EQ(log, (std::vector<std::string> { "director heard BUR0 from view" }));

    log.clear();
    gSleepTime = 50;
    // Taking a role already held is announced to nobody, yet the sleep time is still set to 0.
    EXPECT_TRUE(view.BecomeGopher(true));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(gSleepTime, 0);

    view.refuses = true;
    // The sitting gopher is asked to step down first. When it refuses, the role stays with it and
    // no notice goes out.
    EXPECT_FALSE(director.BecomeGopher(true));
    EXPECT_EQ(gGopher, &view);
    EXPECT_TRUE(log.empty());

    view.refuses = false;
    EXPECT_TRUE(director.BecomeGopher(true));
    EXPECT_EQ(log, (std::vector<std::string> { "director heard BUR1 from view" }));
}

TEST_F(ChainOfCommandTest, ADestroyedGopherHandsTheRoleUp)
{
    auto clerk = std::make_unique<Clerk>("clerk", &director, &log);
    clerk->BecomeGopher(true);
    clerk.reset();
    EXPECT_EQ(gGopher, &director);
}

TEST_F(ChainOfCommandTest, IgnoringSupervisorsAreNotTold)
{
    Clerk dependent("dependent", nullptr, &log);
    dependent.DependUpon(&view);
    // The view's supervisor would hear the change as well; a count above 0 silences it and leaves
    // only the explicit dependent.
    director.itsIgnoreCount = 1;
    view.BroadcastChange('test', nullptr);
    EXPECT_EQ(log, (std::vector<std::string> { "dependent heard test from view" }));
    dependent.CancelDependency(&view);
}

TEST_F(ChainOfCommandTest, ABureaucratWithoutSupervisorHandsNothingOn)
{
    CBureaucrat alone;
    alone.SetChanged(true);
    alone.ToggleChanged();
    EXPECT_FALSE(alone.GetChanged());
    EXPECT_FALSE(alone.IsTaskWindowInFront());
    // Keys and commands that nobody above takes end here.
    EventRecord event {};
    alone.DoKeyDown('a', 0, &event);
    alone.DoAutoKey('a', 0, &event);
    alone.DoKeyUp('a', 0, &event);
    alone.DoCommand(1);
    alone.DoCommand1(1, 2);
    alone.UpdateMenus();
}

TEST_F(ChainOfCommandTest, UndoTogglesTheLastTask)
{
    int undos = 0;
    CountingTask* task = new CountingTask(&undos);
    // The task climbs to the application, which keeps it as the last task and owns it from then
    // on, so the test never deletes it.
    view.NotifyClean(task);
    EXPECT_EQ(application.GetLastTask(), task);
    application.DoCommand(CApplication::kUndoCommand);
    EXPECT_TRUE(task->IsUndone());
    // The same command now redoes. Both turns go through CountingTask::Undo, hence the count of 2.
    application.DoCommand(CApplication::kUndoCommand);
    EXPECT_FALSE(task->IsUndone());
    EXPECT_EQ(undos, 2);

    // A newer task replaces (and deletes) the old one; the old one says so as it goes.
    Clerk watcher("watcher", nullptr, &log);
    watcher.DependUpon(task);
    // From here on the first task is gone and the pointer to it must not be used.
    view.NotifyClean(new CTask(3, &director));
    EXPECT_EQ(log, (std::vector<std::string> { "watcher heard tskx from task" }));
    // The newer task belongs to the director, so clearing the view's tasks leaves it in place.
    application.KillUndoTasks(&view);
    EXPECT_NE(application.GetLastTask(), nullptr);
    application.KillUndoTasks(&director);
    EXPECT_EQ(application.GetLastTask(), nullptr);
}

TEST_F(ChainOfCommandTest, IdleTimeDawdlesUpTheChainAndRunsIdleChores)
{
    view.BecomeGopher(true);
    director.sleep = 30;
    application.Idle();
    EXPECT_EQ(gSleepTime, 30);

    Chore first(&log, "first", 10);
    Chore second(&log, "second");
    // Cancels the second chore while the application is still going through its idle chores. The
    // second must not run, neither in this pass nor in the next.
    first.action = [&] { application.CancelIdleChore(&second); };
    application.AssignIdleChore(&first);
    EXPECT_EQ(gSleepTime, 0);
    application.AssignIdleChore(&second);
    log.clear();
    application.Idle();
    application.Idle();
    EXPECT_EQ(log, (std::vector<std::string> { "first", "first" }));
    EXPECT_EQ(gSleepTime, 10);
    application.CancelIdleChore(&first);
    // With no chore left and nobody in the chain asking for a limit, the longest sleep applies.
    director.sleep = -1;
    application.Idle();
    EXPECT_EQ(gSleepTime, CApplication::cMaxSleepTime);
}

TEST_F(ChainOfCommandTest, UrgentChoresRunOnceAndAreDeleted)
{
    bool deleted = false;
    struct Tracked : Chore {
        Tracked(std::vector<std::string>* log, bool* deleted)
            : Chore(log, "urgent")
            , deleted(deleted)
        {
        }
        ~Tracked() override { *deleted = true; }
        bool* deleted;
    };
    auto* chore = new Tracked(&log, &deleted);
    // A chore assigned while another runs must not be lost or run twice. Two rounds are made, and
    // each name still appears once.
    chore->action = [&] { application.AssignUrgentChore(new Chore(&log, "assigned while running")); };
    application.AssignUrgentChore(chore);
    application.DoUrgentChores();
    application.DoUrgentChores();
    EXPECT_EQ(log, (std::vector<std::string> { "urgent", "assigned while running" }));
    EXPECT_TRUE(deleted);
}

// The supervisor is streamed as a weak reference: one not in the stream reads back as the supervisor given to
// GetBureaucrat.
TEST_F(ChainOfCommandTest, SupervisorsStreamAsWeakReferences)
{
    _TCLForceReferenceCBureaucrat();
    CBureaucrat boss;
    CBureaucrat worker(&boss);
    CHandleStream* stream = NewOutputHandleStream(nullptr);
    // The worker goes in first, so its supervisor is not in the stream when the reference is
    // written. Adding the boss afterwards does not mend it: the worker reads back with the
    // director.
    PutObject(*stream, &worker);
    PutObject(*stream, &boss);
    Handle h = stream->GetStreamHandle();
    EXPECT_EQ(std::string(*h + 12, 2), std::string("\0\0", 2));

    stream->Open(kStreamRead);
    std::unique_ptr<CBureaucrat> readWorker(stream->GetBureaucrat(&director));
    std::unique_ptr<CBureaucrat> readBoss(stream->GetBureaucrat(nullptr));
    EXPECT_EQ(readWorker->GetSupervisor(), &director);
    EXPECT_NE(readBoss.get(), readWorker.get());
    stream->DisposeAll();
}

TEST(CTaskTest, RedoIsUndoAgain)
{
    CTask task(4, nullptr);
    EXPECT_FALSE(task.IsUndone());
    task.Undo();
    EXPECT_TRUE(task.IsUndone());
    task.Redo();
    EXPECT_FALSE(task.IsUndone());
    task.Redo();
    EXPECT_TRUE(task.IsUndone());
    // Setting the task up again clears the undone state and replaces the name index.
    task.ITask(9);
    EXPECT_FALSE(task.IsUndone());
    EXPECT_EQ(task.GetNameIndex(), 9);
}

} // namespace
