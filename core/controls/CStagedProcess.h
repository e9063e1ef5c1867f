#pragma once

// The progress model of an operation in stages: each stage spans a range of the whole in per cent, and its own
// progress in per cent places the whole. Dependants hear the total ('SPvc', pointer to the 32-bit per cent),
// at most once per send period except for 0 and 100, which always go out. A stage may be driven by a nested
// process whose totals become that stage's progress.

#include "controls/CStage.h"
#include "foundation/CBetterString.h"
#include "foundation/CCollaborator.h"
#include "foundation/CStringTable.h"

#include <memory>
#include <vector>

enum : long { kStagedProgressValue = 'SPvc' };

class CStagedProcess : public CCollaborator {
public:
    CStagedProcess();
    ~CStagedProcess() override;
    CStagedProcess(const CStagedProcess&) = delete;
    CStagedProcess& operator=(const CStagedProcess&) = delete;

    // Appends a zeroed stage; answers the new stage count.
    virtual long AddStage();
    // Appends count stages sharing 0..100 equally; nothing for count <= 0.
    virtual void AddStages(long count);
    // Stages are numbered from 1; a bad number fails with -50 and changes nothing.
    virtual void SetStageRange(long stage, long start, long end);
    virtual long GetStageStart(long stage) const;
    virtual long GetStageEnd(long stage) const;
    // Every stage done, then the total is sent.
    virtual void Complete();
    // With quiet 0 the new total is sent (under the throttle).
    virtual void SetStageProgress(long stage, long percent, unsigned char quiet);
    virtual long GetStageProgress(long stage) const;
    // Forgets every stage (not the nested processes) and every progress string.
    virtual void RemoveAllStages();
    virtual void ResetAllStages();
    // String k of 'STR#' id is the message while stage k runs.
    virtual void LoadProgressStrings(short id);
    // From the latest stage with progress above 0; 0 when none has any.
    virtual long GetTotalProgress() const;
    // The message of the running stage (or of its nested process); true when there is a non-empty one.
    virtual Boolean GetProgressString(CBetterString* out) const;
    // sub (not owned, may be null) drives the stage's progress from now on.
    virtual void SetSubStage(long stage, CStagedProcess* sub);
    virtual void SetSendPeriod(long ticks);
    virtual void BroadcastValue();

    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;

    long CountStages() const { return long(mStages.size()); }

private:
    CStage& StageAt(long stage) const;
    // The number of the latest stage with progress above 0, or 0.
    long RunningStage() const;

    std::vector<std::unique_ptr<CStage>> mStages;
    CStringTable mProgressStrings;
    SInt32 mSendPeriod = 0;
    UInt32 mNextSendTime = 0;
};
