/*
 * Turns a message number and an untyped data pointer into a call of one automation virtual.
 * DispatchPlugMessage makes the choice, and a module overrides just the steps it serves. The
 * virtuals return nothing, so a known message is answered with noErr whatever the override did.
 */
#include "automation/CAutoModule.h"

CAutoModule::CAutoModule(CPlugIn* plugIn)
    : CModule(plugIn)
{
}

void CAutoModule::AutoPrepareFunction(taskExecuteRec*)
{
}

void CAutoModule::AutoDoFunction(taskExecuteRec*)
{
}

void CAutoModule::AutoCleanUpFunction(taskExecuteRec*)
{
}

void CAutoModule::AutoSetupDefaultState(taskSetupRec* setup)
{
    if (setup)
        setup->settings = nullptr;
}

void CAutoModule::AutoDisplayCustomSetup(taskSetupRec*)
{
}

void CAutoModule::AutoEnterSetupPanel(taskSetupRec*)
{
}

void CAutoModule::AutoClickSetupPanel(taskSetupRec*)
{
}

void CAutoModule::AutoIdleSetupPanel(taskSetupRec*)
{
}

void CAutoModule::AutoAcceptSetupPanel(taskSetupRec*)
{
}

void CAutoModule::AutoExitSetupPanel(taskSetupRec*)
{
}

void CAutoModule::AutoTaskDescription(taskSetupRec*)
{
}

short CAutoModule::DispatchPlugMessage(short message, void* data)
{
    // Both casts are made up front, but the message decides which pointer may be used: prepare, do
    // and clean-up take a taskExecuteRec, the set-up messages and kAutoMsgTaskDescription a
    // taskSetupRec. A new case must use the one that fits its message.
    auto* task = static_cast<taskExecuteRec*>(data);
    auto* setup = static_cast<taskSetupRec*>(data);
    switch (message) {
    case kAutoMsgPrepare:
        AutoPrepareFunction(task);
        break;
    case kAutoMsgDoFunction:
    case kAutoMsgDoFunctionDirect:
        AutoDoFunction(task);
        break;
    case kAutoMsgCleanUp:
        AutoCleanUpFunction(task);
        break;
    case kAutoMsgSetupDefaultState:
        AutoSetupDefaultState(setup);
        break;
    case kAutoMsgDisplayCustomSetup:
        AutoDisplayCustomSetup(setup);
        break;
    case kAutoMsgEnterSetupPanel:
        AutoEnterSetupPanel(setup);
        break;
    case kAutoMsgClickSetupPanel:
        AutoClickSetupPanel(setup);
        break;
    case kAutoMsgIdleSetupPanel:
        AutoIdleSetupPanel(setup);
        break;
    case kAutoMsgAcceptSetupPanel:
        AutoAcceptSetupPanel(setup);
        break;
    case kAutoMsgExitSetupPanel:
        AutoExitSetupPanel(setup);
        break;
    case kAutoMsgTaskDescription:
        AutoTaskDescription(setup);
        break;
    default:
        return paramErr;
    }
    return noErr;
}
