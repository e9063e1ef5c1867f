/*
 * Answers process queries for a program that knows one process, itself, numbered {0, 2}, and keeps
 * its settings. Signature, arguments, exit status and attendance live in function-local statics,
 * made on first use, which the setters write and the getters read back. The signature reaches
 * callers through GetProcessInformation.
 */
#include "toolbox/events/Processes.h"

#include "toolbox/base/MacErrors.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

enum : UInt32 { kNoProcess = 0, kCurrentProcess = 2 };
constexpr OSType kApplicationType = FOUR_CHAR_CODE("APPL");

OSType& CurrentSignature()
{
    static OSType signature = FOUR_CHAR_CODE("????");
    return signature;
}

std::vector<std::string>& Arguments()
{
    static std::vector<std::string> arguments;
    return arguments;
}

int& ExitStatus()
{
    static int status = 0;
    return status;
}

struct Attendance {
    bool unattended = false;
    toolbox::UnattendedWatcher watcher;
};

Attendance& TheAttendance()
{
    static Attendance attendance;
    return attendance;
}

bool IsCurrentProcess(const ProcessSerialNumber* process)
{
    return process->highLongOfPSN == 0 && process->lowLongOfPSN == kCurrentProcess;
}

} // namespace

void ExitToShell()
{
    // Static destructors and atexit handlers run, but objects on the calling stack are not
    // destroyed. The status from SetProcessExitStatus is not consulted.
    std::exit(EXIT_SUCCESS);
}

OSErr SetFrontProcess(const ProcessSerialNumber* process)
{
    if (!process)
        return paramErr;
    if (!IsCurrentProcess(process))
        return procNotFound;
    return noErr;
}

OSErr GetNextProcess(ProcessSerialNumber* process)
{
    if (!process)
        return paramErr;
    // Given {0, 0} the call falls through to {0, 2}; given {0, 2} it resets to {0, 0} and fails,
    // so a further call starts the walk again.
    if (process->highLongOfPSN != 0 || process->lowLongOfPSN != kNoProcess) {
        *process = { 0, kNoProcess };
        return procNotFound;
    }
    *process = { 0, kCurrentProcess };
    return noErr;
}

OSErr GetProcessInformation(const ProcessSerialNumber* process, ProcessInfoRec* info)
{
    if (!process || !info)
        return paramErr;
    if (!IsCurrentProcess(process))
        return procNotFound;
    // The caller's buffer pointer is saved because clearing the record wipes it. The length byte 0
    // then makes the name an empty string.
    StringPtr name = info->processName;
    *info = {};
    info->processInfoLength = sizeof *info;
    info->processName = name;
    if (name)
        name[0] = 0;
    info->processNumber = *process;
    info->processType = kApplicationType;
    info->processSignature = CurrentSignature();
    return noErr;
}

void toolbox::SetCurrentProcessSignature(OSType signature)
{
    CurrentSignature() = signature;
}

namespace toolbox {

void SetProcessArguments(std::vector<std::string> arguments)
{
    Arguments() = std::move(arguments);
}

const std::vector<std::string>& ProcessArguments()
{
    return Arguments();
}

void SetProcessExitStatus(int status)
{
    ExitStatus() = status;
}

int ProcessExitStatus()
{
    return ExitStatus();
}

void SetUnattended(bool unattended)
{
    TheAttendance().unattended = unattended;
}

bool Unattended()
{
    return TheAttendance().unattended;
}

void WatchUnattendedAnswers(UnattendedWatcher watcher)
{
    TheAttendance().watcher = std::move(watcher);
}

void NoteUnattendedAnswer(const std::string& question, const std::string& answer)
{
    // An empty std::function tests false, so setting an empty watcher brings the standard error
    // back.
    if (TheAttendance().watcher)
        return TheAttendance().watcher(question, answer);
    std::fprintf(stderr, "Quorvex: %s: %s\n", question.c_str(), answer.c_str());
}

} // namespace toolbox
