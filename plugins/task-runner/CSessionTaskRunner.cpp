/*
 * Ties the task runner to the running program: list files, installed plug-ins, the trace, stop
 * requests and target windows. A list file is bounded and parsed by ReadList, then handed with the
 * module finder to SetList as the main list or to RunNested as a sub-sequence. TraceLine is the
 * common way out for trace lines, to the session log and to the watcher, and the two are
 * independent. PollStop and TargetWindow add to the base class's work and still call it.
 */
#include "task-runner/CSessionTaskRunner.h"

#include "app/CSessionLog.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/AlertFunctions.h"
#include "foundation/CException.h"
#include "foundation/FailureReporting.h"
#include "foundation/ScopeGuard.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "toolbox/events/Events.h"
#include "toolbox/events/Signals.h"
#include "toolbox/storage/Files.h"
#include "views/CWindow.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CTaskRunner::ModuleFinder CSessionTaskRunner::InstalledModules()
{
    // An empty function tells the caller that the plug-in is missing. The inner function keeps a
    // bare pointer, so it may be called only while the plug-in stays loaded.
    return [](OSType signature) -> ModuleMessage {
        CPlugIn* plugIn = ApplicationPlugIn(signature);
        if (!plugIn)
            return {};
        return [plugIn](short message, void* data) { return plugIn->CallPlugIn(message, data); };
    };
}

CSessionTaskRunner::CSessionTaskRunner()
{
    // A module's tasks are prepared once a run, before its first task, and cleaned up once after its last.
    prepareWholeSequence = true;
}

bool CSessionTaskRunner::IsPlainFile(const std::string& path, std::string& why)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        // ENOTDIR means that a part of the path before the last is not a folder, so for the reader
        // there is no such file either.
        why = errno == ENOENT || errno == ENOTDIR ? "no such file" : std::strerror(errno);
        return false;
    }
    if (S_ISREG(info.st_mode))
        return true;
    why = S_ISDIR(info.st_mode)                          ? "it is a folder, not a file"
        : S_ISFIFO(info.st_mode)                         ? "it is a FIFO (a named pipe), not a file"
        : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? "it is a device, not a file"
                                                         : "it is not a plain file";
    return false;
}

bool CSessionTaskRunner::ReadList(const std::string& path, CTaskList& list, std::string& error)
{
    // Looked at before the open, which gives the refusal its exact words and leaves a FIFO or
    // device unopened.
    if (!IsPlainFile(path, error))
        return false;
    // Opened without waiting, in case something other than a plain file took the name meanwhile.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    ScopeGuard closeFile([fd] { close(fd); });
    struct stat info;
    // Asked of the open descriptor, so the answer holds for what is read below, whatever happens
    // to the name.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "it is not a plain file";
        return false;
    }
    const std::string tooLong
        = "it is longer than " + std::to_string(kLongestList / 1024 / 1024) + " MB, which no task list is";
    if (info.st_size > kLongestList) {
        error = tooLong;
        return false;
    }
    // Room for what the file holds and one byte more, to see it has not grown past the limit meanwhile.
    std::string text(size_t(info.st_size) + 1, '\0');
    size_t length = 0;
    for (;;) {
        if (length == text.size()) {
            // The buffer stops growing at 1048577 bytes, one over the limit. A list of exactly
            // 1048576 bytes leaves one byte free, the next read gives 0, and it is accepted; one
            // byte more fills the buffer and is refused.
            if (length > size_t(kLongestList))
                break;
            // Below the limit this always adds room, so read is never asked for 0 bytes, whose
            // answer of 0 would pass for the end of the file. A file seen as 100 bytes starts with
            // 101, then gets 202 if it has grown.
            text.resize(std::min(text.size() * 2, size_t(kLongestList) + 1));
        }
        const ssize_t got = read(fd, text.data() + length, text.size() - length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = std::strerror(errno);
            return false;
        }
        if (got == 0)
            break;
        length += size_t(got);
    }
    if (length > size_t(kLongestList)) {
        error = tooLong;
        return false;
    }
    // The unused zero bytes are cut off before the text is parsed.
    text.resize(length);
    return CTaskList::Parse(text, list, error);
}

