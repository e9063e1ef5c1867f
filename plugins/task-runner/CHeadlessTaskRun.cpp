#include "task-runner/CHeadlessTaskRun.h"

#include "controls/CDialogDirector.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/LException.h"
#include "foundation/MFileSpec.h"
#include "foundation/ScopeGuard.h"
#include "task-runner/CSessionTaskRunner.h"
#include "toolbox/appleevents/AppleEvents.h"
#include "toolbox/base/MacErrors.h"
#include "toolbox/events/EventDriver.h"
#include "toolbox/events/Processes.h"
#include "toolbox/events/Signals.h"
#include "toolbox/storage/Files.h"
#include "toolbox/storage/MacMemory.h"
#include "toolbox/storage/Resources.h"
#include "toolbox/ui/Dialogs.h"
#include "toolbox/ui/Windows.h"
#include "views/CApplication.h"
#include "views/CDesktop.h"
#include "views/CWindow.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

// The status of a task that raised an alert or opened a dialog.
enum : long { kTaskRaisedAlert = -1 };
// How often a running task is looked at for a dialog, and after how many looks Escape and then Cancel are tried.
constexpr EventTime kWatchInterval = 0.2;
// How long the runner plays tasks before the event loop gets its turn.
constexpr std::chrono::milliseconds kSlice { 50 };
// How long the program has to quit by itself once the run has ended.
constexpr EventTime kQuitGrace = 2.0;
enum : int { kLooksBeforeEscape = 1, kLooksBeforeCancel = 5 };
enum : UInt16 { kEscapeKeyCode = 0x35, kReturnKeyCode = 0x24 };

// The dialog director whose window is in front, or null.
CDialogDirector* DialogInFront(std::string& title)
{
    CWindow* top = gDesktop ? gDesktop->GetTopWindow() : nullptr;
    auto* director = top ? dynamic_cast<CDialogDirector*>(top->GetSupervisor()) : nullptr;
    if (!director || !top->IsVisible())
        return nullptr;
    Str255 name;
    top->GetTitle(name);
    title.assign(reinterpret_cast<const char*>(name + 1), name[0]);
    return director;
}

// A dialog of the toolbox's own in front, one no director runs (the Open and Save dialogs, a size question), or
// null.
DialogRef ToolboxDialogInFront(std::string& title)
{
    WindowRef front = FrontWindow();
    DialogRef dialog = front && IsWindowVisible(front) ? GetDialogFromWindow(front) : nullptr;
    if (!dialog)
        return nullptr;
    Str255 name;
    GetWTitle(front, name);
    title.assign(reinterpret_cast<const char*>(name + 1), name[0]);
    if (title.empty())
        title = "without a title";
    return dialog;
}

CHeadlessTaskRun* gAlertWatcher = nullptr;

std::vector<CBenchMainDocument*> ImageDocuments()
{
    std::vector<CBenchMainDocument*> documents;
    CPtrArray<CDirector>* directors = gApplication ? gApplication->GetDirectors() : nullptr;
    for (long n = 1; directors && n <= directors->GetNumItems(); ++n)
        if (auto* document = dynamic_cast<CBenchMainDocument*>(directors->NthItem(n)))
            documents.push_back(document);
    return documents;
}

// Every image document closes; what the tasks did not save is dropped.
void CloseImageDocuments()
{
    for (CBenchMainDocument* document : ImageDocuments()) {
        document->SetChanged(false);
        try {
            document->Close(false);
        } catch (const CException&) {
        }
    }
}

// The texts of an alert's items, joined by " | ".
std::string AlertTexts(SInt16 alertID)
{
    Handle alert = GetResource('ALRT', alertID);
    if (!alert || GetHandleSize(alert) < 10)
        return "alert " + std::to_string(alertID);
    const auto* bytes = reinterpret_cast<const unsigned char*>(*alert);
    Handle items = GetResource('DITL', SInt16(bytes[8] << 8 | bytes[9]));
    if (!items)
        return "alert " + std::to_string(alertID);
    toolbox::NoteAlertDrawn(alertID, items);
    std::string texts;
    for (const std::string& text : toolbox::LastAlert().itemTexts)
        if (!text.empty())
            texts += (texts.empty() ? "" : " | ") + text;
    return texts;
}

} // namespace

