#pragma once

// Runs one median pass on a cooperative background thread and tells its dependants, by 'MFTf', when a pass
// ended by itself. Stop and Terminate abort a pass (no 'MFTf' then) and wait until it has stopped. The owner
// keeps the source and the region alive, and untouched, until the pass has ended or been stopped.

#include "foundation/CCollaborator.h"
#include "foundation/CThread.h"

class CGWorld;
class CMedianFilter;
class CRegion;

enum : long { kMedianPassEnded = 'MFTf' };

class CMedianFilterThread : public CThread, public CCollaborator {
public:
    CMedianFilterThread();
    ~CMedianFilterThread() override;

    void ThreadEntry() override;
    // Stops a running pass, then makes a new one ready.
    void Start() override;
    // Stops a running pass (or one started but not yet run); nothing without a filter. Answers 0.
    OSErr Stop() override;
    void Terminate(Boolean recycle) override;

    void SetMedianFilter(CMedianFilter* filter);
    void SetParams(CGWorld* source, CGWorld* destination, CRegion* region);

private:
    // Disposes of a thread that has not run its pass yet (a running pass has been aborted before).
    void DisposeThreadLeft(Boolean recycle);

    bool stopRequest = false;
    CMedianFilter* filter = nullptr;
    CGWorld* source = nullptr;
    CGWorld* destination = nullptr;
    CRegion* region = nullptr;
};
