/*
 * Checks tasks that can be undone: where their names come from, the warning before something that
 * can't be undone, and list edits taken back and done again. The rule behind most tests is
 * ownership: an item belongs either to the list or to the task, and moves between them with each
 * Undo and Redo. An inserting task is told of items already added, while a removing task takes
 * them out of the list itself. The fixture compiles the resources that the names and the alert are
 * read from and opens them before each test.
 */
#include "views/CBetterTask.h"
#include "views/CListEditTask.h"

#include "foundation/CException.h"
#include "foundation/CVoidPtrArray.h"
#include "foundation/Failure.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Dialogs.h"
#include "views/CApplication.h"

#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string Text(const unsigned char* pascal)
{
    return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
}

// Copies the name out, so the task may be a temporary.
std::string NameOf(const CBetterTask& task)
{
    Str255 name;
    task.GetTaskString(name);
    return Text(name);
}

// The framework's task names and undo alert, and a string list of the test's own.
class UndoTasksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Index 1 of list 500 is "Move Marker" and index 2 "Delete Markers".
        std::string source = R"(resource 'STR#' (500) { "Move Marker"; "Delete Markers"; };)";
        // Both files are appended to one source text. The newline after each keeps the last line
        // of one from running into the next.
        for (const char* file : { "Application.r", "UndoTasks.r" }) {
            std::ifstream in(quorvex_test::TestDataPath(std::string("../../resources/") + file));
            source.append(std::istreambuf_iterator<char>(in), {});
            source += "\n";
        }
        // Static because each test gets a new fixture object: the count goes on and gives every
        // test a folder of its own.
        static int count = 0;
        resources = OpenCompiledResources(
            quorvex_test::TestHome().MakeFolder("undo-tasks-" + std::to_string(++count)), "UndoTasks", source);
        ASSERT_NE(resources, kResFileNotOpened);
    }
    void TearDown() override
    {
        // A test may close the file itself and then has to set resources back to
        // kResFileNotOpened, so that it isn't closed twice.
        if (resources != kResFileNotOpened)
            CloseResFile(resources);
    }

    ResFileRefNum resources = kResFileNotOpened;
};

// A list of int items made with new; the list's contents as the numbers they hold.
class Items {
public:
    explicit Items(std::initializer_list<int> numbers)
    {
        for (int number : numbers)
            list.Add(Make(number));
    }
    // Deletes what is in the list at the end; items held by a task are left to the task. Tasks are
    // declared after the Items they work on, so they are destroyed first, while the list still
    // exists. List indexes count from 1.
    ~Items()
    {
        for (long n = 1; n <= list.GetNumItems(); ++n)
            delete static_cast<int*>(list.NthItem(n));
    }
    static int* Make(int number) { return new int(number); }
    int* At(long index) const { return static_cast<int*>(list.NthItem(index)); }
    std::vector<int> Numbers() const
    {
        std::vector<int> numbers;
        for (long n = 1; n <= list.GetNumItems(); ++n)
            numbers.push_back(*At(n));
        return numbers;
    }

    CVoidPtrArray list;
};

// Fails when the list it watches tells it of its change number failAt (counted from 1).
class FailingDependent : public CCollaborator {
public:
    void ProviderChanged(CCollaborator*, long, void*) override
    {
        // The comparison is for equality, so it fails once and lets later changes through, such as
        // those made to restore the list. A failAt of 0 never matches, since the count is at least
        // 1 here.
        if (++heard == failAt)
            Failure(-4321, 0);
    }
    int heard = 0;
    int failAt = 0;
};

