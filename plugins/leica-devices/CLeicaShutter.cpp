/*
 * Opens and closes a shutter and tracks what the stand reports about it. The kept state changes in
 * one place, ProviderChanged, when a reply to the state question arrives; setting the shutter
 * merely sends the command and then asks. An asynchronous change returns after queuing that
 * question, a synchronous one repeats it in WaitForState until the reply matches.
 */
#include "CLeicaShutter.h"

#include "CLeicaCommand.h"
#include "CLeicaFilterwheel.h"
#include "CLeicaHardware.h"
#include "LeicaLine.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"

CLeicaShutter::CLeicaShutter(int index)
    : CLeicaFilterDevice(kShutterDevice, index, 'LMs0', short(gRB + 2))
{
}

void CLeicaShutter::InitialiseSerialComms()
{
    // A failed registration goes to the caller; a failed first poll is ignored, and the state
    // stays closed until a reply says otherwise.
    Register();
    try {
        UpdateShutterState(CSerialCommand::kAsynchronous);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
    }
}

bool CLeicaShutter::CheckComms()
{
    return leica::UnitPresent(*this, CLeicaFilterwheel::UnitBase(itsIndex) + 1);
}

void CLeicaShutter::UpdateShutterState(long type)
{
    leica::Sending how;
    how.type = SInt32(type);
    // The id is the bare 13 whichever unit the shutter is on, and ProviderChanged looks for just
    // this id.
    how.id = kStateID;
    how.priority = PollPriority(type);
    how.logErrors = type != CSerialCommand::kAsynchronous;
    how.numberReply = true;
    leica::Send(*this, leica::Command(CLeicaFilterwheel::UnitBase(itsIndex) + 13), how);
}

void CLeicaShutter::SetShutterState(ShutterState state, long type)
{
    // Every state other than closed is sent as open.
    const ShutterState wanted = state == kShutterClosed ? kShutterClosed : kShutterOpen;
    CBetterString text = leica::Command(CLeicaFilterwheel::UnitBase(itsIndex) + 12);
    text += wanted == kShutterOpen ? '1' : '0';
    leica::Sending how;
    how.type = SInt32(type);
    if (type != CSerialCommand::kSynchronous) {
        // The state changes, and is told, as the stand's answer to the poll comes in.
        leica::Send(*this, text, how);
        UpdateShutterState(CSerialCommand::kAsynchronous);
        return;
    }
    try {
        leica::Send(*this, text, how);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // Whatever went wrong in sending, the caller sees the same error as for a change that was
        // not confirmed.
        Failure(kErrSerialBusy, 0);
    }
    WaitForState(wanted);
}

// Each synchronous query lets ProviderChanged update itsState, which the loop condition tests
// before the time, so a confirmation that comes in late still counts. If the kept state is already
// the wanted one, no query is sent.
void CLeicaShutter::WaitForState(ShutterState wanted)
{
    Delay(kSettleTicks, nullptr);
    const UInt32 start = TickCount();
    while (itsState != wanted) {
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // it is 32 ticks.
        if (TickCount() - start > kConfirmTicks)
            Failure(kErrSerialBusy, 0);
        try {
            UpdateShutterState(CSerialCommand::kSynchronous);
        } catch (const toolbox::ThreadDisposal&) {
            throw;
        } catch (...) {
            // An unanswered query is one more try within the time the stand has to confirm.
        }
        if (itsState != wanted)
            CThread::SleepTicks(1);
    }
}

ShutterState CLeicaShutter::GetShutterState()
{
    return itsState;
}

void CLeicaShutter::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = dynamic_cast<CLeicaCommand*>(provider);
    if (command && reason == kSerialCommandExecuted) {
        if (command->GetID() != kStateID)
            return;
        const ShutterState reported = command->GetResult() != 0 ? kShutterOpen : kShutterClosed;
        if (reported != itsState) {
            itsState = reported;
            BroadcastChange(reported == kShutterOpen ? kShutterSetOpen : kShutterSetClosed, nullptr);
        }
        return;
    }
    if (command && reason == kSerialCommandFailed)
        return;
    CFilterwheel::ProviderChanged(provider, reason, info);
}
