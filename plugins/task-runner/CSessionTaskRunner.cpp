#include "task-runner/CSessionTaskRunner.h"

#include "app/CSessionLog.h"
#include "documents/CBenchMainDocument.h"
#include "foundation/AlertFunctions.h"
#include "foundation/CException.h"
#include "plugin-host/ApplicationPlugIns.h"
#include "toolbox/events/Events.h"
#include "views/CWindow.h"

#include <fstream>
#include <sstream>

CTaskRunner::ModuleFinder CSessionTaskRunner::InstalledModules()
{
    return [](OSType signature) -> ModuleMessage {
        CPlugIn* plugIn = ApplicationPlugIn(signature);
        if (!plugIn)
            return {};
        return [plugIn](short message, void* data) { return plugIn->CallPlugIn(message, data); };
    };
}

bool CSessionTaskRunner::OpenListFile(const std::string& path, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "no such file";
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    CTaskList list;
    return CTaskList::Parse(text.str(), list, error) && SetList(list, InstalledModules(), error);
}

std::string CSessionTaskRunner::ErrorWords(long error)
{
    Str255 text = { 0 };
    GetErrorMsgText(short(error), 0, text);
    if (!text[0])
        return "error " + std::to_string(error);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]) + " (" + std::to_string(error) + ")";
}

std::string CSessionTaskRunner::StepName(size_t n)
{
    if (n >= StepCount())
        return "the list";
    std::string name;
    try {
        name = StepTask(n) ? std::string(StepTask(n)->GetName().View()) : Describe(n);
    } catch (const CException&) {
    }
    if (name.empty())
        name = "task " + std::to_string(StepNumber(n)) + " of module " + CTaskList::SignatureText(StepModule(n));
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
    if (CheckEventQueueForUserCancel())
        Stop();
    return CTaskRunner::PollStop();
}

void CSessionTaskRunner::TargetWindow(void* window)
{
    CTaskRunner::TargetWindow(window);
    auto* target = static_cast<CWindow*>(window);
    if (auto* document = target ? dynamic_cast<CBenchMainDocument*>(target->GetSupervisor()) : nullptr)
        SetTarget(document);
}
