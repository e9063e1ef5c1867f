#pragma once

// The automation runner's engine: it keeps the task objects registered with it (message 9501), a list of task
// uses (steps) and plays them. A step is either a use of a task object, whose operations it calls directly with the
// step's task data, or a numbered task of a module, which it sends the automation messages with an execution or
// set-up record. It answers the task-data callback: trace lines, texts to show, the target record, the clock, the
// stop poll, sub-sequences and the trace view; each step's task reference is the runner itself, which makes the
// new variables that set-up dialogs ask for (command 9600).
//
// The runner is a plug-in of the host like any other, so it is built on the plug-in host's and the automation
// engine's interfaces; what hosts it (the bundle, the test harness, the headless run) decides where the trace goes.

#include "automation/MAutomatorTask.h"
#include "automation/MTraceView.h"
#include "foundation/CCollaborator.h"
#include "foundation/CVariableList.h"
#include "plugin-host/CPlugIn.h"
#include "task-runner/CTaskList.h"
#include "toolbox/storage/Files.h"
#include "toolbox/ui/Dialogs.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CTaskRunner : public MTraceView, public MAutomatorRunnerTask {
public:
    CTaskRunner();
    ~CTaskRunner() override;
    CTaskRunner(const CTaskRunner&) = delete;
    CTaskRunner& operator=(const CTaskRunner&) = delete;

    // A plug-in record of signature 'AUTO' whose message 9501 registers the task it carries (for a runner that is
    // not loaded as a bundle).
    CPlugIn* PlugIn() { return &itsPlugIn; }
    // Message 9501: keeps task when AcceptTask agrees (the runner marks it registered and owns it); paramErr else.
    short RegisterTask(MAutomatorTask* task);
    const std::vector<std::unique_ptr<MAutomatorTask>>& Tasks() const { return itsTasks; }
    // The registered task of that module and id, or null.
    MAutomatorTask* FindTask(OSType module, UInt32 id) const;

    CVariableList& Globals() { return itsGlobals; }
    // The object of the target record (the sixth word), as callback selector 7 hands it out. An object deleted
    // while it is the target (a task closed its document) leaves the record without one.
    void SetTarget(CCollaborator* target);
    CCollaborator* Target() const { return static_cast<CCollaborator*>(itsTarget.target); }

    // How the runner reaches a module that serves tasks itself: a plug-in message and its data.
    using ModuleMessage = std::function<short(short message, void* data)>;

    // A use of task at the end of the list, with its defaults set; the parameters are added by the caller.
    MAutomatorTaskData& AddStep(MAutomatorTask* task);
    // A use of task taskNumber of a module at the end of the list; the module makes its default settings (message
    // 10003). The parameters are added by the caller to the answered data.
    MAutomatorTaskData& AddModuleStep(const ModuleMessage& module, long taskNumber, OSType signature = 0);
    size_t StepCount() const { return itsSteps.size(); }
    void RemoveStep(size_t n);
    // Moves the nth step to position to (both from 0).
    void MoveStep(size_t n, size_t to);
    void ClearSteps();
    MAutomatorTaskData& StepData(size_t n) { return *itsSteps.at(n).data; }
    // The step's task object, or null for a task of a module.
    MAutomatorTask* StepTask(size_t n) const { return itsSteps.at(n).task; }
    OSType StepModule(size_t n) const;
    long StepNumber(size_t n) const { return itsSteps.at(n).taskNumber; }
    // The settings handle of the nth step (from 0).
    Handle StepSettings(size_t n) const { return itsSteps.at(n).settings; }
    // Gives the nth step other settings (the runner owns them; the old ones are disposed of).
    void SetStepSettings(size_t n, Handle settings);
    // The step's one-sentence description: the task object's, or its module's answer to message -10000.
    std::string Describe(size_t n);
    // A parameter of a step: an input expression or the name of an output variable.
    static CParameter* AddParameter(MAutomatorTaskData& step, short id, short direction, const char* value);

    // The steps as a list to store.
    CTaskList List() const;
    // What reaches the module of a signature, or an empty function when no such module is installed.
    using ModuleFinder = std::function<ModuleMessage(OSType signature)>;
    // Replaces the steps by the list's: the modules make their defaults and the stored settings and parameters
    // replace them. A task whose plug-in is missing, task data newer than its task or settings of another size
    // than the task's own refuse the whole list, the error naming the line, and the steps stay as they were.
    bool SetList(const CTaskList& list, const ModuleFinder& modules, std::string& error);

    // Runs every step once; stops at the first expression problem (its status) or failure (its error code), or
    // before the next step once Stop was asked (userCanceledErr).
    long Run();
    // A run in steps, for a loop that must go on between them: BeginRun, then RunNextStep while it answers true;
    // LastStatus tells how the run ended. A step that fails, or a Stop, ends the run; so does EndRun.
    void BeginRun();
    bool RunNextStep();
    void EndRun();
    bool Running() const { return itsRunning; }
    // The step that runs next (from 0).
    size_t NextStep() const { return itsNextStep; }
    // The first error line the last step told the trace (callback selectors 2 and 5), or empty.
    const std::string& StepError() const { return itsStepError; }
    // Why the last step's parameters could not be evaluated, in words, or empty.
    const std::string& StepProblem() const { return itsStepProblem; }
    // Runs the nth step alone, prepared and cleaned up around it.
    long RunOne(size_t n);
    // Whether a run prepares every module step before the first one runs and cleans them all up after the last
    // (however the run ends), instead of preparing and cleaning up around each step.
    bool prepareWholeSequence = false;
    // Plays the list as a sub-sequence of the step that runs: its steps replace the run's until it ends, sharing
    // the target, the variables and the stop. Its status; with why when the list's steps cannot be made.
    long RunNested(const CTaskList& list, const ModuleFinder& modules, std::string& why);
    enum : int { kMostNestedRuns = 16 };
    // Runs the nth step of a module as the runner's direct call does (message -10001): no prepare, no clean-up.
    long RunDirect(size_t n);
    // Sends the nth step's module a set-up message (10003-10009, -10000) for a panel whose items follow firstItem
    // in dialog, with the item hit (numbered within the panel); the step keeps the settings the module leaves.
    // The module's result, or the failure's code.
    long SendSetup(size_t n, short message, DialogRef dialog, short firstItem, short itemHit = 0);

    // Asks a run under way to stop: the stop poll answers yes and no further step starts.
    void Stop() { itsStopAsked = true; }
    bool StopAsked() const { return itsStopAsked; }
    // The step that failed or was running when the last run stopped (from 0), and that run's status.
    size_t LastStep() const { return itsLastStep; }
    long LastStatus() const { return itsLastStatus; }

    Rect dialogRect {}; // what callback selector 10 answers
    void* targetedWindow = nullptr; // the window a task last made the target (selector 6)

    void ReportProblem(short message, short severity, const CBetterString& first, const CBetterString& second,
        long reserved1, long reserved2) override;

    // What command 9600 makes: a number (or, with newVariableIsText, a text) variable of that name in the
    // globals. The name gets a number when it is taken ("Variable", "Variable2", ...).
    std::string newVariableName = "Variable";
    bool newVariableIsText = false;
    void NewVariable() override;
    // The task reference that the runner's task data carry.
    long Reference() { return reinterpret_cast<long>(static_cast<MAutomatorRunnerTask*>(this)); }

