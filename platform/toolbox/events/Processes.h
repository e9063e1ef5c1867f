#pragma once

// The Process Manager: what the application needs of its own process.

#include "toolbox/appleevents/AEDataModel.h"
#include "toolbox/base/MacTypes.h"

#include <functional>
#include <string>
#include <vector>

// Ends the program at once (exit status 0); never returns.
[[noreturn]] void ExitToShell();

// What GetProcessInformation tells of a process. processName, when not null, receives the name as a
// length-prefixed string (at most 32 bytes with the length); processAppSpec is not filled here.
struct ProcessInfoRec {
    UInt32 processInfoLength;
    StringPtr processName;
    ProcessSerialNumber processNumber;
    UInt32 processType;
    OSType processSignature;
    UInt32 processMode;
    Ptr processLocation;
    UInt32 processSize;
    UInt32 processFreeMem;
    ProcessSerialNumber processLauncher;
    UInt32 processLaunchDate;
    UInt32 processActiveTime;
    void* processAppSpec;
};

// Brings a process to the front. Only this process ({0, 2}: the current process) is known, and it is always
// the front one here; any other fails procNotFound.
OSErr SetFrontProcess(const ProcessSerialNumber* process);

// The process after the given one; {0, 0} (no process) starts the walk. This process is the only one, so the
// walk gives {0, 2} (the current process) and then fails procNotFound.
OSErr GetNextProcess(ProcessSerialNumber* process);
// Type 'APPL' and the signature set with toolbox::SetCurrentProcessSignature ('????' until then) of this
// process; any other fails procNotFound.
OSErr GetProcessInformation(const ProcessSerialNumber* process, ProcessInfoRec* info);

namespace toolbox {

// The creator code that GetProcessInformation gives for this process.
void SetCurrentProcessSignature(OSType signature);

// The arguments the program was started with, after its own name, as the launcher hands them on.
void SetProcessArguments(std::vector<std::string> arguments);
const std::vector<std::string>& ProcessArguments();
// The status the program exits with when it ends normally; 0 until set.
void SetProcessExitStatus(int status);
int ProcessExitStatus();

// Whether nobody is there to answer a question (a task list played without a screen): then every question gets a
// stated default or is cancelled, never asked. Set once at start-up.
void SetUnattended(bool unattended);
bool Unattended();
// A question put while unattended and answered without asking (the answer says how): told to the watcher, or
// written to the standard error while there is none.
using UnattendedWatcher = std::function<void(const std::string& question, const std::string& answer)>;
void WatchUnattendedAnswers(UnattendedWatcher watcher);
void NoteUnattendedAnswer(const std::string& question, const std::string& answer);

} // namespace toolbox
