/*
 * Drives the progress dialog from opening to take-down on the fixture's virtual clock, so that
 * delays and estimates of hours need no real waiting. A test gets a reference from Open or
 * ProgressDispatch, passes time with WaitTicks, feeds values with ProgressUpdate and reads the
 * outcome from the dialog's items and window. gProgressUp and the events mutex stay taken while a
 * dialog is open, and the fixture's TearDown fails a test that leaves either so. A new test must
 * therefore close what it opens.
 */
#include "ProgressTestSupport.h"

#include "controls/CPlugInProgressTie.h"
#include "controls/ProgressDispatch.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "support/PrefFileRecords.h"
#include "views/CPrefsWindowSaver.h"
#include "views/tests/MemoryWindowSaver.h"

#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using namespace progress_test;

TEST_F(ProgressTest, ShowsOnlyOnceItsDelayHasPassed)
{
    long reference = Open(100, kProgressStopButton, 60);
    // Opening takes the flag and one lock on the events mutex at once, while the window is still
    // hidden.
    EXPECT_TRUE(gProgressUp);
    EXPECT_EQ(EventsMutexLocks(), 1);
    EXPECT_TRUE(ProgressUpdate(reference, 10));
    // The delay of 60 ticks passes in two steps of 30: the update at tick 30 must leave the dialog
    // hidden, the one at tick 60 shows it.
    WaitTicks(30);
    EXPECT_TRUE(ProgressUpdate(reference, 20));
    EXPECT_FALSE(Visible(reference));
    EXPECT_EQ(application->CountDialogsUp(), 0);
    WaitTicks(30);
    EXPECT_TRUE(ProgressUpdate(reference, 30));
    EXPECT_TRUE(Visible(reference));
    EXPECT_EQ(application->CountDialogsUp(), 1);

    TakeDownProgressDialog(reference);
    EXPECT_FALSE(gProgressUp);
    EXPECT_EQ(application->CountDialogsUp(), 0);
}

TEST_F(ProgressTest, ReopensWhereItWasLastClosed)
{
    MemoryWindowSaver saver;
    gWindowSaver = &saver;
    // The saver is a local, so the global pointer has to be cleared however the test ends.
    // Declared after the saver, the guard runs before the saver is destroyed.
    ScopeGuard forget([] { gWindowSaver = nullptr; });
    long reference = Open();
    ShowProgress(reference);
    // The move comes after ShowProgress, because showing is the step that puts the window in its
    // kept place.
    MoveWindow(GetDialogWindow(DialogOf(reference)), 210, 170, false);
    TakeDownProgressDialog(reference);
    EXPECT_EQ(saver.records.count(9000), 1u) << "kept under the dialog's id + 7000";

    reference = Open();
    WindowRef window = GetDialogWindow(DialogOf(reference));
    Rect content {};
    GetWindowBounds(window, kWindowContentRgn, &content);
    EXPECT_NE(content.left, 210) << "not moved before it shows";
    ShowProgress(reference);
    GetWindowBounds(window, kWindowContentRgn, &content);
    EXPECT_EQ(content.left, 210);
    EXPECT_EQ(content.top, 170);
    TakeDownProgressDialog(reference);
}

