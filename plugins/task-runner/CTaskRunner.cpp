/*
 * Holds a sequence of steps, each a registered task object or a numbered task of a module, and
 * runs them in order. BeginRun sets up a run and RunNextStep does one step: WithParameters binds
 * its parameters, RunTask does the work, and a failure comes back as a status kept with the step's
 * index. A running task calls back through Callback into Answer. SetList and RunNested swap the
 * step vector for another and use scope guards to put the old one back. A module step's settings
 * handle belongs to the step and has to be disposed of explicitly.
 */
#include "task-runner/CTaskRunner.h"

#include "automation/AutomationRunner.h"
#include "foundation/CEvaluator.h"
#include "foundation/CFloatVariable.h"
#include "foundation/CStringVariable.h"
#include "foundation/Failure.h"
#include "foundation/LException.h"
#include "foundation/ScopeGuard.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <new>
#include <optional>
#include <utility>

CTaskRunner::RunnerPlugIn::RunnerPlugIn(CTaskRunner& theRunner)
    : CPlugIn(kAutomationRunner, kResFileNotOpened)
    , runner(theRunner)
{
    MarkQuitSent();
}

// The data are cast without a check, so a sender of the register message must pass an
// MAutomatorTask.
short CTaskRunner::RunnerPlugIn::CallPlugIn(short message, void* data)
{
    if (message != kAutoMsgRegisterTask)
        return paramErr;
    return runner.RegisterTask(static_cast<MAutomatorTask*>(data));
}

CTaskRunner::TargetWatch::TargetWatch(AutoTargetRecord& theTarget)
    : target(theTarget)
{
}

// When the provider that leaves is the target itself, the record's pointer is cleared, so that a
// task holding the record does not follow it to an object that is gone. SetTarget makes the
// dependency this relies on.
void CTaskRunner::TargetWatch::RemoveProvider(CCollaborator* provider)
{
    CCollaborator::RemoveProvider(provider);
    if (target.target == provider)
        target.target = nullptr;
}

CTaskRunner::CTaskRunner()
    : itsPlugIn(*this)
    , itsClockStart(std::chrono::steady_clock::now())
{
}

CTaskRunner::~CTaskRunner()
{
    // The steps go first, because their data were given a pointer to itsGlobals.
    ClearSteps();
    itsGlobals.DisposeItemsSafely();
}

void CTaskRunner::SetTarget(CCollaborator* target)
{
    if (auto* old = static_cast<CCollaborator*>(itsTarget.target))
        itsTargetWatch.CancelDependency(old);
    itsTarget.target = target;
    if (target)
        itsTargetWatch.DependUpon(target);
}

// On noErr the task belongs to itsTasks; on paramErr the runner has not taken it.
short CTaskRunner::RegisterTask(MAutomatorTask* task)
{
    if (!task || !AcceptTask(task))
        return paramErr;
    task->SetRegistered(true);
    itsTasks.emplace_back(task);
    return noErr;
}

MAutomatorTask* CTaskRunner::FindTask(OSType module, UInt32 id) const
{
    for (const auto& task : itsTasks) {
        if (task->GetModuleSig() == module && task->GetTaskID() == id)
            return task.get();
    }
    return nullptr;
}

MAutomatorTaskData& CTaskRunner::AddStep(MAutomatorTask* task)
{
    auto data = std::make_unique<MAutomatorTaskData>(
        long(task->GetVersion()), Callback, Reference(), task->GetModuleSig(), 1, &itsGlobals);
    task->SetupDefaults(data.get());
    itsSteps.push_back({ task, std::move(data), nullptr, task->GetModuleSig(), 0, nullptr, 0 });
    // The data sit behind the step's own pointer, so this reference stays good when itsSteps grows
    // or the step is moved, until the step is removed.
    return *itsSteps.back().data;
}