TEST_F(UndoTasksTest, NamesComeFromTheApplicationsListAStringListOrTheCaller)
{
    // List 0 stands for the application's own task names.
    CBetterTask fromApplication(0, 3);
    EXPECT_EQ(NameOf(fromApplication), "Copy");
    EXPECT_EQ(fromApplication.GetNameIndex(), 3);

    CBetterTask fromList(500, 2);
    CloseResFile(resources);
    resources = kResFileNotOpened;
    EXPECT_EQ(NameOf(fromList), "Delete Markers") << "read once, when the task was made";
    EXPECT_EQ(fromList.GetNameIndex(), 2);

    // The length byte 0x0c is 12, the letters of both words and the space. The escape ends at 'R',
    // which is no hex digit.
    unsigned char given[] = "\x0cRename Layer";
    CBetterTask named(given);
    EXPECT_EQ(NameOf(named), "Rename Layer");
    EXPECT_EQ(named.GetNameIndex(), 0);
    // Index 0 and a negative list give an empty name and no failure.
    for (auto [list, index] : { std::pair<short, short> { 500, 0 }, { -3, 1 } })
        EXPECT_EQ(NameOf(CBetterTask(list, index)), "") << list << " " << index;
}

TEST_F(UndoTasksTest, TheCantUndoWarningAnswersWhetherToGoOn)
{
    CBetterTask task(0, 1);
    for (auto [item, goOn] : { std::pair<short, bool> { 1, true }, { 2, false } }) {
        // The answer is set before the alert comes up, as nobody is there to click. Item 1 means
        // go on and item 2 means stop.
        toolbox::AnswerNextAlert(item);
        EXPECT_EQ(task.WarnCantUndo(), goOn) << item;
        EXPECT_EQ(toolbox::LastAlert().alertID, kCantUndoAlert);
    }
    // The record of the last alert is global, so it is cleared for the tests that follow.
    toolbox::ForgetLastAlert();
}

TEST_F(UndoTasksTest, AnInsertionUndoesAndRedoesToTheSameList)
{
    Items items { 1, 2 };
    // True makes this an inserting task. The item goes into the list first and is then reported,
    // because the task refuses items the list doesn't have.
    CListEditTask task(&items.list, true, 500, 1);
    Str255 name;
    task.GetTaskString(name);
    EXPECT_EQ(Text(name), "Move Marker");
    for (int number : { 3, 4 }) {
        int* item = Items::Make(number);
        items.list.Add(item);
        task.AddItemToTask(item);
    }
    task.Undo();
    EXPECT_EQ(items.Numbers(), (std::vector<int> { 1, 2 }));
    EXPECT_TRUE(task.IsUndone());
    EXPECT_TRUE(task.HoldsItems());
    task.Redo();
    EXPECT_EQ(items.Numbers(), (std::vector<int> { 1, 2, 3, 4 }));
    EXPECT_FALSE(task.IsUndone());

    // Inserted in several places: each goes back where it was.
    Items scattered { 1, 2, 3 };
    CListEditTask spread(&scattered.list, true, 0, 0);
    int* last = Items::Make(9);
    scattered.list.Add(last);
    spread.AddItemToTask(last);
    int* first = Items::Make(8);
    // This moves 9 from index 4, where it was when the task was told of it, to index 5. Putting 9
    // back at 4 and then 8 at 1 leads to the same list.
    scattered.list.InsertAtIndex(first, 1);
    spread.AddItemToTask(first);
    spread.Undo();
    EXPECT_EQ(scattered.Numbers(), (std::vector<int> { 1, 2, 3 }));
    spread.Redo();
    EXPECT_EQ(scattered.Numbers(), (std::vector<int> { 8, 1, 2, 3, 9 }));
}

TEST_F(UndoTasksTest, ARemovalPutsItemsBackWhereTheyWereInWhateverOrderTheyWereTaken)
{
    for (bool lastFirst : { true, false }) {
        Items items { 1, 2, 3, 4, 5 };
        int* second = items.At(2);
        int* fourth = items.At(4);
        // False makes this a removing task, whose AddItemToTask takes the item out of the list.
        auto task = std::make_unique<CListEditTask>(&items.list, false, 0, 0);
        task->AddItemToTask(lastFirst ? fourth : second);
        // Positions shift as items go. Taking 2 first leaves { 1, 3, 4, 5 }, so 4 is then at index
        // 3. Going back in reverse, 4 at index 3 and then 2 at index 2 restore the original order.
        task->AddItemToTask(lastFirst ? second : fourth);
        EXPECT_EQ(items.Numbers(), (std::vector<int> { 1, 3, 5 })) << lastFirst;
        task->Undo();
        EXPECT_EQ(items.Numbers(), (std::vector<int> { 1, 2, 3, 4, 5 })) << lastFirst;
        // The same object comes back, not a copy with an equal value.
        EXPECT_EQ(items.At(2), second);
        task->Redo();
        EXPECT_EQ(items.Numbers(), (std::vector<int> { 1, 3, 5 })) << lastFirst;
        // The task holds the removed items: they go with it.
        task.reset();
        EXPECT_EQ(items.Numbers(), (std::vector<int> { 1, 3, 5 }));
    }
}

