#pragma once

// The runner's module, signature 'AUTO': it keeps every task registered with it (message 9501), asks every module
// for its tasks once the program has started (message 9500), installs File > "Task Runner…" that opens its window,
// and plays the task list that "--run-tasks" names on the files given after it.

#include "automation/CAutoModule.h"
#include "task-runner/CSessionTaskRunner.h"

#include <memory>

class CHeadlessTaskRun;
class CTaskRunnerWindow;

class CTaskRunnerModule : public CAutoModule {
public:
    explicit CTaskRunnerModule(CPlugIn* plugIn);
    ~CTaskRunnerModule() override;

    enum : short { kFileMenu = 2, kMenuItemPosition = 4, kMenuTexts = 29004 };
    enum : long { kOpenWindowCommand = 29000 };

    void MakeMenus() override;
    void AppStartingUp() override;
    void DoCommand(long command) override;
    void UpdateMenus() override;
    void Close() override;
    short DispatchPlugMessage(short message, void* data) override;

    CSessionTaskRunner& Runner() { return itsRunner; }
    // The runner's window, made on first use.
    CTaskRunnerWindow& Window();
    // The window tells it is going (the application may delete it first at quit).
    void WindowGone() { itsWindow = nullptr; }

private:
    CSessionTaskRunner itsRunner;
    std::unique_ptr<CHeadlessTaskRun> itsHeadless;
    CTaskRunnerWindow* itsWindow = nullptr; // the application owns it, as every director
};