// The module fills in its defaults through the setup record: parameters by way of the pointer to
// data->params, settings as a handle left in setup.settings, which the step then owns.
MAutomatorTaskData& CTaskRunner::AddModuleStep(const ModuleMessage& module, long taskNumber, OSType signature)
{
    auto data = std::make_unique<MAutomatorTaskData>(0, Callback, Reference(), signature, 1, &itsGlobals);
    taskSetupRec setup {};
    setup.header[0] = taskNumber;
    setup.params = &data->params;
    module(kAutoMsgSetupDefaultState, &setup);
    itsSteps.push_back({ nullptr, std::move(data), module, signature, taskNumber, setup.settings, 0 });
    return *itsSteps.back().data;
}

void CTaskRunner::RemoveStep(size_t n)
{
    DisposeHandle(itsSteps.at(n).settings);
    itsSteps.erase(itsSteps.begin() + long(n));
}

// The position counts after the step has been taken out: with A B C, MoveStep(0, 1) gives B A C. A
// position past the end puts the step last, while a bad n throws from at().
void CTaskRunner::MoveStep(size_t n, size_t to)
{
    Step step = std::move(itsSteps.at(n));
    itsSteps.erase(itsSteps.begin() + long(n));
    itsSteps.insert(itsSteps.begin() + long(std::min(to, itsSteps.size())), std::move(step));
}

void CTaskRunner::ClearSteps()
{
    for (Step& step : itsSteps)
        DisposeHandle(step.settings);
    itsSteps.clear();
}

OSType CTaskRunner::StepModule(size_t n) const
{
    return itsSteps.at(n).signature;
}

// The step takes over the handle. Passing the one it already has must not dispose of it, hence the
// comparison.
void CTaskRunner::SetStepSettings(size_t n, Handle settings)
{
    Step& step = itsSteps.at(n);
    if (step.settings && step.settings != settings)
        DisposeHandle(step.settings);
    step.settings = settings;
}

// The record holds a copy of the settings handle, so a caller that lets the module replace it must
// store the new one back in the step, as SendSetup does.
taskSetupRec CTaskRunner::SetupRecordOf(Step& step, CBetterString* description)
{
    taskSetupRec setup {};
    setup.header[0] = step.taskNumber;
    setup.settings = step.settings;
    setup.params = &step.data->params;
    setup.description = description;
    return setup;
}

std::string CTaskRunner::Describe(size_t n)
{
    Step& step = itsSteps.at(n);
    if (step.task)
        return std::string(step.task->GetTaskDescription(step.data.get()).View());
    CBetterString description;
    taskSetupRec setup = SetupRecordOf(step, &description);
    step.module(kAutoMsgTaskDescription, &setup);
    return std::string(description.View());
}

CParameter* CTaskRunner::AddParameter(MAutomatorTaskData& step, short id, short direction, const char* value)
{
    auto* parameter = new CParameter(id);
    parameter->direction = direction;
    parameter->valueText = value;
    step.params.Add(parameter);
    return parameter;
}

namespace {

std::optional<std::string> BytesOf(Handle handle)
{
    // A missing handle and an empty one stay apart here, as no value and an empty string, which
    // CTaskList then writes as "-" and "x".
    if (!handle)
        return std::nullopt;
    return std::string(*handle, size_t(GetHandleSize(handle)));
}

// The stored settings in place of the default ones: false when both exist and differ in size.
bool TakeStored(Handle& settings, const std::optional<std::string>& stored)
{
    // A default of 6 bytes refuses 4 stored ones and is left in place. With nothing stored there
    // is no refusal: the default is dropped and the handle ends up null.
    if (settings && stored && size_t(GetHandleSize(settings)) != stored->size())
        return false;
    DisposeHandle(settings);
    settings = nullptr;
    if (stored) {
        settings = NewHandle(Size(stored->size()));
        FailIfNull(settings);
        std::copy(stored->begin(), stored->end(), *settings);
    }
    return true;
}

} // namespace

