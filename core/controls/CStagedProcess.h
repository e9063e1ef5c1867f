#pragma once

// The progress model of an operation in stages: each stage spans a range of the whole in per cent, and its own
// progress in per cent places the whole. Dependants hear the total ('SPvc', pointer to the 32-bit per cent).

#include "foundation/CCollaborator.h"

#include <vector>

enum : long { kStagedProgressValue = 'SPvc' };

class CStagedProcess : public CCollaborator {
public:
    CStagedProcess();
    ~CStagedProcess() override;

    virtual void AddStage();
    virtual void AddStages(long count);
    // Stage numbered from 1; start and end in per cent of the whole.
    virtual void SetStageRange(long stage, long start, long end);
    virtual void SetStageProgress(long stage, long percent, unsigned char broadcast);
    virtual void ResetAllStages();
    virtual long GetTotalProgress() const;
    virtual void BroadcastValue();

private:
    struct Stage {
        long start = 0;
        long end = 100;
        long progress = 0;
    };
    std::vector<Stage> mStages;
    long mCurrent = 0; // the stage last reported, from 1; 0 before any
};
