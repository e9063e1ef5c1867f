/*
 * Tests the arithmetic and the broadcasts of a process made of numbered stages. Each stage owns a
 * range of the whole from 0 to 100, and the progress within the latest started stage is scaled
 * into its range to give the total. Changes go out to dependents, here a Listener, no more often
 * than the send period allows, while a quiet change alters the total without sending it. A process
 * can also be nested as a stage of another, which then sends its own total in turn.
 */
#include "controls/CStagedProcess.h"
#include "foundation/Failure.h"
#include "support/CompiledResources.h"
#include "support/TemporaryHome.h"
#include "toolbox/base/Clock.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Hears every total a process sends.
class Listener : public CCollaborator {
public:
    // Subscribes on construction, so it hears what is sent from then on and nothing from before.
    explicit Listener(CStagedProcess& process) { DependUpon(&process); }
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override
    {
        if (reason == kStagedProgressValue)
            totals.push_back(*static_cast<SInt32*>(info));
        else
            CCollaborator::ProviderChanged(provider, reason, info);
    }
    std::vector<SInt32> totals;
};

class CStagedProcessTest : public testing::Test {
protected:
    // The throttling test depends on exact tick counts, which Delay supplies on the virtual clock.
    void SetUp() override { toolbox::UseVirtualClock(true); }
    void TearDown() override { toolbox::UseVirtualClock(false); }
    static void WaitTicks(UInt32 ticks) { Delay(ticks, nullptr); }
};

// Collects the start and end of each stage; stages are numbered from 1 up to and including
// CountStages.
std::vector<std::pair<long, long>> Ranges(const CStagedProcess& process)
{
    std::vector<std::pair<long, long>> ranges;
    for (long stage = 1; stage <= process.CountStages(); ++stage)
        ranges.emplace_back(process.GetStageStart(stage), process.GetStageEnd(stage));
    return ranges;
}

TEST_F(CStagedProcessTest, AddStagesSharesTheWholeEquallyAndIgnoresCountsBelowOne)
{
    struct Case {
        long count;
        std::vector<std::pair<long, long>> ranges;
    };
    // Each end is stage × 100 / count, cut to a whole number: of 7 stages the third ends at 42 and
    // the fourth at 57. Each start is the end before it, so there are no gaps and the last stage
    // reaches 100 exactly; adding up equal shares of 14 would stop at 98.
    const Case cases[] = {
        { 0, {} },
        { -2, {} },
        { 3, { { 0, 33 }, { 33, 66 }, { 66, 100 } } },
        { 7, { { 0, 14 }, { 14, 28 }, { 28, 42 }, { 42, 57 }, { 57, 71 }, { 71, 85 }, { 85, 100 } } },
    };
    for (const Case& c : cases) {
        CStagedProcess process;
        process.AddStages(c.count);
        EXPECT_EQ(Ranges(process), c.ranges) << c.count;
    }
}

// Only the latest stage that has started counts.
TEST_F(CStagedProcessTest, TheTotalComesFromTheLatestStartedStage)
{
    CStagedProcess process;
    process.AddStages(2);
    EXPECT_EQ(process.GetTotalProgress(), 0);
    // Stage 2 covers 50 to 100, so 50 percent of it gives 75, although stage 1 has not begun.
    process.SetStageProgress(2, 50, true);
    EXPECT_EQ(process.GetTotalProgress(), 75);
    process.SetStageProgress(1, 100, true);
    // A stage at 0 counts as not started, so the total falls back to stage 1, which is complete at
    // 50.
    process.SetStageProgress(2, 0, true);
    EXPECT_EQ(process.GetTotalProgress(), 50);
    process.SetStageProgress(2, 10, true);
    // Moving stage 1 back to 40 changes nothing: stage 2 has started and gives 50 + 5 = 55.
    process.SetStageProgress(1, 40, true);
    EXPECT_EQ(process.GetTotalProgress(), 55);

    CStagedProcess narrow;
    // AddStage returns the new stage's number. In a range 10 wide, 15 percent is 1.5, so the total
    // is 10 + 1.5, cut to 11.
    narrow.SetStageRange(narrow.AddStage(), 10, 20);
    narrow.SetStageProgress(1, 15, true);
    EXPECT_EQ(narrow.GetTotalProgress(), 11);
}

TEST_F(CStagedProcessTest, ABadStageNumberFailsWithParamErrAndChangesNothing)
{
    CStagedProcess process;
    process.AddStages(2);
    process.SetStageProgress(2, 30, true);
    // The numbers just below and just above the valid 1 and 2.
    for (long stage : { 0L, 3L }) {
        EXPECT_THROW(process.SetStageProgress(stage, 50, false), CException);
        EXPECT_EQ(gLastError, paramErr);
        EXPECT_THROW(process.SetStageRange(stage, 0, 1), CException);
        EXPECT_THROW(process.GetStageProgress(stage), CException);
        EXPECT_THROW(process.SetSubStage(stage, nullptr), CException);
    }
    // Still 50 + 15 from the 30 percent set before the failed calls.
    EXPECT_EQ(process.GetTotalProgress(), 65);
}

