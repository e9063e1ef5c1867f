/*
 * Runs one shutter through commands that carry its letter. SetShutterState shows the wanted state
 * at once and keeps the earlier one in itsStateBefore, to which the shutter returns if the command
 * fails, either in the call itself or later through ProviderChanged. Idle reads the real state
 * about every two seconds, and TakeState broadcasts only a difference.
 */
#include "CPriorShutter.h"

#include "CPriorCommand.h"
#include "CPriorInfoCommand.h"
#include "CZephraHardware.h"
#include "PriorLine.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"

CPriorShutter::CPriorShutter(long shutter, long controller)
    : CFilterwheel(kShutterDevice)
    , itsController(controller)
    , itsLetter(char(shutter + 64))
{
    // Shutter 1 gets the letter A (1 + 64 = 65). Three IDs are set aside for each controller, so
    // shutter 2 of controller 1 gets 'PRS0' + 3 + 1, which is 'PRS4'.
    SetID(UInt32('PRS0') + UInt32(3 * controller + shutter - 1));
    CBetterString name = prior::Text(short(gRB + prior::kShutterNames), short(shutter));
    if (gModule)
        gModule->AppendDeviceName(name, controller);
    Str255 pascal;
    name.GetPStr(pascal);
    SetName(pascal);
}

CBetterString CPriorShutter::Command(const char* tail) const
{
    // For shutter A, "8,A,0\r" opens, "8,A,1\r" closes and "8,A\r" asks for the state.
    CBetterString text("8,");
    text += itsLetter;
    text += tail;
    return text;
}

void CPriorShutter::InitialiseSerialComms()
{
    {
        CPlugLoader own(gModule);
        prior::RegisterDevice(*this, itsController);
    }
    try {
        // Set without a broadcast, unlike the later changes that go through TakeState.
        itsState = GetShutterStateFromDevice();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // The shutter is taken as closed until the idle poll reads it.
    }
}

bool CPriorShutter::CheckComms()
{
    try {
        CBetterString text("SHUTTER,");
        text += itsLetter;
        text += "\r";
        CPriorInfoCommand info;
        prior::Sending how;
        how.timeout = CSerialCommand::kDefaultTimeout;
        how.logErrors = false;
        prior::Query(*this, &info, text, how);
        CBetterString key("SHUTTER_");
        key += itsLetter;
        const CBetterString fitted = info.GetValue(key);
        // A controller that does not describe the shutter has none there.
        return fitted.length() > 0 && fitted != "NONE";
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        return false;
    }
}

bool CPriorShutter::GetDeviceBusy()
{
    return false;
}

ShutterState CPriorShutter::GetShutterState()
{
    return itsState;
}

void CPriorShutter::TakeState(ShutterState state)
{
    if (state == itsState)
        return;
    itsState = state;
    BroadcastChange(state == kShutterOpen ? kShutterSetOpen : kShutterSetClosed, nullptr);
}

void CPriorShutter::SetShutterState(ShutterState state, long mode)
{
    const ShutterState wanted = state == kShutterOpen ? kShutterOpen : kShutterClosed;
    prior::Sending how;
    how.type = SInt32(mode);
    how.id = kShutterID;
    how.waitForIdle = true;
    // Must be saved before itsState is overwritten, or a failed command would have nothing to go
    // back to.
    itsStateBefore = itsState;
    itsState = wanted;
    BroadcastChange(state != kShutterClosed ? kShutterSetOpen : kShutterSetClosed, nullptr);
    // A failure may also have been told through ProviderChanged by the time it is caught here; the
    // second TakeState then finds the state already restored and broadcasts nothing.
    try {
        prior::Post(*this, Command(wanted == kShutterOpen ? ",0\r" : ",1\r"), how);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // A command that never reached the controller changed nothing there.
        TakeState(itsStateBefore);
        throw;
    }
}

void CPriorShutter::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = dynamic_cast<CPriorCommand*>(provider);
    if (command && command->GetID() == kShutterID) {
        // The controller did not take the command: the shutter is as it was before.
        if (reason == kSerialCommandFailed)
            TakeState(itsStateBefore);
        // Both outcomes of a set command end here and are not passed to the base class. The state
        // query is not a CPriorCommand and does go there.
        if (reason == kSerialCommandFailed || reason == kSerialCommandExecuted)
            return;
    }
    CSerialDevice::ProviderChanged(provider, reason, info);
}

ShutterState CPriorShutter::GetShutterStateFromDevice()
{
    CSerialCommand query;
    prior::Sending how;
    how.timeout = CSerialCommand::kDefaultTimeout;
    how.logErrors = false;
    prior::Query(*this, &query, Command("\r"), how);
    // Only a reply of 0 means open; other numbers, and a reply that is no number, read as closed.
    return prior::IntegerOf(query.GetReplyString()) == 0 ? kShutterOpen : kShutterClosed;
}

void CPriorShutter::Idle()
{
    // When the queue is crowded the time is not noted, so the next Idle call tries again without
    // waiting out another interval.
    if (TickCount() - itsLastIdleTime <= kPollInterval || QueueCrowded())
        return;
    itsLastIdleTime = TickCount();
    try {
        TakeState(GetShutterStateFromDevice());
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // The state stays until the controller answers.
    }
}