bool CSessionTaskRunner::OpenListFile(const std::string& path, std::string& error)
{
    CTaskList list;
    // The list is read into a local one, so a file that cannot be read or parsed never reaches
    // SetList.
    return ReadList(path, list, error) && SetList(list, InstalledModules(), error);
}

short CSessionTaskRunner::RunSubroutine(const FSSpec& file)
{
    FSRef ref;
    UInt8 path[1024] = { 0 };
    if (OSErr error = FSpMakeFSRef(&file, &ref)) {
        // The name is a Pascal string: byte 0 holds the length and the text starts at byte 1.
        TraceLine("error: the sub-sequence \"" + std::string(reinterpret_cast<const char*>(file.name + 1), file.name[0])
            + "\" cannot be found");
        return error;
    }
    FSRefMakePath(&ref, path, sizeof path);
    const std::string name(reinterpret_cast<const char*>(path));
    TraceLine("subroutine: " + name);
    CTaskList list;
    std::string why;
    long status = ReadList(name, list, why) ? RunNested(list, InstalledModules(), why) : long(kErrSubListRefused);
    // A reason in words means the list was refused, by the reading or by RunNested, and sets the
    // status whatever came back. Without one, RunNested's own status goes to the calling step.
    if (!why.empty()) {
        TraceLine("error: the sub-sequence \"" + name + "\" cannot be played: " + why);
        status = kErrSubListRefused;
    }
    return short(status);
}

std::string CSessionTaskRunner::ErrorWords(long error)
{
    Str255 text = { 0 };
    {
        // Every plug-in's error texts are found, the runner's own among them.
        PlugInErrorTexts everyPlugIn;
        GetErrorMsgText(short(error), 0, text);
    }
    // The length byte is still 0 when no text was found, and the bare number is told instead.
    if (!text[0])
        return "error " + std::to_string(error);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]) + " (" + std::to_string(error) + ")";
}

std::string CSessionTaskRunner::StepName(size_t n)
{
    // An index past the last step still gets words that fit a failure message.
    if (n >= StepCount())
        return "the list";
    std::string name;
    // Naming a step must not bring a failure of its own into the trace: a CException is dropped,
    // and the empty name leads to the number and module below.
    try {
        name = StepTask(n) ? std::string(StepTask(n)->GetName().View()) : Describe(n);
    } catch (const CException&) {
    }
    if (name.empty())
        name = "task " + std::to_string(StepNumber(n)) + " of module " + CTaskList::SignatureText(StepModule(n));
    // Steps count from 0 and are told from 1: step 2 running Save As is "task 3 (Save As)".
    return "task " + std::to_string(n + 1) + " (" + name + ")";
}

void CSessionTaskRunner::StepStarting(size_t n)
{
    // The name is made only for someone who reads it.
    if ((logTrace && gSessionLog) || itsWatcher)
        TraceLine(StepName(n));
}

void CSessionTaskRunner::TraceLine(const std::string& line)
{
    if (logTrace && gSessionLog)
        gSessionLog->AddMessage(CBetterString(line.c_str()), CSessionLog::kPlainLevel);
    if (itsWatcher)
        itsWatcher(line);
}

bool CSessionTaskRunner::PollStop()
{
    // A signal that ends the program stops the run too, wherever a task waits.
    if (toolbox::FirstCaughtSignal() || CheckEventQueueForUserCancel())
        Stop();
    // The base class gives the answer in every case, after any Stop() above.
    return CTaskRunner::PollStop();
}

void CSessionTaskRunner::TargetWindow(void* window)
{
    CTaskRunner::TargetWindow(window);
    auto* target = static_cast<CWindow*>(window);
    // The cast from void* is unchecked, so the window must be a CWindow or null. For null, or a
    // window whose supervisor is no CBenchMainDocument, SetTarget is not called here.
    if (auto* document = target ? dynamic_cast<CBenchMainDocument*>(target->GetSupervisor()) : nullptr)
        SetTarget(document);
}
