/*
 * Turns the progress of numbered stages into one percentage for the whole and sends it to
 * dependants. The latest stage with progress above 0 counts as the running one; total and message
 * are both taken from it, so earlier stages count as finished whatever they hold. Changes of
 * progress go out through BroadcastValue, which throttles the sending. A nested process reports
 * back through ProviderChanged, which stores its total as the stage's progress, so changes climb
 * level by level.
 */
#include "controls/CStagedProcess.h"

#include "foundation/CWorkerJob.h"
#include "foundation/Failure.h"
#include "toolbox/base/Clock.h"

CStagedProcess::CStagedProcess() = default;

CStagedProcess::~CStagedProcess()
{
    RemoveAllStages();
}

CStage& CStagedProcess::StageAt(long stage) const
{
    if (stage < 1 || stage > CountStages() || !mStages[size_t(stage - 1)])
        Failure(paramErr, 0);
    return *mStages[size_t(stage - 1)];
}

long CStagedProcess::AddStage()
{
    mStages.push_back(std::make_unique<CStage>());
    return CountStages();
}

void CStagedProcess::AddStages(long count)
{
    // Neighbouring stages share a boundary because one's end and the next one's start come from
    // the same division: three stages get 0-33, 33-66 and 66-100.
    for (long i = 0; i < count; ++i)
        SetStageRange(AddStage(), 100 * i / count, 100 * (i + 1) / count);
}

void CStagedProcess::SetStageRange(long stage, long start, long end)
{
    CStage& s = StageAt(stage);
    s.start = SInt32(start);
    s.end = SInt32(end);
}

long CStagedProcess::GetStageStart(long stage) const
{
    return StageAt(stage).start;
}

long CStagedProcess::GetStageEnd(long stage) const
{
    return StageAt(stage).end;
}

// Each stage is stored as wholly done (100 % of its own share), so the total is the last stage's end: 100 for
// stages laid out by AddStages.
void CStagedProcess::Complete()
{
    for (long stage = 1; stage <= CountStages(); ++stage)
        StageAt(stage).progress = 100;
    BroadcastValue();
}

void CStagedProcess::SetStageProgress(long stage, long percent, unsigned char quiet)
{
    StageAt(stage).progress = SInt32(percent);
    if (!quiet)
        BroadcastValue();
}

long CStagedProcess::GetStageProgress(long stage) const
{
    return StageAt(stage).progress;
}

void CStagedProcess::RemoveAllStages()
{
    mStages.clear();
    mProgressStrings.DisposeItems();
}

void CStagedProcess::ResetAllStages()
{
    for (long stage = CountStages(); stage >= 1; --stage)
        StageAt(stage).progress = 0;
    BroadcastValue();
}

void CStagedProcess::LoadProgressStrings(short id)
{
    mProgressStrings.DisposeItems();
    mProgressStrings.LoadStrings(id);
}

long CStagedProcess::RunningStage() const
{
    for (long stage = CountStages(); stage >= 1; --stage) {
        if (StageAt(stage).progress > 0)
            return stage;
    }
    return 0;
}

long CStagedProcess::GetTotalProgress() const
{
    long stage = RunningStage();
    if (stage == 0)
        return 0;
    const CStage& s = StageAt(stage);
    // Integer division drops the fraction: a stage from 33 to 66 at 50 % gives 33 + 33 * 50 / 100
    // = 49.
    return SInt32(s.start + SInt32(s.end - s.start) * s.progress / 100);
}

Boolean CStagedProcess::GetProgressString(CBetterString* out) const
{
    long stage = RunningStage();
    if (stage == 0)
        return false;
    Boolean found = false;
    if (mProgressStrings.GetNumItems() >= stage) {
        *out = *mProgressStrings.NthItem(stage);
        found = out->length() > 0;
    }
    // A nested process has the last word: its answer is returned even when it is false, and out
    // may then still hold this stage's own string.
    if (CStagedProcess* sub = StageAt(stage).subStage)
        return sub->GetProgressString(out);
    return found;
}

void CStagedProcess::SetSubStage(long stage, CStagedProcess* sub)
{
    StageAt(stage).subStage = sub;
    if (sub)
        DependUpon(sub);
    BroadcastValue();
}

void CStagedProcess::SetSendPeriod(long ticks)
{
    mSendPeriod = SInt32(ticks);
}

void CStagedProcess::BroadcastValue()
{
    SInt32 total = SInt32(GetTotalProgress());
    // In a worker job the dependants (views) are not to be reached: the job carries the total to its owner.
    if (CWorkerJob::OnWorkerThread()) {
        CWorkerJob::ReportProgress(total);
        CWorkerJob::StopPoint();
        return;
    }
    // The first call passes because the send time starts at 0. A total of 0 or 100 sent early
    // leaves that time as it was, so it does not delay the next regular send.
    if (TickCount() >= mNextSendTime)
        mNextSendTime = TickCount() + UInt32(mSendPeriod);
    else if (total != 0 && total != 100)
        return;
    BroadcastChange(kStagedProgressValue, &total);
}

void CStagedProcess::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (reason != kStagedProgressValue) {
        CCollaborator::ProviderChanged(provider, reason, info);
        return;
    }
    // A provider that drives no stage here falls through the loop and changes nothing.
    for (long stage = CountStages(); stage >= 1; --stage) {
        if (StageAt(stage).subStage == provider) {
            SetStageProgress(stage, *static_cast<SInt32*>(info), 0);
            return;
        }
    }
}
