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
    for (Step& step : itsSteps) {
        if (long status = RunStep(step))
            return status;
    }
    return 0;
}

long AutomationTestRunner::RunStep(Step& step)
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
        RunTask(step);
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
    taskExecuteRec record { Callback, Reference(), step.taskNumber, step.settings, &step.data->params, step.counter };
    ScopeGuard keep([&] {
        step.settings = record.settings;
        step.counter = record.counter;
    });
    step.module(kAutoMsgPrepare, &record);
    ScopeGuard cleanUp([&] { step.module(kAutoMsgCleanUp, &record); });
    step.module(kAutoMsgDoFunction, &record);
}

short AutomationTestRunner::Callback(long reference, short selector, void* parameter)
{
    auto* runner = static_cast<AutomationTestRunner*>(reinterpret_cast<MAutomatorRunnerTask*>(reference));
    auto pascal = [&](const char* kind) {
        const auto* text = static_cast<const unsigned char*>(parameter);
        runner->trace.push_back(kind + std::string(reinterpret_cast<const char*>(text + 1), text[0]));
    };
    switch (selector) {
    case kTaskCallbackShowText:
        runner->trace.push_back("show: " + std::string(static_cast<const char*>(parameter)));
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
    case kTaskCallbackTarget:
        *static_cast<AutoTargetRecord**>(parameter) = &runner->itsTarget;
        return noErr;
    case kTaskCallbackTraceView:
        *static_cast<MTraceView**>(parameter) = runner;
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
