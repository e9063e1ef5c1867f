#pragma once

// The runner's window: every task a user can use, by module, on the left; the list being built on the right, each
// task with its description; the trace below. Add puts the chosen task at the end of the list, Remove, Up and Down
// edit it, Set Up opens the task's own set-up (a task object's dialog, or a module's panel in the runner's set-up
// dialog); Open and Save read and write list files. Step plays the next task on the front image document, Run the
// rest of the list one task a pass of the event loop; Stop (or Ctrl+.) stops before the next task. A failing task
// stops the run with its error in words.

#include "task-runner/CTaskCatalogue.h"
#include "toolbox/events/EventLoopTimers.h"
#include "views/CDirector.h"

#include <memory>
#include <string>
#include <vector>

class CArray;
class CBetterString;
class CButton;
class CMyStringListBox;
class CSessionTaskRunner;
class CTaskRunnerModule;

class CTaskRunnerWindow : public CDirector {
public:
    enum : long {
        kAddCommand = 29001,
        kRemoveCommand,
        kUpCommand,
        kDownCommand,
        kSetUpCommand,
        kStepCommand,
        kRunCommand,
        kStopCommand,
        kOpenCommand,
        kSaveCommand
    };
    enum : short { kWindowID = 29000, kCatalogue = 29001, kButtonTitles = 29002, kTexts = 29003 };

    explicit CTaskRunnerWindow(CTaskRunnerModule& module);
    ~CTaskRunnerWindow() override;

    void ShowWindow();
    void DoCommand(long command) override;
    void ProviderChanged(CCollaborator* provider, long reason, void* info) override;
    // A line of the trace, shown at the end of the trace list.
    void AddTraceLine(const std::string& line);
    // Reads the list file; a list that cannot be read is refused with the reason in the trace.
    bool OpenList(const std::string& path);
    bool SaveList(const std::string& path);

private:
    class Rows;
    class Body;
    void MakeWindow();
    // Shares the window's room out: the two lists side by side take the width and most of the height, the
    // buttons keep their size under them and the trace takes the rest.
    void Layout();
    CMyStringListBox* MakeList();
    void MakeButtons();
    void ShowTasks();
    void ShowSteps();
    long Selected(CMyStringListBox* list) const;
    void Select(CMyStringListBox* list, long row);
    void UpdateButtons();
    void AddChosenTask();
    void SetUpStep(size_t step);
    void StartRun(bool whole);
    static void Fire(EventLoopTimerRef, void* window);
    void RunOneStep();
    void EndRun();

    CTaskRunnerModule& itsModule;
    CSessionTaskRunner& itsRunner;
    CTaskCatalogue itsCatalogue;
    std::unique_ptr<Rows> itsTaskRows;
    std::unique_ptr<Rows> itsStepRows;
    std::unique_ptr<Rows> itsTraceRows;
    Body* itsBody = nullptr;
    CMyStringListBox* itsTaskList = nullptr;
    CMyStringListBox* itsStepList = nullptr;
    CMyStringListBox* itsTraceList = nullptr;
    std::vector<CButton*> itsButtons;
    EventLoopTimerRef itsTimer = nullptr;
    bool itsWholeRun = false;
};
