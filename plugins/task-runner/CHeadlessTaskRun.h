#pragma once

// "Quorvex --run-tasks LIST [FILE...]": the list is read and made whole before anything runs, then each file is
// opened in turn, made the target and the list played on it, one task a pass of the event loop, and the document
// closed without saving what no task saved. The trace goes to the standard error; an alert a task raises becomes
// a trace line and fails the task (it is answered Cancel at once). At the end the program quits with status 0
// when every file was done, kFileFailed when a file could not be opened or a task failed on it (the others are
// still done), kListRefused when the list could not be read or names a plug-in that is missing (nothing ran). A
// dialog a task opens is cancelled (Escape, then its Cancel command) and fails the task too.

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
    ~CHeadlessTaskRun();
    CHeadlessTaskRun(const CHeadlessTaskRun&) = delete;
    CHeadlessTaskRun& operator=(const CHeadlessTaskRun&) = delete;

private:
    CHeadlessTaskRun(CSessionTaskRunner& runner, std::string list, std::vector<std::string> files);
    static void Fire(EventLoopTimerRef, void* run);
    static DialogItemIndex RaiseAlert(SInt16 alertID, ModalFilterUPP filter, SInt16 icon);
    // While a task runs: a dialog in front is noted and cancelled.
    static void Watch(EventLoopTimerRef, void* run);
    void Next();
    bool ReadList();
    void OpenFile();
    void RunStep();
    void EndFile();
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
    int itsDialogPasses = 0;
};