std::unique_ptr<CHeadlessTaskRun> CHeadlessTaskRun::StartIfAsked(CSessionTaskRunner& runner)
{
    const std::vector<std::string>& arguments = toolbox::ProcessArguments();
    if (arguments.size() < 2 || arguments[0] != kOption)
        return nullptr;
    return Start(runner, arguments[1], { arguments.begin() + 2, arguments.end() });
}

std::unique_ptr<CHeadlessTaskRun> CHeadlessTaskRun::Start(
    CSessionTaskRunner& runner, std::string list, std::vector<std::string> files)
{
    return std::unique_ptr<CHeadlessTaskRun>(new CHeadlessTaskRun(runner, std::move(list), std::move(files)));
}

CHeadlessTaskRun::CHeadlessTaskRun(CSessionTaskRunner& runner, std::string list, std::vector<std::string> files)
    : itsRunner(runner)
    , itsList(std::move(list))
    , itsFiles(std::move(files))
{
    itsRunner.logTrace = false;
    itsRunner.SetWatcher([this](const std::string& line) { Say("  " + line); });
    toolbox::WatchUnattendedAnswers([this](const std::string& question, const std::string& answer) {
        Say("  question: " + question + ": " + answer);
        itsAlert = "it asked " + question + ", which was " + answer;
    });
    // Headless, nobody could answer an alert: from here on every alert is answered Cancel as it comes.
    toolbox::SetAlertRoutine(RaiseAlert);
    gAlertWatcher = this;
    InstallEventLoopTimer(GetMainEventLoop(), 0, 0, NewEventLoopTimerUPP(Fire), this, &itsTimer);
    InstallEventLoopTimer(
        GetMainEventLoop(), kEventDurationForever, kWatchInterval, NewEventLoopTimerUPP(Watch), this, &itsWatchdog);
}

CHeadlessTaskRun::~CHeadlessTaskRun()
{
    if (itsTimer)
        RemoveEventLoopTimer(itsTimer);
    if (itsWatchdog)
        RemoveEventLoopTimer(itsWatchdog);
    if (itsQuitTimer)
        RemoveEventLoopTimer(itsQuitTimer);
    gAlertWatcher = nullptr;
    toolbox::WatchUnattendedAnswers(nullptr);
    itsRunner.SetWatcher(nullptr);
}

void CHeadlessTaskRun::Fire(EventLoopTimerRef, void* run)
{
    auto* headless = static_cast<CHeadlessTaskRun*>(run);
    // The next task plays as soon as the last ended; the event loop gets its turn once a slice of time is used.
    const auto until = std::chrono::steady_clock::now() + kSlice;
    // While the slice plays, a dialog in front is looked at (only a task's or a filter's own event loop lets the
    // watchdog fire).
    SetEventLoopTimerNextFireTime(headless->itsWatchdog, kWatchInterval);
    ScopeGuard calm([headless] { SetEventLoopTimerNextFireTime(headless->itsWatchdog, kEventDurationForever); });
    do {
        try {
            if (const int signalNumber = toolbox::FirstCaughtSignal())
                return headless->Interrupted(signalNumber);
            headless->Next();
        } catch (const CException&) {
            headless->Fail("the run failed: " + CSessionTaskRunner::ErrorWords(gLastError));
            headless->Finish(kFileFailed);
        } catch (const LException& exception) {
            headless->Fail("the run failed: " + CSessionTaskRunner::ErrorWords(exception.GetErrorCode()));
            headless->Finish(kFileFailed);
        } catch (...) {
            headless->Fail("the run failed on an internal error");
            headless->Finish(kFileFailed);
        }
    } while (headless->itsPhase != Phase::kDone && std::chrono::steady_clock::now() < until);
    if (headless->itsPhase != Phase::kDone)
        SetEventLoopTimerNextFireTime(headless->itsTimer, 0);
}