// The send period holds back values between 0 and 100; 0 and 100 always go out at once.
TEST_F(CStagedProcessTest, ThrottlesBroadcastsButAlwaysSendsTheEnds)
{
    CStagedProcess process;
    process.AddStage();
    process.SetStageRange(1, 0, 100);
    process.SetSendPeriod(30);
    Listener listener(process);
    // One step every 10 ticks: 10 goes out at tick 0, 20 and 30 fall within the 30 ticks after it,
    // 40 goes out at tick 30, and 50 and 60 are held back again.
    for (long percent = 10; percent <= 60; percent += 10) {
        process.SetStageProgress(1, percent, false);
        WaitTicks(10);
    }
    EXPECT_EQ(listener.totals, (std::vector<SInt32> { 10, 40 }));

    listener.totals.clear();
    // Resetting sends 0, and the 100 follows with no ticks in between, so neither end waits for
    // the send period.
    process.ResetAllStages();
    process.SetStageProgress(1, 100, false);
    process.SetStageProgress(1, 70, true); // quiet: nothing
    EXPECT_EQ(listener.totals, (std::vector<SInt32> { 0, 100 }));
}

TEST_F(CStagedProcessTest, CompleteSendsOneHundredEvenWithinTheSendPeriod)
{
    CStagedProcess process;
    process.AddStages(3);
    process.SetSendPeriod(600);
    Listener listener(process);
    process.SetStageProgress(1, 50, false);
    process.Complete();
    EXPECT_EQ(process.GetTotalProgress(), 100);
    // The first of three stages ends at 33, and half of that is 16.5, cut to 16.
    EXPECT_EQ(listener.totals, (std::vector<SInt32> { 16, 100 }));
}

// A nested process's total becomes its stage's progress, and the parent sends its own total.
TEST_F(CStagedProcessTest, ASubProcessDrivesItsStage)
{
    CStagedProcess parent;
    CStagedProcess sub;
    parent.AddStages(2);
    sub.AddStages(1);
    parent.SetStageProgress(1, 100, true);
    parent.SetSubStage(2, &sub);
    Listener listener(parent);
    // The sub-process reaches 60, which becomes the progress of stage 2, and the parent sends 50 +
    // 30 = 80.
    sub.SetStageProgress(1, 60, false);
    EXPECT_EQ(parent.GetStageProgress(2), 60);
    EXPECT_EQ(listener.totals, (std::vector<SInt32> { 80 }));

    CStagedProcess stranger;
    stranger.AddStages(1);
    // The parent hears this process as well, but it is attached to no stage, so its 10 must leave
    // stage 2 at 60.
    parent.DependUpon(&stranger);
    stranger.SetStageProgress(1, 10, false);
    EXPECT_EQ(parent.GetStageProgress(2), 60);
}

TEST_F(CStagedProcessTest, TheProgressStringIsThatOfTheRunningStageOrItsSubProcess)
{
    std::string folder = quorvex_test::TestHome().MakeFolder("staged-strings");
    ResFileRefNum file = OpenCompiledResources(folder, "Stages",
        "resource 'STR#' (700) { \"Reading\"; \"Decoding\"; };\n"
        "resource 'STR#' (701) { \"Inner\"; };\n"
        "resource 'STR#' (702) { \"\"; };\n");
    ASSERT_NE(file, kResFileNotOpened);

    CStagedProcess process;
    process.AddStages(3);
    process.LoadProgressStrings(700);
    CBetterString text("untouched");
    // No stage has started, so there is no running stage to take a string from.
    EXPECT_FALSE(process.GetProgressString(&text));
    process.SetStageProgress(2, 10, true);
    EXPECT_TRUE(process.GetProgressString(&text));
    EXPECT_STREQ(text, "Decoding");
    // Fewer strings than the running stage's number: false, the text as it was.
    process.SetStageProgress(3, 10, true);
    EXPECT_FALSE(process.GetProgressString(&text));
    EXPECT_STREQ(text, "Decoding");

    CStagedProcess sub;
    sub.AddStages(1);
    // From here the text for stage 3 comes from the sub-process, which needs a started stage and
    // strings of its own.
    process.SetSubStage(3, &sub);
    sub.SetStageProgress(1, 5, true);
    sub.LoadProgressStrings(701);
    EXPECT_TRUE(process.GetProgressString(&text));
    EXPECT_STREQ(text, "Inner");
    sub.LoadProgressStrings(702);
    EXPECT_FALSE(process.GetProgressString(&text));

    // No list has this ID, so loading it raises an exception.
    EXPECT_THROW(process.LoadProgressStrings(799), CException);
    process.RemoveAllStages();
    EXPECT_EQ(process.CountStages(), 0);
    CloseResFile(file);
}

} // namespace
