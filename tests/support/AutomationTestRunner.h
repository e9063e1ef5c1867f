#pragma once

// An automation runner for tests: the module 'AUTO' as the system sees it. It takes task objects through message
// 9501, answers the task-data callback (texts to show, trace lines, the target record, the trace view) and runs a
// sequence of task uses in the order the real runner does: the parameter lists' token lists and temporaries
// around PrepareTask, DoTask and CleanUpTask. Each task use's reference is the runner itself, which makes the
// new variables that set-up dialogs ask for (command 9600).

#include "automation/MAutomatorTask.h"
#include "automation/MTraceView.h"
#include "foundation/CVariableList.h"
#include "plugin-host/CPlugIn.h"
#include "toolbox/storage/Files.h"
#include "toolbox/ui/Dialogs.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCollaborator;

namespace quorvex_test {

class AutomationTestRunner : public MTraceView, public MAutomatorRunnerTask {
public:
    AutomationTestRunner();
    ~AutomationTestRunner() override;
    AutomationTestRunner(const AutomationTestRunner&) = delete;
    AutomationTestRunner& operator=(const AutomationTestRunner&) = delete;

    // The runner's plug-in record (signature 'AUTO'): message 9501 registers the task it carries.
    CPlugIn* PlugIn() { return &itsPlugIn; }
    // Whether 9501 keeps the task (the runner marks it registered and owns it) or refuses it.
    bool acceptTasks = true;
    const std::vector<std::unique_ptr<MAutomatorTask>>& Tasks() const { return itsTasks; }
    // The registered task of that module and id, or null.
    MAutomatorTask* FindTask(OSType module, UInt32 id) const;

    CVariableList& Globals() { return itsGlobals; }
    // The object of the target record (the sixth word), as callback selector 7 hands it out.
    void SetTarget(CCollaborator* target) { itsTarget.target = target; }

    // A use of task at the end of the sequence, with its defaults set; the parameters are added by the caller.
    MAutomatorTaskData& AddStep(MAutomatorTask* task);
    // How the runner reaches a module that serves tasks itself: a plug-in message and its data.
    using ModuleMessage = std::function<short(short message, void* data)>;
    // A use of task taskNumber of a module at the end of the sequence; the module makes its default settings
    // (message 10003). The parameters are added by the caller to the answered data.
    MAutomatorTaskData& AddModuleStep(const ModuleMessage& module, long taskNumber);
    // The settings handle and the description (message -10000) of the nth step (from 0).
    Handle StepSettings(size_t n) const { return itsSteps.at(n).settings; }
    // Gives the nth step other settings (the runner owns them; the old ones are disposed of).
    void SetStepSettings(size_t n, Handle settings);
    std::string Describe(size_t n);
    // A parameter of a step: an input expression or the name of an output variable.
    static CParameter* AddParameter(MAutomatorTaskData& step, short id, short direction, const char* value);
    // Runs every step once; stops at the first expression problem (its status) or failure (its error code).
    long Run();
    // Whether Run prepares every module step before the first one runs and cleans them all up after the last (as
    // a sequence run does), instead of preparing and cleaning up around each step.
    bool prepareWholeSequence = false;
    // Runs the nth step of a module as the runner's direct call does (message -10001): no prepare, no clean-up.
    long RunDirect(size_t n);
    // Sends the nth step's module a set-up message (10003-10009, -10000) for a panel whose items follow
    // firstItem in dialog, with the item hit (numbered within the panel); the step keeps the settings the module
    // leaves. The module's result, or the failure's code.
    long SendSetup(size_t n, short message, DialogRef dialog, short firstItem, short itemHit = 0);

    // The runner's services a module asks for (callback selectors 0-20). What the runner answers:
    double autoTime = 0; // selector 11
    short autoTimeResult = 0; // selector 11's result
    short resetTimeResult = 0; // selector 12's result
    int pollsBeforeStop = -1; // selector 8 answers stop after that many polls (never when negative)
    int polls = 0;
    Rect dialogRect {}; // selector 10
    short subroutineResult = 0; // selector 17's result
    std::vector<FSSpec> subroutines; // the files selector 17 was asked to run
    void* targetedWindow = nullptr; // selector 6's window

    // What reached the user and the trace: "message: ", "show: ", "error text: ", "result: ", "warning: ", "error: ",
    // "target window", "selector 13", "selector 14", "subroutine: <name>", "user cancelled", "reset clock" and
    // "problem <n>/<severity>: <first> | <second>" lines, in order.
    std::vector<std::string> trace;

    void ReportProblem(short message, short severity, const CBetterString& first, const CBetterString& second,
        long reserved1, long reserved2) override;

    // What command 9600 makes: a number (or, with newVariableIsText, a text) variable of that name in the
    // globals. The name gets a number when it is taken ("Variable", "Variable2", ...).
    std::string newVariableName = "Variable";
    bool newVariableIsText = false;
    void NewVariable() override;
    // The task reference that the runner's task data carry.
    long Reference() { return reinterpret_cast<long>(static_cast<MAutomatorRunnerTask*>(this)); }

private:
    class RunnerPlugIn : public CPlugIn {
    public:
        explicit RunnerPlugIn(AutomationTestRunner& runner);
        short CallPlugIn(short message, void* data) override;

    private:
        AutomationTestRunner& runner;
    };
    struct Step {
        MAutomatorTask* task; // null for a task of a module
        std::unique_ptr<MAutomatorTaskData> data;
        ModuleMessage module;
        long taskNumber = 0;
        Handle settings = nullptr;
        long counter = 0;
    };
    void RunTask(Step& step);

    static short Callback(long reference, short selector, void* parameter);
    short Answer(short selector, void* parameter);
    // Sends a module step an execution-record message; the step keeps the settings and counter it leaves.
    void ModuleMessageOf(Step& step, short message);
    long RunStep(Step& step);
    // Runs with the step's parameters evaluated: the expression problem's status, the failure's code or 0.
    long WithParameters(Step& step, const std::function<void()>& run);

    RunnerPlugIn itsPlugIn;
    std::vector<std::unique_ptr<MAutomatorTask>> itsTasks;
    std::vector<Step> itsSteps;
    CVariableList itsGlobals;
    AutoTargetRecord itsTarget {};
};

} // namespace quorvex_test
