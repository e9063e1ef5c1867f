#include "task-runner/CTaskRunnerModule.h"

#include "plugin-host/ApplicationPlugIns.h"
#include "plugin-host/CPlugInManager.h"
#include "shared/entry/PlugInEntry.h"
#include "task-runner/CHeadlessTaskRun.h"

CAutoModule* ModuleStartUp(CPlugIn* plugIn, PlugInCallbackProc)
{
    return new CTaskRunnerModule(plugIn);
}

CTaskRunnerModule::CTaskRunnerModule(CPlugIn* plugIn)
    : CAutoModule(plugIn)
{
}

CTaskRunnerModule::~CTaskRunnerModule() = default;

void CTaskRunnerModule::AppStartingUp()
{
    if (CPlugInManager* manager = ApplicationPlugInManager())
        manager->SendToEachModule(kAutoMsgRegisterTasks, nullptr);
    itsHeadless = CHeadlessTaskRun::StartIfAsked(itsRunner);
}

void CTaskRunnerModule::Close()
{
    itsHeadless.reset();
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