// The preference file is written only when the dialog's place changed: a dialog that never showed, or showed
// and closed where it opened, leaves the file as it was (its time, set back, stays so) and the place kept; one
// moved keeps its new place.
TEST_F(ProgressTest, KeepsItsPlaceInThePreferencesOnlyWhenItMoved)
{
    CPrefsWindowSaver saver;
    gWindowSaver = &saver;
    ScopeGuard forget([] { gWindowSaver = nullptr; });
    // Runs one dialog through its life. A left of 0 means no move, so a case cannot ask for a move
    // to coordinate 0.
    auto closeAt = [](long reference, bool show, SInt16 left, SInt16 top) {
        if (show)
            ShowProgress(reference);
        if (left)
            MoveWindow(GetDialogWindow(DialogOf(reference)), left, top, false);
        TakeDownProgressDialog(reference);
    };
    closeAt(Open(), true, 210, 170);
    // The records are the resources of the preference file, which its companion holds.
    const std::string data = quorvex_test::PrefFilePath(false);
    ASSERT_FALSE(data.empty());
    // The companion lies in the same folder, with ._ before the name: /a/Prefs has its last slash
    // at index 2, which gives /a/ and then ._Prefs.
    const std::string file = data.substr(0, data.rfind('/') + 1) + "._" + data.substr(data.rfind('/') + 1);
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    const struct timespec longAgo[2] = { { 1000000000, 0 }, { 1000000000, 0 } };

    // The moved case stays last: the inode is read once, before the loop, so the cases that must
    // not write have to run before one that may replace the file.
    const struct Case {
        const char* what;
        bool show;
        SInt16 left, top;
        bool written;
    } cases[] = {
        { "never shown", false, 0, 0, false },
        { "shown where it was", true, 0, 0, false },
        { "moved", true, 260, 190, true },
    };
    // The place expected at the next opening, which starts as the one the first dialog left and
    // changes when a case moves the window.
    SInt16 left = 210;
    SInt16 top = 170;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), longAgo, 0), 0);
        closeAt(Open(), c.show, c.left, c.top);
        struct stat after {};
        ASSERT_EQ(stat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_mtim.tv_sec != longAgo[1].tv_sec, c.written);
        // An old time alone would not rule out a new file given the same time, so the inode has to
        // match too.
        if (!c.written) {
            EXPECT_EQ(after.st_ino, before.st_ino);
        }
        if (c.left) {
            left = c.left;
            top = c.top;
        }
        long reference = Open();
        ShowProgress(reference);
        Rect content {};
        GetWindowBounds(GetDialogWindow(DialogOf(reference)), kWindowContentRgn, &content);
        EXPECT_EQ(content.left, left);
        EXPECT_EQ(content.top, top);
        TakeDownProgressDialog(reference);
    }
}

TEST_F(ProgressTest, SettingTheDelayRestartsTheClock)
{
    long reference = Open(100, kProgressStopButton, 0);
    WaitTicks(100);
    SetProgressDelay(reference, 60);
    // This is 150 ticks after opening but 50 after the new delay; counted from the opening, the
    // dialog would already show. Ten more ticks make 60.
    WaitTicks(50);
    ProgressUpdate(reference, 10);
    EXPECT_FALSE(Visible(reference));
    WaitTicks(10);
    ProgressUpdate(reference, 11);
    EXPECT_TRUE(Visible(reference));
    TakeDownProgressDialog(reference);
}

// An operation four-fifths done when its delay runs out is not shown unless it still runs 20000 ticks after
// its start, or its delay is above 723 ticks.
TEST_F(ProgressTest, FollowsTheEightyOnePercentRule)
{
    struct Case {
        long delay;
        long value;
        bool shownAtDelay;
    };
    // The values are out of 100. 80 and 81 lie on either side of one limit, and the delays 723 and
    // 724 on either side of the other.
    const Case cases[]
        = { { 60, 80, true }, { 60, 81, false }, { 60, 100, false }, { 724, 90, true }, { 723, 90, false } };
    for (const Case& c : cases) {
        long reference = Open(100, kProgressStopButton, c.delay);
        ProgressUpdate(reference, c.value);
        WaitTicks(UInt32(c.delay));
        ProgressUpdate(reference, c.value);
        EXPECT_EQ(Visible(reference), c.shownAtDelay) << c.delay << " " << c.value;
        if (!c.shownAtDelay) {
            // With a delay of 60 this waits 19938 ticks, which makes 19998 since the start and
            // keeps the dialog hidden. The next 2 reach 20000 exactly.
            WaitTicks(UInt32(20000 - c.delay - 2));
            ProgressUpdate(reference, c.value);
            EXPECT_FALSE(Visible(reference));
            WaitTicks(2);
            ProgressUpdate(reference, c.value);
            EXPECT_TRUE(Visible(reference)) << c.delay << " " << c.value;
        }
        TakeDownProgressDialog(reference);
    }
}