TEST_F(UndoTasksTest, AnItemNotInTheListIsRefused)
{
    Items items { 1 };
    for (bool insert : { true, false }) {
        CListEditTask task(&items.list, insert, 0, 0);
        // On the stack and never in the list. After the refusal the task must hold nothing, so the
        // Undo below changes nothing and the task never frees this address.
        int stranger = 7;
        try {
            task.AddItemToTask(&stranger);
            ADD_FAILURE() << insert;
        } catch (const CException& e) {
            EXPECT_EQ(e.error, paramErr);
        }
        task.Undo();
        EXPECT_EQ(items.Numbers(), (std::vector<int> { 1 }));
    }
    EXPECT_THROW(CListEditTask(nullptr, true, 0, 0), CException);
    EXPECT_THROW(CListEditTask(&items.list, true, 501, 1), CException) << "a missing string list";
}

TEST_F(UndoTasksTest, DestroyingATaskFreesOnlyTheItemsItHolds)
{
    Items items { 1 };
    // An insertion that stands leaves its item with the list, so destroying the task must not free
    // it.
    auto done = std::make_unique<CListEditTask>(&items.list, true, 0, 0);
    int* kept = Items::Make(2);
    items.list.Add(kept);
    done->AddItemToTask(kept);
    done.reset();
    EXPECT_EQ(items.Numbers(), (std::vector<int> { 1, 2 }));

    auto undone = std::make_unique<CListEditTask>(&items.list, true, 0, 0);
    int* held = Items::Make(3);
    items.list.Add(held);
    undone->AddItemToTask(held);
    // Undoing hands the item to the task, which frees it on destruction. The list no longer has
    // it, so Items won't delete it again.
    undone->Undo();
    undone.reset();
    EXPECT_EQ(items.Numbers(), (std::vector<int> { 1, 2 }));
}

// Items that need their destructors: a subclass takes the held ones when it goes and frees them itself, in the
// order they were added; the base then frees nothing of them (a second release would be a double free).
TEST_F(UndoTasksTest, ASubclassFreesTheItemsItHoldsItself)
{
    // Static so that the destructor of the local struct can use it.
    static std::vector<int> destroyed;
    struct Counted {
        explicit Counted(int n)
            : number(n)
        {
        }
        ~Counted() { destroyed.push_back(number); }
        int number;
    };
    struct CountedTask : CListEditTask {
        using CListEditTask::CListEditTask;
        // Runs before the base destructor. ReleaseHeldItems gives up the held items, so the base
        // finds none left; for a done insertion the loop has nothing to go through.
        ~CountedTask() override
        {
            for (void* item : ReleaseHeldItems())
                delete static_cast<Counted*>(item);
        }
    };
    // The two stack items below still record themselves when the test ends, so a repeated run in
    // the same process would otherwise start with their numbers.
    destroyed.clear();
    CVoidPtrArray list;
    // These live on the stack, so the done task may not delete them.
    Counted first(1), second(2);
    {
        CountedTask done(&list, true, 0, 0);
        for (Counted* item : { &first, &second }) {
            list.Add(item);
            done.AddItemToTask(item);
        }
    }
    EXPECT_TRUE(destroyed.empty()) << "a done insertion leaves its items in the list";
    EXPECT_EQ(list.GetNumItems(), 2);
    list.Remove(&first);
    list.Remove(&second);

    {
        CountedTask undone(&list, true, 0, 0);
        for (int n : { 3, 4 }) {
            auto* item = new Counted(n);
            list.Add(item);
            undone.AddItemToTask(item);
        }
        undone.Undo();
        EXPECT_EQ(list.GetNumItems(), 0);
    }
    EXPECT_EQ(destroyed, (std::vector<int> { 3, 4 }));
}