CTaskList CTaskRunner::List() const
{
    CTaskList list;
    for (const Step& step : itsSteps) {
        CTaskList::Entry entry;
        entry.module = !step.task;
        entry.signature = step.signature;
        entry.number = step.task ? long(step.task->GetTaskID()) : step.taskNumber;
        entry.dataVersion = step.data->dataVersion;
        entry.value = step.data->value;
        // A task object's settings are in its task data, those of a module's task in the step
        // itself.
        entry.settings = BytesOf(step.task ? step.data->GetTaskData() : step.settings);
        const CParamList& params = step.data->params;
        for (long index = 1; index <= params.GetNumItems(); ++index) {
            const CParameter& parameter = *params.NthItem(index);
            entry.parameters.push_back({ parameter.paramID, parameter.direction, parameter.enabled != 0,
                std::string(parameter.valueText.View()), std::string(parameter.typeText.View()) });
        }
        list.entries.push_back(std::move(entry));
    }
    return list;
}

// Adds a step with its defaults, then puts the stored values over them. A refusal for the size of
// the settings comes after the step was added and leaves it at the end of itsSteps; the guard in
// SetList clears it away.
bool CTaskRunner::AddListed(const CTaskList::Entry& entry, const ModuleFinder& modules, std::string& why)
{
    MAutomatorTaskData* data = nullptr;
    if (entry.module) {
        const ModuleMessage module = modules ? modules(entry.signature) : ModuleMessage();
        if (!module) {
            why = "the plug-in of module " + CTaskList::SignatureText(entry.signature) + " is missing";
            return false;
        }
        data = &AddModuleStep(module, entry.number, entry.signature);
        if (!TakeStored(itsSteps.back().settings, entry.settings)) {
            why = "the task's settings are not of the task's size";
            return false;
        }
    } else {
        MAutomatorTask* task = FindTask(entry.signature, UInt32(entry.number));
        if (!task) {
            why = "no task " + std::to_string(entry.number) + " of module " + CTaskList::SignatureText(entry.signature)
                + " is installed (its plug-in is missing)";
            return false;
        }
        // Only data newer than the installed task are refused. Older ones are taken and keep the
        // version they were stored with, set below.
        if (entry.dataVersion > long(task->GetVersion())) {
            why = "the task's data are of a newer version";
            return false;
        }
        data = &AddStep(task);
        // A task object's data are its own, of any length (a folder's alias, a device's name): what is stored
        // replaces the defaults whole.
        Handle settings = nullptr;
        // The handle starts as null, so the size test cannot refuse and the result needs no check.
        TakeStored(settings, entry.settings);
        data->AttachTaskData(settings);
        data->dataVersion = entry.dataVersion;
    }
    data->value = entry.value;
    // The defaults may have brought parameters of their own, which would otherwise stand beside
    // the stored ones.
    data->params.DeleteParameters();
    for (const CTaskList::Parameter& stored : entry.parameters) {
        CParameter* parameter = AddParameter(*data, stored.id, stored.direction, "");
        // Set by pointer and length, because a stored text may hold zero bytes, which would end a
        // C string early.
        parameter->valueText.SetFromPtr(stored.value.data(), long(stored.value.size()));
        parameter->typeText.SetFromPtr(stored.type.data(), long(stored.type.size()));
        parameter->enabled = stored.enabled;
    }
    return true;
}

bool CTaskRunner::SetList(const CTaskList& list, const ModuleFinder& modules, std::string& error)
{
    std::vector<Step> kept = std::exchange(itsSteps, {});
    bool made = false;
    // The change is all or nothing. Any way out before made is set, an exception included, clears
    // the half-built steps and puts the old ones back. Once it is set, the old steps' handles are
    // disposed of here, as destroying the vector would not do it.
    ScopeGuard restore([&] {
        if (made) {
            for (Step& step : kept)
                DisposeHandle(step.settings);
            return;
        }
        ClearSteps();
        itsSteps = std::move(kept);
    });
    for (const CTaskList::Entry& entry : list.entries) {
        std::string why;
        try {
            if (!AddListed(entry, modules, why)) {
                error = "line " + std::to_string(entry.line) + ": " + why;
                return false;
            }
        } catch (const CException&) {
            error = "line " + std::to_string(entry.line) + ": the task's module failed (" + std::to_string(gLastError)
                + ")";
            return false;
        }
    }
    made = true;
    return true;
}