// Half done after t ticks leaves an estimate of t ticks.
TEST_F(ProgressTest, ShowsTheEstimateOfItsPhase)
{
    struct Case {
        UInt32 ticks;
        const char* text;
    };
    // At 60 ticks a second, 121 ticks are 2 seconds, 5000 are 83 seconds, given as 2 minutes, and
    // 450000 are 7500 seconds, or 2 hours 5 minutes. 700000 are over 3 hours 14 minutes, where the
    // text no longer gives a count.
    const Case cases[] = {
        { 60, "Almost done" },
        { 121, "About 2 seconds left" },
        { 600, "About 10 seconds left" },
        { 1500, "Less than a minute left" },
        { 3000, "About a minute left" },
        { 5000, "About 2 minutes left" },
        { 36000, "About 10 minutes left" },
        { 216000, "About 1 hour 0 minutes left" },
        { 450000, "About 2 hours 5 minutes left" },
        { 700000, "More than three hours left" },
    };
    for (const Case& c : cases) {
        long reference = Open(100, kProgressStopButton, 0);
        WaitTicks(c.ticks);
        ProgressUpdate(reference, 50);
        EXPECT_EQ(ItemText(reference, kProgressTimeItem), c.text) << c.ticks;
        TakeDownProgressDialog(reference);
    }
}

// The seconds and minutes phases write again when their count changes; the others only on a new phase.
TEST_F(ProgressTest, RewritesTheEstimateOnlyWhenItsTextChanges)
{
    long reference = Open(100, kProgressStopButton, 0);
    WaitTicks(600);
    ProgressUpdate(reference, 50);
    EXPECT_EQ(ItemText(reference, kProgressTimeItem), "About 10 seconds left");
    WaitTicks(60); // 660 ticks at 60 %: 440 left
    // 440 ticks are 7.3 seconds, so the count falls from 10 to 7 within the same phase and the
    // text has to be written again.
    ProgressUpdate(reference, 60);
    EXPECT_EQ(ItemText(reference, kProgressTimeItem), "About 7 seconds left");
    TakeDownProgressDialog(reference);
}

// A value back to 0, a negative one or a maximum of 0 divides by nothing: the dialog simply goes on.
TEST_F(ProgressTest, NeverDividesByZero)
{
    long reference = Open(100, kProgressRunBackOnStop, 0);
    WaitTicks(600);
    // Gives the item a text first, so that the updates to 0 and -5 can be seen to leave it alone.
    ProgressUpdate(reference, 50);
    EXPECT_TRUE(ProgressUpdate(reference, 0));
    EXPECT_TRUE(ProgressUpdate(reference, -5));
    EXPECT_EQ(ItemText(reference, kProgressTimeItem), "About 10 seconds left");
    TakeDownProgressDialog(reference);

    reference = Open(0, kProgressRunBackOnStop, 0);
    EXPECT_TRUE(ProgressUpdate(reference, 0));
    EXPECT_TRUE(ProgressUpdate(reference, 5));
    // This dialog runs its bar back on a stop, so the run back is tried with a maximum of 0 as
    // well.
    toolbox::PostKey(kKeyEscape);
    EXPECT_FALSE(GoesOn(reference, 5));
    TakeDownProgressDialog(reference);
}

TEST_F(ProgressTest, ReturnEnterEscapeAndCommandPeriodStopOtherKeysDoNot)
{
    struct Case {
        UInt16 key;
        UInt16 modifiers;
        bool goesOn;
    };
    const Case cases[] = { { kKeyEscape, 0, false }, { kKeyPeriod, cmdKey, false }, { kKeyReturn, 0, false },
        { kKeyEnter, 0, false }, { kKeyA, 0, true }, { kKeyPeriod, 0, true } };
    for (const Case& c : cases) {
        long reference = Open();
        ShowProgress(reference);
        toolbox::PostKey(c.key, c.modifiers);
        EXPECT_EQ(GoesOn(reference), c.goesOn) << c.key;
        TakeDownProgressDialog(reference);
        // A key still in the queue would reach the next case's dialog.
        toolbox::ResetEvents();
    }
}

