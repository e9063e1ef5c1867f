#include "controls/CStagedProcess.h"

CStagedProcess::CStagedProcess() = default;

CStagedProcess::~CStagedProcess() = default;

void CStagedProcess::AddStage()
{
    mStages.push_back(Stage {});
}

void CStagedProcess::AddStages(long count)
{
    for (long i = 0; i < count; ++i)
        AddStage();
}

void CStagedProcess::SetStageRange(long stage, long start, long end)
{
    if (stage < 1 || stage > long(mStages.size()))
        return;
    mStages[size_t(stage - 1)].start = start;
    mStages[size_t(stage - 1)].end = end;
}

void CStagedProcess::SetStageProgress(long stage, long percent, unsigned char broadcast)
{
    if (stage < 1 || stage > long(mStages.size()))
        return;
    mStages[size_t(stage - 1)].progress = percent;
    mCurrent = stage;
    if (broadcast)
        BroadcastValue();
}

void CStagedProcess::ResetAllStages()
{
    for (Stage& stage : mStages)
        stage.progress = 0;
    mCurrent = 0;
}

long CStagedProcess::GetTotalProgress() const
{
    if (mCurrent == 0)
        return 0;
    const Stage& stage = mStages[size_t(mCurrent - 1)];
    return stage.start + (stage.end - stage.start) * stage.progress / 100;
}

void CStagedProcess::BroadcastValue()
{
    SInt32 total = SInt32(GetTotalProgress());
    BroadcastChange(kStagedProgressValue, &total);
}