protected:
    // One line of the trace: "message: ", "show: ", "error text: ", "result: ", "warning: ", "error: ",
    // "failure: <code>", "target window", "selector 13", "selector 14", "subroutine: <name>", "user cancelled",
    // "reset clock", "new variable: <name>" and "problem <n>/<severity>: <first> | <second>" lines.
    virtual void TraceLine(const std::string& line) = 0;
    // Whether a task offered through 9501 is kept.
    virtual bool AcceptTask(MAutomatorTask*) { return true; }
    // Selector 8: whether the run was stopped.
    virtual bool PollStop() { return itsStopAsked; }
    // Selectors 11 and 12: the runner's clock in seconds, and its restart.
    virtual short AutoTime(double* seconds);
    virtual short ResetAutoTime();
    // Selector 6: a task made window the target.
    virtual void TargetWindow(void* window);
    // Selector 17: runs the sequence file as a subroutine; its result is the task's.
    virtual short RunSubroutine(const FSSpec& file);
    // Before each step of a run: a place to show progress and take the user's Stop.
    virtual void StepStarting(size_t) { }

private:
    class RunnerPlugIn : public CPlugIn {
    public:
        explicit RunnerPlugIn(CTaskRunner& runner);
        short CallPlugIn(short message, void* data) override;

    private:
        CTaskRunner& runner;
    };
    // Depends on the target, so that the target's deletion clears the record instead of leaving it dangling.
    class TargetWatch : public CCollaborator {
    public:
        explicit TargetWatch(AutoTargetRecord& target);
        void RemoveProvider(CCollaborator* provider) override;

    private:
        AutoTargetRecord& target;
    };
    struct Step {
        MAutomatorTask* task; // null for a task of a module
        std::unique_ptr<MAutomatorTaskData> data;
        ModuleMessage module;
        OSType signature = 0;
        long taskNumber = 0;
        Handle settings = nullptr;
        long counter = 0;
    };
    void RunTask(Step& step);
    // BeginRun without clearing a stop asked for: the start of a sub-sequence too.
    void StartRun();
    // Prepares every module step of the run; false, the run stopped, when one fails.
    bool PrepareWholeSequence();
    void CleanUpPrepared();
    void NoteStepError(const std::string& text)
    {
        if (itsStepError.empty())
            itsStepError = text.empty() ? "an error line without words" : text;
    }
    // Notes where a run stopped and why; answers the status.
    long Stopped(size_t n, long status);

    static short Callback(long reference, short selector, void* parameter);
    short Answer(short selector, void* parameter);
    // Sends a module step an execution-record message; the step keeps the settings and counter it leaves.
    void ModuleMessageOf(Step& step, short message);
    long RunStep(Step& step);
    // Runs with the step's parameters evaluated: the expression problem's status, the failure's code or 0.
    template <class Work> long WithParameters(Step& step, const Work& run);
    // Evaluates the step's parameters: the expression problem's status or 0.
    long BindParameters(Step& step);
    void ReleaseParameters(Step& step);
    taskSetupRec SetupRecordOf(Step& step, CBetterString* description);
    // Appends the entry's step; false with why when it cannot be made.
    bool AddListed(const CTaskList::Entry& entry, const ModuleFinder& modules, std::string& why);

    RunnerPlugIn itsPlugIn;
    std::vector<std::unique_ptr<MAutomatorTask>> itsTasks;
    std::vector<Step> itsSteps;
    CVariableList itsGlobals;
    AutoTargetRecord itsTarget {};
    TargetWatch itsTargetWatch { itsTarget };
    std::chrono::steady_clock::time_point itsClockStart;
    bool itsStopAsked = false;
    bool itsRunning = false;
    // The module steps the run prepared (their positions), to clean up when it ends.
    std::vector<size_t> itsPrepared;
    bool itsWholePrepared = false;
    std::string itsStepError;
    std::string itsStepProblem;
    int itsNesting = 0;
    size_t itsNextStep = 0;
    size_t itsLastStep = 0;
    long itsLastStatus = 0;
};
