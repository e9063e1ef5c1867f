/*
 * Tests CProgress, which shows work under way in a dialog with a bar, a message and a stop button.
 * Progress reaches it either through Update or through the broadcasts of a CStagedProcess, whose
 * percentage it scales to its own maximum. A stop during a broadcast comes out as an exception.
 * The global gProgressUp tells whether a progress dialog is up, and an object made while another
 * holds the dialog works without one.
 */
#include "ProgressTestSupport.h"

#include "controls/CProgress.h"
#include "controls/CStagedProcess.h"
#include "foundation/Failure.h"

namespace {

using namespace progress_test;

TEST_F(ProgressTest, CProgressMapsTheStagedTotalOntoItsMaximum)
{
    struct Case {
        long maximum;
        long percent;
        long value;
    };
    // The single stage covers the whole, so its percentage is the total. 33 percent of 10 is 3.3,
    // which is cut to 3.
    const Case cases[] = { { 100, 50, 50 }, { 10, 33, 3 }, { 100, 100, 100 }, { 40000, 50, 20000 } };
    for (const Case& c : cases) {
        CStagedProcess process;
        process.AddStages(1);
        CProgress progress(c.maximum, CBetterString("Reading"), kProgressStopButton, 180);
        progress.SetStageProcess(&process);
        process.SetStageProgress(1, c.percent, false);
        EXPECT_EQ(progress.GetLastValue(), c.value) << c.maximum << " " << c.percent;
    }
}

// A count above what a short holds (the layers of a long time-lapse run) moves the bar in proportion.
TEST_F(ProgressTest, CProgressCarriesCountsAboveAShort)
{
    const long layers = 40000;
    CProgress progress(layers, CBetterString("Deleting"), kProgressStopButton, 0);
    progress.Show();
    ControlRef bar = BarControl(progress.GetReference());
    ASSERT_NE(bar, nullptr);
    Rect box {};
    GetDialogItem(DialogOf(progress.GetReference()), kProgressBarItem, nullptr, nullptr, &box);
    // The bar's control counts filled pixels, not layers, which keeps its value small whatever the
    // maximum. Its full value is the item's width less 2.
    const long width = box.right - box.left - 2;
    struct Step {
        long done;
        long filled;
    };
    // One layer of 40000 is less than a pixel and fills nothing; 10000 fill a quarter. 32768 is
    // the first count a short cannot hold, so a value squeezed into one would show up here.
    const Step steps[] = { { 1, 0 }, { 10000, width / 4 }, { 32768, width * 32768 / layers },
        { 35000, width * 35000 / layers }, { layers, width } };
    for (const Step& step : steps) {
        EXPECT_TRUE(progress.Update(step.done));
        EXPECT_EQ(progress.GetLastValue(), step.done);
        EXPECT_NEAR(GetControlValue(bar), step.filled, 1) << step.done;
    }
}

// The user's stop comes back out of the process's broadcast into the code that advanced it.
TEST_F(ProgressTest, CProgressRaisesUserCancelledOnStop)
{
    CStagedProcess process;
    process.AddStages(2);
    CProgress progress(100, CBetterString("Opening"), kProgressStopButton, 0);
    progress.SetStageProcess(&process);
    process.SetStageProgress(1, 50, false);
    // The key waits in the event queue until a later broadcast makes the progress object look for
    // a stop.
    toolbox::PostKey(kKeyPeriod, cmdKey);
    try {
        // Up to five broadcasts are allowed for the stop to be noticed; the exception ends the
        // loop early.
        for (long percent = 60; percent < 65; ++percent)
            process.SetStageProgress(1, percent, false);
        ADD_FAILURE() << "the stop did not raise";
    } catch (const CException& failure) {
        EXPECT_EQ(failure.error, userCanceledErr);
    }
    // A process it no longer follows, or never did, is not heard.
    CStagedProcess other;
    other.AddStages(1);
    progress.DependUpon(&other);
    // The stop key is waiting, but a broadcast from a process that was not set with
    // SetStageProcess must not act on it.
    toolbox::PostKey(kKeyEscape);
    EXPECT_NO_THROW(other.SetStageProgress(1, 10, false));
}

TEST_F(ProgressTest, CProgressShowsTheMessagesOfTheStages)
{
    CStagedProcess process;
    process.AddStages(2);
    CProgress progress(100, CBetterString("Saving"), kProgressStopButton, 0);
    progress.SetMessage(CBetterString(""));
    EXPECT_EQ(ItemText(progress.GetReference(), kProgressMessageItem), "");
    // A Pascal string: the first byte is the length, 5 for "Ready".
    progress.SetMessage(reinterpret_cast<ConstStr255Param>("\x05Ready"));
    EXPECT_EQ(ItemText(progress.GetReference(), kProgressMessageItem), "Ready");
    progress.SetIndMessage(kCompletionTimeStrings, 7);
    EXPECT_EQ(ItemText(progress.GetReference(), kProgressMessageItem), "Almost done");
}

// Without a dialog of its own the object still answers, and yields to the other threads.
TEST_F(ProgressTest, CProgressWithoutADialogGoesOn)
{
    CProgress first(100, CBetterString("First"), kProgressStopButton, 0);
    {
        CProgress second(100, CBetterString("Second"), kProgressStopButton, 0);
        // The first object holds the dialog, so the second gets the reference 0.
        EXPECT_EQ(second.GetReference(), 0);
        toolbox::PostKey(kKeyEscape);
        // Having no dialog, the second object does not take the Escape as a stop and tells its
        // caller to go on.
        EXPECT_TRUE(second.Update(10));
        // Clears the Escape that was left over, so it cannot reach the first object.
        toolbox::ResetEvents();
    }
    // Destroying the object without a dialog must leave the flag set, since the first one's dialog
    // is still up.
    EXPECT_TRUE(gProgressUp);

    first.Show();
    EXPECT_TRUE(Visible(first.GetReference()));
    first.Hide();
    EXPECT_FALSE(gProgressUp);
    EXPECT_EQ(first.GetReference(), 0);
    EXPECT_EQ(application->CountDialogsUp(), 0);
    // After Hide has given up the dialog, the caller's loop may still be running, so the calls
    // from here on must do no harm.
    EXPECT_TRUE(first.Update(20));
    first.Show();
    first.SetMessage(CBetterString("nothing"));
    first.Complete();
    EXPECT_FALSE(gProgressUp);
}

TEST_F(ProgressTest, CProgressTakesItsTitleFromAStringList)
{
    CProgress progress(100, kCompletionTimeStrings, 12, kProgressStopButton, 0);
    Str255 title;
    GetWTitle(GetDialogWindow(DialogOf(progress.GetReference())), title);
    // A Str255 keeps its length in byte 0 and its characters from byte 1 on.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "More than three hours left");
}

} // namespace