// Token lists are made before the temporary variables, and ReleaseParameters takes them down in
// the reverse order. A nonzero status means the step must not run.
long CTaskRunner::BindParameters(Step& step)
{
    CParamList& params = step.data->params;
    if (short status = params.MakeTokenLists(this))
        return status;
    const CBetterString name = step.task ? step.task->GetName() : CBetterString("module task");
    return params.MakeTempVars(name, this);
}

void CTaskRunner::ReleaseParameters(Step& step)
{
    step.data->params.KillTempVars();
    step.data->params.KillTokenLists();
}

template <class Work> long CTaskRunner::WithParameters(Step& step, const Work& run)
{
    // A task without parameters has nothing to evaluate or bind.
    const bool bound = step.data->params.GetNumItems() > 0;
    // Set up before the binding, so that one that fails halfway is released too. It also covers
    // exceptions that none of the handlers below catch.
    ScopeGuard release([&] {
        if (bound)
            ReleaseParameters(step);
    });
    if (bound)
        if (long status = BindParameters(step))
            return status;
    try {
        run();
    } catch (const CException&) {
        TraceLine("failure: " + std::to_string(gLastError));
        // A failure with code 0 would read as success to the callers, so it is reported as
        // paramErr.
        return gLastError ? gLastError : long(paramErr);
    } catch (const LException& exception) {
        // The file-spec layer's failures fail the task as any other does.
        TraceLine("failure: " + std::to_string(exception.GetErrorCode()));
        return exception.GetErrorCode() ? long(exception.GetErrorCode()) : long(paramErr);
    } catch (const std::bad_alloc&) {
        TraceLine("failure: " + std::to_string(memFullErr));
        return memFullErr;
    }
    return 0;
}

long CTaskRunner::Run()
{
    BeginRun();
    while (RunNextStep()) { }
    return itsLastStatus;
}

// Clears an earlier stop request before the run. RunNested goes straight to StartRun instead, so a
// stop asked for earlier in the outer run also ends the inner one.
void CTaskRunner::BeginRun()
{
    itsStopAsked = false;
    StartRun();
}

void CTaskRunner::StartRun()
{
    itsLastStep = 0;
    itsLastStatus = 0;
    itsNextStep = 0;
    itsStepError.clear();
    itsRunning = !itsSteps.empty();
    if (itsRunning && prepareWholeSequence)
        itsRunning = PrepareWholeSequence();
}

// Sends each module step its prepare message before the first step runs; task objects are passed
// over, as RunTask prepares them itself. A failure stops the run at that step and cleans up only
// those before it: if steps 0 and 1 were prepared and step 2 fails, the clean-up goes to 0 and 1.
bool CTaskRunner::PrepareWholeSequence()
{
    itsWholePrepared = true;
    for (size_t n = 0; n < itsSteps.size(); ++n) {
        Step& step = itsSteps[n];
        if (step.task)
            continue;
        if (long status = WithParameters(step, [&] { ModuleMessageOf(step, kAutoMsgPrepare); })) {
            Stopped(n, status);
            CleanUpPrepared();
            return false;
        }
        // These are indices, so steps must not be moved or removed until CleanUpPrepared has used
        // them.
        itsPrepared.push_back(n);
    }
    return true;
}

void CTaskRunner::CleanUpPrepared()
{
    // The list is emptied before the loop, so a second call, such as EndRun after a finished run,
    // sends nothing. A step that fails to clean up is traced and the others still get their turn.
    for (size_t n : std::exchange(itsPrepared, {})) {
        try {
            ModuleMessageOf(itsSteps.at(n), kAutoMsgCleanUp);
        } catch (const CException&) {
            TraceLine("failure: " + std::to_string(gLastError));
        }
    }
    itsWholePrepared = false;
}