DialogItemIndex CHeadlessTaskRun::RaiseAlert(SInt16 alertID, ModalFilterUPP, SInt16)
{
    const std::string texts = AlertTexts(alertID);
    if (gAlertWatcher) {
        gAlertWatcher->Say("  alert: " + texts);
        // The first word of what went wrong is the reason: an alert that follows a cancelled question tells only
        // that the work could not go on.
        if (gAlertWatcher->itsAlert.empty())
            gAlertWatcher->itsAlert = "it raised an alert: " + texts;
    }
    return kStdCancelItemIndex;
}

void CHeadlessTaskRun::Watch(EventLoopTimerRef, void* run)
{
    auto* headless = static_cast<CHeadlessTaskRun*>(run);
    std::string title;
    CDialogDirector* dialog = DialogInFront(title);
    DialogRef plain = dialog ? nullptr : ToolboxDialogInFront(title);
    if (!dialog && !plain) {
        headless->itsDialogPasses = 0;
        return;
    }
    // A signal ends the run: the dialog is cancelled at once.
    if (toolbox::FirstCaughtSignal())
        headless->itsDialogPasses = std::max(headless->itsDialogPasses, int(kLooksBeforeCancel) - 1);
    if (headless->itsDialogPasses++ == 0) {
        headless->Say("  dialog: " + title);
        headless->itsAlert = "it opened the dialog \"" + title + "\", which was cancelled";
    }
    if (headless->itsDialogPasses == kLooksBeforeEscape)
        toolbox::PostKey(kEscapeKeyCode);
    else if (headless->itsDialogPasses == kLooksBeforeCancel && dialog)
        dialog->DoCommand(kCancelCommand);
    else if (headless->itsDialogPasses == kLooksBeforeCancel) {
        // Escape reaches only a dialog with a Cancel button: one without is answered by its default button.
        headless->itsAlert = "it opened the dialog \"" + title + "\", which was answered by its default button";
        toolbox::PostKey(kReturnKeyCode);
    }
}

void CHeadlessTaskRun::Interrupted(int signalNumber)
{
    if (itsPhase == Phase::kDone)
        return;
    const std::string& path = itsFile < itsFiles.size() ? itsFiles[itsFile] : std::string();
    itsRunner.Stop();
    itsRunner.EndRun();
    Fail("stopped by signal " + std::to_string(signalNumber) + " (SIG" + sigabbrev_np(signalNumber) + ")"
        + (path.empty() || itsPhase == Phase::kOpen ? std::string() : ": \"" + path + "\" is not saved"));
    Finish(128 + signalNumber);
}

void CHeadlessTaskRun::Next()
{
    switch (itsPhase) {
    case Phase::kList:
        if (!ReadList())
            return Finish(kListRefused);
        itsPhase = Phase::kOpen;
        return;
    case Phase::kOpen:
        if (itsFile >= itsFiles.size())
            return Finish(itsFailed ? kFileFailed : 0);
        return OpenFile();
    case Phase::kStep:
        return RunStep();
    case Phase::kDone:
        return;
    }
}

bool CHeadlessTaskRun::ReadList()
{
    std::string error;
    if (!itsRunner.OpenListFile(itsList, error)) {
        Say("Quorvex: the task list \"" + itsList + "\" cannot be read: " + error);
        return false;
    }
    if (itsFiles.empty())
        itsFiles.push_back(std::string());
    return true;
}

