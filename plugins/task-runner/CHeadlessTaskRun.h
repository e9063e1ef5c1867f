#pragma once

// "Quorvex --run-tasks LIST [FILE...]": the list is read and made whole before anything runs, then each file is
// opened in turn, made the target and the list played on it, one task a pass of the event loop, and the document
// closed without saving what no task saved. The trace goes to the standard error. Nobody is there to answer: an
// alert a task raises becomes a trace line and fails the task (it is answered Cancel at once), a dialog a task or a
// file's filter opens is cancelled (Escape, then its Cancel command) and fails the task or the file, a question the
// program answers itself is told in the trace, and a task that tells the trace an error has failed. At the end the
// program quits with status 0 when every file was done, kFileFailed when a file could not be opened or a task
// failed on it (the rest of the list is not played on it; the other files are still done), kListRefused when the
// list could not be read or names a plug-in that is missing (nothing ran), 128 + the signal's number when a signal
// stopped it (the file worked on is not saved).

#include "toolbox/events/EventLoopTimers.h"
#include "toolbox/ui/Dialogs.h"

#include <memory>
#include <string>
#include <vector>

class CBenchMainDocument;
class CSessionTaskRunner;

class CHeadlessTaskRun {
public:
    enum : int { kFileFailed = 1, kListRefused = 3 };
    static constexpr const char* kOption = "--run-tasks";

    // Starts the run the program's arguments ask for; null when they ask for none.
    static std::unique_ptr<CHeadlessTaskRun> StartIfAsked(CSessionTaskRunner& runner);
    // Starts a run of the list on the files (none: once, without a target), played from the event loop.
    static std::unique_ptr<CHeadlessTaskRun> Start(
        CSessionTaskRunner& runner, std::string list, std::vector<std::string> files);
    // Whether the run has ended (the program was asked to quit).
    bool Done() const { return itsPhase == Phase::kDone; }
    ~CHeadlessTaskRun();
    CHeadlessTaskRun(const CHeadlessTaskRun&) = delete;
    CHeadlessTaskRun& operator=(const CHeadlessTaskRun&) = delete;

private:
    CHeadlessTaskRun(CSessionTaskRunner& runner, std::string list, std::vector<std::string> files);
    static void Fire(EventLoopTimerRef, void* run);
    static DialogItemIndex RaiseAlert(SInt16 alertID, ModalFilterUPP filter, SInt16 icon);
    // While a task runs: a dialog in front is noted and cancelled.
    static void Watch(EventLoopTimerRef, void* run);
    // The run ended but the program did not quit.
    static void EndNow(EventLoopTimerRef, void* run);
    // A signal ends the run at once: the file worked on is not saved, and the status is 128 + its number.
    void Interrupted(int signalNumber);
    void Next();
    bool ReadList();
    void OpenFile();
    void RunStep();
    void EndFile();
    void FinishEvent();
    void Finish(int status);
    void Fail(const std::string& why);
    void Say(const std::string& line);

    enum class Phase { kList, kOpen, kStep, kDone };
    CSessionTaskRunner& itsRunner;
    std::string itsList;
    std::vector<std::string> itsFiles;
    size_t itsFile = 0;
    Phase itsPhase = Phase::kList;
    CBenchMainDocument* itsDocument = nullptr;
    bool itsFailed = false;
    std::string itsAlert;
    EventLoopTimerRef itsTimer = nullptr;
    EventLoopTimerRef itsWatchdog = nullptr;
    EventLoopTimerRef itsQuitTimer = nullptr;
    int itsDialogPasses = 0;
};