// The result tells whether there is more to run, not whether the step went well: three good steps
// give true, true, false. A failing step gives false at once, with its status in itsLastStatus.
bool CTaskRunner::RunNextStep()
{
    if (!itsRunning)
        return false;
    const size_t n = itsNextStep++;
    // A stop request is looked at here before a step starts: step n is then not run, but it is
    // recorded as the one the run stopped at, with userCanceledErr.
    long status = itsStopAsked ? long(userCanceledErr) : 0;
    itsStepError.clear();
    itsStepProblem.clear();
    if (!status) {
        StepStarting(n);
        status = RunStep(itsSteps[n]);
    }
    if (status)
        Stopped(n, status);
    itsRunning = !status && itsNextStep < itsSteps.size();
    if (!itsRunning)
        CleanUpPrepared();
    return itsRunning;
}

void CTaskRunner::EndRun()
{
    itsRunning = false;
    CleanUpPrepared();
}

long CTaskRunner::Stopped(size_t n, long status)
{
    itsLastStep = n;
    itsLastStatus = status;
    return status;
}

// Makes the given list the runner's own sequence for a while, runs it to its end and puts the
// outer run back as it was. It may be called from within a running step, which is why the place in
// the outer sequence is kept as well. When the list cannot be set, why says so and the result is
// paramErr.
long CTaskRunner::RunNested(const CTaskList& list, const ModuleFinder& modules, std::string& why)
{
    if (itsNesting >= kMostNestedRuns) {
        why = "sub-sequences nest more than " + std::to_string(int(kMostNestedRuns)) + " deep";
        return paramErr;
    }
    // The running step lives on in the kept steps (moving a vector keeps its elements where they are).
    std::vector<Step> kept = std::exchange(itsSteps, {});
    std::vector<size_t> keptPrepared = std::exchange(itsPrepared, {});
    // This has to be off for the inner run, or RunTask would take the inner module steps as
    // prepared and skip their prepare message. StartRun turns it on again if the inner sequence is
    // prepared as a whole.
    const bool keptWhole = std::exchange(itsWholePrepared, false);
    const size_t keptNext = itsNextStep;
    const bool keptRunning = itsRunning;
    ++itsNesting;
    ScopeGuard restore([&] {
        --itsNesting;
        // EndRun must come before ClearSteps, because the clean-up looks up the prepared steps in
        // itsSteps by index. The outer steps can go back only after both.
        EndRun();
        ClearSteps();
        itsSteps = std::move(kept);
        itsPrepared = std::move(keptPrepared);
        itsWholePrepared = keptWhole;
        itsNextStep = keptNext;
        itsRunning = keptRunning;
        itsStepError.clear();
    });
    if (!SetList(list, modules, why))
        return paramErr;
    StartRun();
    while (RunNextStep()) { }
    return itsLastStatus;
}

// Runs a single step outside a sequence. A success leaves the last step and status as they were.
long CTaskRunner::RunOne(size_t n)
{
    itsStopAsked = false;
    if (long status = RunStep(itsSteps.at(n)))
        return Stopped(n, status);
    return 0;
}

// The module may change the settings handle and the counter in the record, so the guard copies
// both back to the step, also when the module throws. A nonzero result is raised through Failure,
// so that callers meet both kinds of failure in the same way.
void CTaskRunner::ModuleMessageOf(Step& step, short message)
{
    taskExecuteRec record { Callback, Reference(), step.taskNumber, step.settings, &step.data->params, step.counter };
    ScopeGuard keep([&] {
        step.settings = record.settings;
        step.counter = record.counter;
    });
    // A module reached through its plug-in answers a failure of the task as its result.
    if (short result = step.module(message, &record))
        Failure(result, 0);
}

long CTaskRunner::RunStep(Step& step)
{
    return WithParameters(step, [&] { RunTask(step); });
}

