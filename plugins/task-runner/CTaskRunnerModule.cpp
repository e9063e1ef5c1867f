/*
 * Ties the runner to the host. Start-up fills it with tasks, a File menu command opens its window,
 * and closing takes both down again. Messages go through DispatchPlugMessage, which keeps the two
 * registration messages for the runner and hands the others to CAutoModule.
 */
#include "task-runner/CTaskRunnerModule.h"

#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CPlugInManager.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/entry/PlugInEntry.h"
#include "task-runner/CHeadlessTaskRun.h"
#include "task-runner/CSaveAsTask.h"
#include "task-runner/CTaskRunnerWindow.h"
#include "toolbox/ui/Menus.h"

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CTaskRunnerModule(plugIn);
}

CTaskRunnerModule::CTaskRunnerModule(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
}

CTaskRunnerModule::~CTaskRunnerModule() = default;

void CTaskRunnerModule::MakeMenus()
{
    CPlugLoader own(this);
    Str255 text;
    GetIndString(text, kMenuTexts, 1);
    InstallMenuItem(kFileMenu, kMenuItemPosition, text, kOpenWindowCommand);
}

void CTaskRunnerModule::UpdateMenus()
{
    CAutoModule::UpdateMenus();
    if (!itsHeadless)
        EnableCommand(kOpenWindowCommand);
}

void CTaskRunnerModule::DoCommand(long command)
{
    if (command != kOpenWindowCommand)
        return CAutoModule::DoCommand(command);
    Window().ShowWindow();
}

CTaskRunnerWindow& CTaskRunnerModule::Window()
{
    if (!itsWindow)
        itsWindow = new CTaskRunnerWindow(*this);
    return *itsWindow;
}

void CTaskRunnerModule::AppStartingUp()
{
    // The order matters: the module's own task comes first, then the modules are asked for theirs,
    // and the headless run starts last, when the tasks its list may use are registered.
    itsRunner.RegisterTask(new CSaveAsTask(GetPlugIn()->GetName()));
    if (CPlugInManager* manager = ApplicationPlugInManager())
        manager->SendToEachModule(kAutoMsgRegisterTasks, nullptr);
    itsHeadless = CHeadlessTaskRun::StartIfAsked(itsRunner);
}

void CTaskRunnerModule::Close()
{
    // The headless run and the window both work on itsRunner, so they go before its steps are
    // cleared. The window's destructor calls WindowGone, which sets itsWindow to null.
    itsHeadless.reset();
    delete itsWindow;
    itsRunner.ClearSteps();
    CAutoModule::Close();
}

short CTaskRunnerModule::DispatchPlugMessage(short message, void* data)
{
    if (message == kAutoMsgRegisterTask)
        return itsRunner.RegisterTask(static_cast<MAutomatorTask*>(data));
    if (message == kAutoMsgRegisterTasks)
        return noErr;
    return CAutoModule::DispatchPlugMessage(message, data);
}