void CHeadlessTaskRun::OpenFile()
{
    const std::string& path = itsFiles[itsFile];
    itsRunner.SetTarget(nullptr);
    itsDocument = nullptr;
    if (!path.empty()) {
        Say("Quorvex: " + path);
        FSRef ref;
        std::string why;
        if (!CSessionTaskRunner::IsPlainFile(path, why)
            || FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr) {
            Fail("\"" + path + "\" cannot be opened for " + itsRunner.StepName(0) + ": "
                + (why.empty() ? "no such file" : why));
            return EndFile();
        }
        MFileSpec spec(ref);
        const std::vector<CBenchMainDocument*> before = ImageDocuments();
        try {
            gApplication->OpenDocument(&spec);
        } catch (const CException&) {
        }
        FinishEvent();
        itsDialogPasses = 0;
        for (CBenchMainDocument* document : ImageDocuments())
            if (std::find(before.begin(), before.end(), document) == before.end())
                itsDocument = document;
        if (!itsDocument) {
            Fail("\"" + path + "\" cannot be opened for " + itsRunner.StepName(0) + ": "
                + (itsAlert.empty() ? "it is no image document" : itsAlert));
            return EndFile();
        }
        itsRunner.SetTarget(itsDocument);
    }
    itsAlert.clear();
    itsRunner.BeginRun();
    if (itsRunner.Running()) {
        itsPhase = Phase::kStep;
        return;
    }
    // The list could not be prepared for the file.
    if (long status = itsRunner.LastStatus())
        Fail(itsRunner.StepName(itsRunner.LastStep()) + " could not be prepared"
            + (path.empty() ? "" : " for \"" + path + "\"") + ": " + itsRunner.FailureWords(status));
    EndFile();
}

void CHeadlessTaskRun::RunStep()
{
    const size_t step = itsRunner.NextStep();
    const bool more = itsRunner.RunNextStep();
    FinishEvent();
    itsDialogPasses = 0;
    if (const int signalNumber = toolbox::FirstCaughtSignal())
        return Interrupted(signalNumber);
    long status = itsRunner.LastStatus();
    // A task that tells an error has failed, whatever it answers.
    if (!status && !itsRunner.StepError().empty())
        itsAlert = itsRunner.StepError();
    if (!status && !itsAlert.empty())
        status = kTaskRaisedAlert;
    if (status) {
        itsRunner.EndRun();
        const std::string& path = itsFiles[itsFile];
        const std::string words = status == kTaskRaisedAlert ? itsAlert : itsRunner.FailureWords(status);
        Fail(itsRunner.StepName(step) + " failed" + (path.empty() ? "" : " on \"" + path + "\"") + ": " + words);
        return EndFile();
    }
    if (!more)
        EndFile();
}

void CHeadlessTaskRun::FinishEvent()
{
    // What the work left for the end of the event or the loop's next pass (a failure to report: a file that cannot
    // be opened tells why from an idle chore) is done now, and told for this file or task, not the next.
    if (!gApplication)
        return;
    try {
        gApplication->DoUrgentChores();
        gApplication->Idle(nullptr);
    } catch (const CException&) {
    }
}

void CHeadlessTaskRun::EndFile()
{
    CloseImageDocuments();
    itsDocument = nullptr;
    itsAlert.clear();
    itsRunner.SetTarget(nullptr);
    ++itsFile;
    itsPhase = Phase::kOpen;
}

void CHeadlessTaskRun::Fail(const std::string& why)
{
    itsFailed = true;
    Say("Quorvex: " + why);
}

void CHeadlessTaskRun::Say(const std::string& line)
{
    // One write a line, so that lines of other writers never land inside it.
    const std::string whole = line + "\n";
    for (size_t written = 0; written < whole.size();) {
        const ssize_t n = write(STDERR_FILENO, whole.data() + written, whole.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        written += size_t(n);
    }
}

void CHeadlessTaskRun::Finish(int status)
{
    itsPhase = Phase::kDone;
    CloseImageDocuments();
    toolbox::SetProcessExitStatus(status);
    toolbox::PostQuitAppleEventToSelf();
    // Nothing may keep the program from ending once the run has: whatever refuses the quit is overruled.
    InstallEventLoopTimer(GetMainEventLoop(), kQuitGrace, 0, NewEventLoopTimerUPP(EndNow), this, &itsQuitTimer);
}

void CHeadlessTaskRun::EndNow(EventLoopTimerRef, void*)
{
    std::fprintf(stderr, "Quorvex: the program did not quit when the run ended; it ends now\n");
    std::exit(toolbox::ProcessExitStatus());
}