void CTaskRunner::RunTask(Step& step)
{
    if (step.task) {
        step.task->PrepareTask(step.data.get());
        // Set up only after PrepareTask has returned: a task whose preparation failed is not
        // cleaned up, one whose DoTask failed is.
        ScopeGuard cleanUp([&] { step.task->CleanUpTask(step.data.get()); });
        step.task->DoTask(step.data.get());
        return;
    }
    // The preparation was done for the whole sequence and CleanUpPrepared will end it, so only the
    // work itself is left to ask for.
    if (itsWholePrepared)
        return ModuleMessageOf(step, kAutoMsgDoFunction);
    ModuleMessageOf(step, kAutoMsgPrepare);
    ScopeGuard cleanUp([&] { ModuleMessageOf(step, kAutoMsgCleanUp); });
    ModuleMessageOf(step, kAutoMsgDoFunction);
}

// Sends one message with no prepare or clean-up around it. Step n must be a module's, as the step
// of a task object has no module to call.
long CTaskRunner::RunDirect(size_t n)
{
    Step& step = itsSteps.at(n);
    return WithParameters(step, [&] { ModuleMessageOf(step, kAutoMsgDoFunctionDirect); });
}

// Passes a set-up message to the module of step n, which must be a module step. The item is
// shifted by firstItem, so 10 and 3 reach the module as 13. A handle the module leaves in the
// record goes back to the step even when the message fails.
long CTaskRunner::SendSetup(size_t n, short message, DialogRef dialog, short firstItem, short itemHit)
{
    Step& step = itsSteps.at(n);
    CBetterString description;
    taskSetupRec setup = SetupRecordOf(step, &description);
    setup.dialog = dialog;
    setup.itemHit = short(firstItem + itemHit);
    setup.firstItem = firstItem;
    ScopeGuard keep([&] { step.settings = setup.settings; });
    try {
        return step.module(message, &setup);
    } catch (const CException&) {
        return gLastError;
    }
}

// The number is turned back into an MAutomatorRunnerTask pointer first and only then cast down,
// because a base can lie at another address than the whole object. Whoever makes the reference
// must start from that same base.
short CTaskRunner::Callback(long reference, short selector, void* parameter)
{
    auto* runner = static_cast<CTaskRunner*>(reinterpret_cast<MAutomatorRunnerTask*>(reference));
    return runner->Answer(selector, parameter);
}

// Counts from the runner's construction or the last ResetAutoTime. The steady clock is not
// disturbed when the system time is set.
short CTaskRunner::AutoTime(double* seconds)
{
    *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - itsClockStart).count();
    return noErr;
}

short CTaskRunner::ResetAutoTime()
{
    itsClockStart = std::chrono::steady_clock::now();
    TraceLine("reset clock");
    return noErr;
}

void CTaskRunner::TargetWindow(void* window)
{
    targetedWindow = window;
    TraceLine("target window");
}

short CTaskRunner::RunSubroutine(const FSSpec& file)
{
    // The name is a Pascal string: its first byte is the length and the text starts at the second.
    TraceLine("subroutine: " + std::string(reinterpret_cast<const char*>(file.name + 1), file.name[0]));
    return unimpErr;
}