TEST_F(ProgressTest, AClickOnTheButtonStopsAClickElsewhereBeeps)
{
    long reference = Open();
    ShowProgress(reference);
    Str255 title;
    Handle button = nullptr;
    GetDialogItem(DialogOf(reference), kProgressButtonItem, nullptr, &button, nullptr);
    GetControlTitle(reinterpret_cast<ControlRef>(button), title);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Stop");

    UInt32 beeps = toolbox::BeepCount();
    toolbox::PostClick(Point { 300, 5 });
    EXPECT_TRUE(GoesOn(reference));
    EXPECT_EQ(toolbox::BeepCount(), beeps + 1);
    // Whatever the first click left in the queue is dropped, so that the stop can come only from
    // the click on the button.
    FlushEvents(everyEvent, 0);
    toolbox::PostClick(ItemCentre(reference, kProgressButtonItem));
    EXPECT_FALSE(GoesOn(reference, 20));
    TakeDownProgressDialog(reference);
}

// With flags 0 a stop first runs the bar back to zero.
TEST_F(ProgressTest, AStopRunsTheBarBackWhenAsked)
{
    long reference = Open(100, kProgressRunBackOnStop, 0);
    ShowProgress(reference);
    ControlRef bar = BarControl(reference);
    ASSERT_NE(bar, nullptr);
    ProgressUpdate(reference, 50);
    // The bar must be well off zero before the stop, or the 0 read afterwards would prove nothing.
    EXPECT_GT(GetControlValue(bar), GetControlMaximum(bar) / 3);
    toolbox::PostKey(kKeyEscape);
    EXPECT_FALSE(GoesOn(reference, 60));
    EXPECT_EQ(GetControlValue(bar), 0);
    TakeDownProgressDialog(reference);
}

TEST_F(ProgressTest, AValueAboveTheMaximumFillsTheBar)
{
    long reference = Open(100, kProgressNoButton, 0);
    ShowProgress(reference);
    ControlRef bar = BarControl(reference);
    ASSERT_NE(bar, nullptr);
    ProgressUpdate(reference, 500);
    Rect box {};
    GetDialogItem(DialogOf(reference), kProgressBarItem, nullptr, nullptr, &box);
    // A full bar has the item's width less 2 as its value, so 500 out of 100 stops there instead
    // of going five times as far.
    EXPECT_EQ(GetControlValue(bar), box.right - box.left - 2);
    TakeDownProgressDialog(reference);
}

TEST_F(ProgressTest, OnlyOneDialogExistsAtATime)
{
    long first = Open();
    long second = 99;
    // A refused second dialog is no error: the call gives noErr and sets the reference to 0.
    // Updating and taking down 0 are both accepted, so an operation can run on without a dialog.
    EXPECT_EQ(PutUpProgressDialog(&second, 100, nullptr, 0), noErr);
    EXPECT_EQ(second, 0);
    EXPECT_TRUE(ProgressUpdate(second, 10));
    TakeDownProgressDialog(second);
    EXPECT_TRUE(gProgressUp);
    TakeDownProgressDialog(first);
    // A second take-down of the same reference is harmless: the mutex is not released twice.
    TakeDownProgressDialog(first);
}

TEST_F(ProgressTest, AMissingDialogResourceIsReportedAndLeavesNoLock)
{
    // With resource file 0, the system's, made current, the search does not reach the framework's
    // file and the dialog is not found.
    UseResFile(0);
    long reference = 99;
    EXPECT_NE(PutUpProgressDialog(&reference, 100, nullptr, 0), noErr);
    EXPECT_EQ(reference, 0);
    UseResFile(resources);
}

// The menus come back whatever way the operation ends, a failure included.
TEST_F(ProgressTest, AFailureInsideTheOperationStillTakesTheDialogDown)
{
    // The destructor runs while the exception leaves the block, so the dialog comes down without a
    // handler in the operation.
    struct Closer {
        long reference;
        ~Closer() { TakeDownProgressDialog(reference); }
    };
    EXPECT_THROW(
        {
            Closer closer { Open() };
            ShowProgress(closer.reference);
            EXPECT_EQ(application->CountDialogsUp(), 1);
            throw std::runtime_error("the operation failed");
        },
        std::runtime_error);
    EXPECT_EQ(application->CountDialogsUp(), 0);
}

