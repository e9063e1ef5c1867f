#pragma once

// The runner's module, signature 'AUTO': it keeps every task registered with it (message 9501), asks every module
// for its tasks once the program has started (message 9500), and plays the task list that "--run-tasks" names on
// the files given after it.

#include "automation/CAutoModule.h"
#include "task-runner/CSessionTaskRunner.h"

#include <memory>

class CHeadlessTaskRun;

class CTaskRunnerModule : public CAutoModule {
public:
    explicit CTaskRunnerModule(CPlugIn* plugIn);
    ~CTaskRunnerModule() override;

    void AppStartingUp() override;
    void Close() override;
    short DispatchPlugMessage(short message, void* data) override;

    CSessionTaskRunner& Runner() { return itsRunner; }

private:
    CSessionTaskRunner itsRunner;
    std::unique_ptr<CHeadlessTaskRun> itsHeadless;
};