// The selector decides what parameter points to: a C string for the message, show and error texts,
// a Pascal string for the traced result, warning and error, and for a query the place where the
// answer is written. A wrong pairing is not noticed, since the casts check nothing. An unknown
// selector gets paramErr.
short CTaskRunner::Answer(short selector, void* parameter)
{
    auto pascal = [&](const char* kind) {
        const auto* text = static_cast<const unsigned char*>(parameter);
        TraceLine(kind + std::string(reinterpret_cast<const char*>(text + 1), text[0]));
    };
    auto line = [&](const char* kind) { TraceLine(kind + std::string(static_cast<const char*>(parameter))); };
    switch (selector) {
    case kTaskCallbackMessage:
        line("message: ");
        return noErr;
    case kTaskCallbackShowText:
        line("show: ");
        return noErr;
    case kTaskCallbackErrorText:
        line("error text: ");
        NoteStepError(std::string(static_cast<const char*>(parameter)));
        return noErr;
    case kTaskCallbackTraceResult:
        pascal("result: ");
        return noErr;
    case kTaskCallbackTraceWarning:
        pascal("warning: ");
        return noErr;
    case kTaskCallbackTraceError: {
        pascal("error: ");
        const auto* text = static_cast<const unsigned char*>(parameter);
        NoteStepError(std::string(reinterpret_cast<const char*>(text + 1), text[0]));
        return noErr;
    }
    case kTaskCallbackTargetWindow:
        TargetWindow(parameter);
        return noErr;
    // Hands out the address of the runner's own record, so a task that keeps it sees a later
    // SetTarget, or the target being cleared by the watch.
    case kTaskCallbackTarget:
        *static_cast<AutoTargetRecord**>(parameter) = &itsTarget;
        return noErr;
    case kTaskCallbackPollStop:
        *static_cast<UInt8*>(parameter) = PollStop();
        return noErr;
    case kTaskCallbackGetDialogRect:
        *static_cast<Rect*>(parameter) = dialogRect;
        return noErr;
    case kTaskCallbackGetAutoTime:
        return AutoTime(static_cast<double*>(parameter));
    case kTaskCallbackResetAutoTime:
        return ResetAutoTime();
    case kTaskCallbackRunnerSelector13:
    case kTaskCallbackRunnerSelector14:
        TraceLine("selector " + std::to_string(selector));
        return noErr;
    case kTaskCallbackRunSubroutine:
        return RunSubroutine(*static_cast<const FSSpec*>(parameter));
    case kTaskCallbackUserCancelled:
        TraceLine("user cancelled");
        return noErr;
    case kTaskCallbackTraceView:
        *static_cast<MTraceView**>(parameter) = this;
        return noErr;
    default:
        return paramErr;
    }
}

void CTaskRunner::NewVariable()
{
    std::string name = newVariableName;
    // The number goes on the original name each time: with "x" and "x2" taken, the next one tried
    // is "x3".
    for (int n = 2; itsGlobals.NameExists(CBetterString(name.c_str())); ++n)
        name = newVariableName + std::to_string(n);
    const CBetterString theName(name.c_str());
    CVariable* variable = newVariableIsText
        ? static_cast<CVariable*>(new CStringVariable(theName, kVarOwnedByDocument, CBetterString()))
        : static_cast<CVariable*>(new CFloatVariable(theName, kVarOwnedByDocument, 0.0));
    itsGlobals.Add(variable);
    TraceLine("new variable: " + name);
}

namespace {

// A parameter's problem in words: the expression (or variable) and the name the problem is about.
std::string ProblemWords(short message, const std::string& first, const std::string& second)
{
    // Most problems are about a parameter, whose expression is then in first. For
    // kParamOutputClaimed first is the variable and second is what already writes to it, so that
    // case does without this phrase.
    const std::string parameter = "the parameter \"" + first + "\"";
    switch (message) {
    case kEvalUnknownName:
        return parameter + " names no variable (\"" + second + "\")";
    case kEvalUnbalancedBrackets:
        return "the brackets of " + parameter + " do not pair";
    case kEvalMalformed:
        return parameter + " is no whole expression";
    case kEvalNotApplicable:
        return "in " + parameter + ", \"" + second + "\" does not apply to its operand";
    case kEvalBadToken:
        return parameter + " holds something that is no name, number, text or operator";
    case kParamOutputClaimed:
        return "the variable \"" + first + "\" is already the output of \"" + second + "\"";
    default:
        return parameter + " cannot be evaluated (problem " + std::to_string(message) + ")";
    }
}

} // namespace

void CTaskRunner::ReportProblem(
    short message, short severity, const CBetterString& first, const CBetterString& second, long, long)
{
    TraceLine("problem " + std::to_string(message) + "/" + std::to_string(severity) + ": " + std::string(first.View())
        + " | " + std::string(second.View()));
    // The first error is the one put into words; later ones are only traced until RunNextStep
    // clears itsStepProblem before the next step. Problems of a lower severity never set it.
    if (severity == kTraceSeverityError && itsStepProblem.empty())
        itsStepProblem = ProblemWords(message, std::string(first.View()), std::string(second.View()));
}