TEST_F(ProgressTest, PlugInsReachTheDialogThroughTheHostCallback)
{
    CPlugInProgressTie tie;
    long reference = 0;
    // The arguments keep the order PutUpProgressDialog has after the reference: the maximum, a
    // null and the flags.
    long open[] = { 100, 0, kProgressStopButton };
    ASSERT_EQ(ProgressDispatch(kProgressOpenSelector, open, &reference), noErr);
    ASSERT_NE(reference, 0);
    long delay[] = { reference, 0 };
    EXPECT_EQ(ProgressDispatch(kProgressDelaySelector, delay, nullptr), noErr);
    // A Pascal string whose first byte, 7, is its length. The escape ends at S, which is no hex
    // digit; a word starting with A to F would be read into the number.
    unsigned char text[] = "\x07Slicing";
    long message[] = { reference, reinterpret_cast<long>(text) };
    EXPECT_EQ(ProgressDispatch(kProgressMessageSelector, message, nullptr), noErr);
    EXPECT_EQ(ItemText(reference, kProgressMessageItem), "Slicing");
    long update[] = { reference, 10 };
    EXPECT_EQ(ProgressDispatch(kProgressUpdateSelector, update, nullptr), noErr);
    toolbox::PostKey(kKeyEscape);
    OSErr answer = noErr;
    // A stop comes back as userCanceledErr here. The dialog serves one event per update, so up to
    // five calls are allowed for the key to be reached.
    for (int call = 0; call < 5 && answer == noErr; ++call)
        answer = ProgressDispatch(kProgressUpdateSelector, update, nullptr);
    EXPECT_EQ(answer, userCanceledErr);
    EXPECT_EQ(ProgressDispatch(12, update, nullptr), paramErr);
    long close[] = { reference };
    EXPECT_EQ(ProgressDispatch(kProgressCloseSelector, close, nullptr), noErr);
    EXPECT_FALSE(gProgressUp);
    EXPECT_EQ(tie.GetReference(), 0);

    // A maximum of 0 and values back to 0 divide by nothing.
    long empty[] = { 0, 0, kProgressRunBackOnStop };
    ASSERT_EQ(ProgressDispatch(kProgressOpenSelector, empty, &reference), noErr);
    for (long value : { 0L, 3L, 0L }) {
        long step[] = { reference, value };
        EXPECT_EQ(ProgressDispatch(kProgressUpdateSelector, step, nullptr), noErr);
    }
    long closeEmpty[] = { reference };
    ProgressDispatch(kProgressCloseSelector, closeEmpty, nullptr);
}

// A module that opens a dialog and never closes it does not keep the events mutex once its call is over.
TEST_F(ProgressTest, ADialogAModuleLeftOpenClosesWithItsCall)
{
    {
        CPlugInProgressTie call;
        long reference = 0;
        long open[] = { 100, 0, kProgressStopButton };
        ASSERT_EQ(ProgressDispatch(kProgressOpenSelector, open, &reference), noErr);
        ShowProgress(reference);
        {
            // An inner call is the current one while it lasts. It opened no dialog, so its end
            // must leave the outer call's dialog up.
            CPlugInProgressTie nested;
            EXPECT_EQ(CPlugInProgressTie::Current(), &nested);
        }
        EXPECT_TRUE(gProgressUp);
        EXPECT_EQ(call.GetReference(), reference);
    }
    EXPECT_EQ(CPlugInProgressTie::Current(), nullptr);
    EXPECT_FALSE(gProgressUp);
    EXPECT_EQ(EventsMutexLocks(), 0);
    EXPECT_EQ(application->CountDialogsUp(), 0);
}

TEST_F(ProgressTest, SwallowsPendingUpdatesUntilNullEvents)
{
    long reference = Open();
    ShowProgress(reference);
    Rect everything = { 0, 0, 1000, 1000 };
    InvalWindowRect(GetDialogWindow(DialogOf(reference)), &everything);
    SwallowEventsUntilNull(2, 10);
    EventRecord event;
    EXPECT_FALSE(EventAvail(updateMask, &event));
    // With both arguments 0, the test asks only that the call returns.
    SwallowEventsUntilNull(0, 0);
    TakeDownProgressDialog(reference);
}

} // namespace