TEST_F(UndoTasksTest, AFailingUndoOrRedoLeavesTheListAsItWas)
{
    Items items { 1, 2, 3, 4 };
    CListEditTask task(&items.list, false, 0, 0);
    task.AddItemToTask(items.At(4));
    task.AddItemToTask(items.At(1));
    FailingDependent dependent;
    // Attached after the two removals, so that the count starts with the changes made by Undo.
    dependent.DependUpon(&items.list);
    for (int failAt : { 1, 2 }) {
        // Undo puts the two items back; the dependent fails as it hears of one of them.
        dependent.heard = 0;
        // With 1 the failure comes at the first item, with 2 when one item is already back and has
        // to be taken out again. Either way the list ends as { 2, 3 } and the task still holds
        // both.
        dependent.failAt = failAt;
        EXPECT_THROW(task.Undo(), CException) << failAt;
        EXPECT_EQ(items.Numbers(), (std::vector<int> { 2, 3 })) << failAt;
        EXPECT_FALSE(task.IsUndone());
        EXPECT_TRUE(task.HoldsItems());
    }
    dependent.failAt = 0;
    task.Undo();
    EXPECT_EQ(items.Numbers(), (std::vector<int> { 1, 2, 3, 4 }));
    for (int failAt : { 1, 2 }) {
        dependent.heard = 0;
        dependent.failAt = failAt;
        // The same for Redo, where the items stay with the list and the task remains undone.
        EXPECT_THROW(task.Redo(), CException) << failAt;
        EXPECT_EQ(items.Numbers(), (std::vector<int> { 1, 2, 3, 4 })) << failAt;
        EXPECT_TRUE(task.IsUndone());
        EXPECT_FALSE(task.HoldsItems());
    }
    dependent.failAt = 0;
    task.Redo();
    EXPECT_EQ(items.Numbers(), (std::vector<int> { 2, 3 }));

    // Memory short for the list's room: nothing moves.
    dependent.CancelDependency(&items.list);
    // Shrinks the list to exactly its two items, so that putting one back needs more memory, and
    // the budget then allows none beyond what is in use.
    items.list.Resize(items.list.GetNumItems());
    toolbox::SetMemoryBudget(toolbox::MemoryInUse());
    long error = 0;
    try {
        task.Undo();
    } catch (const CException& e) {
        error = e.error;
    }
    // Takes the limit off before the checks, which need memory themselves.
    toolbox::SetMemoryBudget(0);
    EXPECT_EQ(error, memFullErr);
    EXPECT_EQ(items.Numbers(), (std::vector<int> { 2, 3 }));
    EXPECT_FALSE(task.IsUndone());
}

TEST_F(UndoTasksTest, TheApplicationsUndoCommandAlternatesUndoAndRedo)
{
    CApplication application(0, 4096, 1024, 512);
    Items items { 1, 2, 3 };
    auto* task = new CListEditTask(&items.list, false, 0, 0);
    task->AddItemToTask(items.At(2));
    // Hands the task to the application, whose undo command then calls Undo or Redo by turns, so
    // the test doesn't delete it.
    application.NotifyClean(task);
    application.DoCommand(CApplication::kUndoCommand);
    EXPECT_EQ(items.Numbers(), (std::vector<int> { 1, 2, 3 }));
    application.DoCommand(CApplication::kUndoCommand);
    EXPECT_EQ(items.Numbers(), (std::vector<int> { 1, 3 }));
    application.DoCommand(CApplication::kUndoCommand);
    EXPECT_EQ(items.Numbers(), (std::vector<int> { 1, 2, 3 }));
    // Items is declared after the application and goes first. The application therefore has to let
    // go of the task here, while the list it points to still exists.
    application.NotifyClean(nullptr);
}

} // namespace
