#include "support/AutomationTestRunner.h"

#include "automation/AutomationRunner.h"
#include "foundation/CFloatVariable.h"
#include "foundation/CStringVariable.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/storage/MacMemory.h"

#include <cstring>

namespace quorvex_test {

AutomationTestRunner::RunnerPlugIn::RunnerPlugIn(AutomationTestRunner& theRunner)
    : CPlugIn(kAutomationRunner, kResFileNotOpened)
    , runner(theRunner)
{
    MarkQuitSent();
}

short AutomationTestRunner::RunnerPlugIn::CallPlugIn(short message, void* data)
{
    if (message != kAutoMsgRegisterTask || !data)
        return paramErr;
    auto* task = static_cast<MAutomatorTask*>(data);
    if (!runner.acceptTasks)
        return paramErr;
    task->SetRegistered(true);
    runner.itsTasks.emplace_back(task);
    return noErr;
}

AutomationTestRunner::AutomationTestRunner()
    : itsPlugIn(*this)
{
}

AutomationTestRunner::~AutomationTestRunner()
{
    for (Step& step : itsSteps)
        DisposeHandle(step.settings);
    itsSteps.clear();
    itsGlobals.DisposeItemsSafely();
}

MAutomatorTask* AutomationTestRunner::FindTask(OSType module, UInt32 id) const
{
    for (const auto& task : itsTasks) {
        if (task->GetModuleSig() == module && task->GetTaskID() == id)
            return task.get();
    }
    return nullptr;
}

MAutomatorTaskData& AutomationTestRunner::AddStep(MAutomatorTask* task)
{
    auto data = std::make_unique<MAutomatorTaskData>(
        long(task->GetVersion()), Callback, Reference(), task->GetModuleSig(), 1, &itsGlobals);
    task->SetupDefaults(data.get());
    itsSteps.push_back({ task, std::move(data), nullptr, 0, nullptr, 0 });
    return *itsSteps.back().data;
}

MAutomatorTaskData& AutomationTestRunner::AddModuleStep(const ModuleMessage& module, long taskNumber)
{
    auto data = std::make_unique<MAutomatorTaskData>(0, Callback, Reference(), 0, 1, &itsGlobals);
    taskSetupRec setup {};
    setup.header[0] = taskNumber;
    setup.params = &data->params;
    module(kAutoMsgSetupDefaultState, &setup);
    itsSteps.push_back({ nullptr, std::move(data), module, taskNumber, setup.settings, 0 });
    return *itsSteps.back().data;
}

void AutomationTestRunner::SetStepSettings(size_t n, Handle settings)
{
    Step& step = itsSteps.at(n);
    if (step.settings && step.settings != settings)
        DisposeHandle(step.settings);
    step.settings = settings;
}

std::string AutomationTestRunner::Describe(size_t n)
{
    Step& step = itsSteps.at(n);
    CBetterString description;
    taskSetupRec setup {};
    setup.header[0] = step.taskNumber;
    setup.settings = step.settings;
    setup.params = &step.data->params;
    setup.description = &description;
    step.module(kAutoMsgTaskDescription, &setup);
    return std::string(description.View());
}

CParameter* AutomationTestRunner::AddParameter(MAutomatorTaskData& step, short id, short direction, const char* value)
{
    auto* parameter = new CParameter(id);
    parameter->direction = direction;
    parameter->valueText = value;
    step.params.Add(parameter);
    return parameter;
}

long AutomationTestRunner::Run()
{
    if (!prepareWholeSequence) {
        for (Step& step : itsSteps)
            if (long status = RunStep(step))
                return status;
        return 0;
    }
    // Every module step is prepared before the first runs and cleaned up after the last, however the run ends.
    std::vector<Step*> prepared;
    ScopeGuard cleanUp([&] {
        for (Step* step : prepared)
            ModuleMessageOf(*step, kAutoMsgCleanUp);
    });
    for (Step& step : itsSteps) {
        if (step.task)
            continue;
        if (long status = WithParameters(step, [&] { ModuleMessageOf(step, kAutoMsgPrepare); }))
            return status;
        prepared.push_back(&step);
    }
    for (Step& step : itsSteps) {
        const long status
            = step.task ? RunStep(step) : WithParameters(step, [&] { ModuleMessageOf(step, kAutoMsgDoFunction); });
        if (status)
            return status;
    }
    return 0;
}

void AutomationTestRunner::ModuleMessageOf(Step& step, short message)
{
    taskExecuteRec record { Callback, Reference(), step.taskNumber, step.settings, &step.data->params, step.counter };
    ScopeGuard keep([&] {
        step.settings = record.settings;
        step.counter = record.counter;
    });
    step.module(message, &record);
}

long AutomationTestRunner::RunStep(Step& step)
{
    return WithParameters(step, [&] { RunTask(step); });
}

long AutomationTestRunner::WithParameters(Step& step, const std::function<void()>& run)
{
    CParamList& params = step.data->params;
    ScopeGuard release([&] {
        params.KillTempVars();
        params.KillTokenLists();
    });
    if (short status = params.MakeTokenLists(this))
        return status;
    const CBetterString name = step.task ? step.task->GetName() : CBetterString("module task");
    if (short status = params.MakeTempVars(name, this))
        return status;
    try {
        run();
    } catch (const CException&) {
        trace.push_back("failure: " + std::to_string(gLastError));
        return gLastError;
    }
    return 0;
}

void AutomationTestRunner::RunTask(Step& step)
{
    if (step.task) {
        step.task->PrepareTask(step.data.get());
        ScopeGuard cleanUp([&] { step.task->CleanUpTask(step.data.get()); });
        step.task->DoTask(step.data.get());
        return;
    }
    ModuleMessageOf(step, kAutoMsgPrepare);
    ScopeGuard cleanUp([&] { ModuleMessageOf(step, kAutoMsgCleanUp); });
    ModuleMessageOf(step, kAutoMsgDoFunction);
}

long AutomationTestRunner::RunDirect(size_t n)
{
    Step& step = itsSteps.at(n);
    return WithParameters(step, [&] { ModuleMessageOf(step, kAutoMsgDoFunctionDirect); });
}

long AutomationTestRunner::SendSetup(size_t n, short message, DialogRef dialog, short firstItem, short itemHit)
{
    Step& step = itsSteps.at(n);
    CBetterString description;
    taskSetupRec setup {};
    setup.header[0] = step.taskNumber;
    setup.settings = step.settings;
    setup.dialog = dialog;
    setup.params = &step.data->params;
    setup.itemHit = short(firstItem + itemHit);
    setup.firstItem = firstItem;
    setup.description = &description;
    ScopeGuard keep([&] { step.settings = setup.settings; });
    try {
        return step.module(message, &setup);
    } catch (const CException&) {
        return gLastError;
    }
}

short AutomationTestRunner::Callback(long reference, short selector, void* parameter)
{
    auto* runner = static_cast<AutomationTestRunner*>(reinterpret_cast<MAutomatorRunnerTask*>(reference));
    return runner->Answer(selector, parameter);
}

short AutomationTestRunner::Answer(short selector, void* parameter)
{
    auto pascal = [&](const char* kind) {
        const auto* text = static_cast<const unsigned char*>(parameter);
        trace.push_back(kind + std::string(reinterpret_cast<const char*>(text + 1), text[0]));
    };
    auto line = [&](const char* kind) { trace.push_back(kind + std::string(static_cast<const char*>(parameter))); };
    switch (selector) {
    case kTaskCallbackMessage:
        line("message: ");
        return noErr;
    case kTaskCallbackShowText:
        line("show: ");
        return noErr;
    case kTaskCallbackErrorText:
        line("error text: ");
        return noErr;
    case kTaskCallbackTraceResult:
        pascal("result: ");
        return noErr;
    case kTaskCallbackTraceWarning:
        pascal("warning: ");
        return noErr;
    case kTaskCallbackTraceError:
        pascal("error: ");
        return noErr;
    case kTaskCallbackTargetWindow:
        targetedWindow = parameter;
        trace.push_back("target window");
        return noErr;
    case kTaskCallbackTarget:
        *static_cast<AutoTargetRecord**>(parameter) = &itsTarget;
        return noErr;
    case kTaskCallbackPollStop:
        *static_cast<UInt8*>(parameter) = pollsBeforeStop >= 0 && polls >= pollsBeforeStop;
        ++polls;
        return noErr;
    case kTaskCallbackGetDialogRect:
        *static_cast<Rect*>(parameter) = dialogRect;
        return noErr;
    case kTaskCallbackGetAutoTime:
        *static_cast<double*>(parameter) = autoTime;
        return autoTimeResult;
    case kTaskCallbackResetAutoTime:
        trace.push_back("reset clock");
        return resetTimeResult;
    case kTaskCallbackRunnerSelector13:
    case kTaskCallbackRunnerSelector14:
        trace.push_back("selector " + std::to_string(selector));
        return noErr;
    case kTaskCallbackRunSubroutine: {
        const auto* file = static_cast<const FSSpec*>(parameter);
        subroutines.push_back(*file);
        trace.push_back("subroutine: " + std::string(reinterpret_cast<const char*>(file->name + 1), file->name[0]));
        return subroutineResult;
    }
    case kTaskCallbackUserCancelled:
        trace.push_back("user cancelled");
        return noErr;
    case kTaskCallbackTraceView:
        *static_cast<MTraceView**>(parameter) = this;
        return noErr;
    default:
        return paramErr;
    }
}

void AutomationTestRunner::NewVariable()
{
    std::string name = newVariableName;
    for (int n = 2; itsGlobals.NameExists(CBetterString(name.c_str())); ++n)
        name = newVariableName + std::to_string(n);
    const CBetterString theName(name.c_str());
    CVariable* variable = newVariableIsText
        ? static_cast<CVariable*>(new CStringVariable(theName, kVarOwnedByDocument, CBetterString()))
        : static_cast<CVariable*>(new CFloatVariable(theName, kVarOwnedByDocument, 0.0));
    itsGlobals.Add(variable);
    trace.push_back("new variable: " + name);
}

void AutomationTestRunner::ReportProblem(
    short message, short severity, const CBetterString& first, const CBetterString& second, long, long)
{
    trace.push_back("problem " + std::to_string(message) + "/" + std::to_string(severity) + ": "
        + std::string(first.View()) + " | " + std::string(second.View()));
}

} // namespace quorvex_test
