#pragma once

#include "automation/AutomationRunner.h"
#include "plugin-host/CModule.h"

// A module that serves automation tasks: the runner's messages become calls of the automation virtuals, which do
// nothing by default. Module classes override DispatchPlugMessage for their own module-to-module messages and call
// this one for the rest.
class CAutoModule : public CModule {
public:
    explicit CAutoModule(CPlugIn* plugIn);

    virtual void AutoPrepareFunction(taskExecuteRec* task);
    virtual void AutoDoFunction(taskExecuteRec* task);
    virtual void AutoCleanUpFunction(taskExecuteRec* task);
    // Clears the settings handle.
    virtual void AutoSetupDefaultState(taskSetupRec* setup);
    virtual void AutoDisplayCustomSetup(taskSetupRec* setup);
    virtual void AutoEnterSetupPanel(taskSetupRec* setup);
    virtual void AutoClickSetupPanel(taskSetupRec* setup);
    virtual void AutoIdleSetupPanel(taskSetupRec* setup);
    virtual void AutoAcceptSetupPanel(taskSetupRec* setup);
    virtual void AutoExitSetupPanel(taskSetupRec* setup);
    virtual void AutoTaskDescription(taskSetupRec* setup);
    // Every message the entry dispatcher does not handle itself: 0 after an automation virtual, paramErr otherwise.
    virtual short DispatchPlugMessage(short message, void* data);
};
