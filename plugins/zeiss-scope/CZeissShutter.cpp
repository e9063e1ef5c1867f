/*
 * Drives one shutter of the stand with short text commands and keeps the state that the stand last
 * reported. State queries go out at sign-on, from idle time and during a waiting change, and their
 * answers come back through ProviderChanged, which updates the kept state and broadcasts the
 * change. Setting the shutter therefore changes nothing here until a later query is answered.
 */
#include "CZeissShutter.h"

#include "CZeissCommand.h"
#include "CZeissHardware.h"
#include "ZeissFilterDevice.h"
#include "ZeissLine.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"

CZeissShutter::CZeissShutter(long component, int index)
    : CFilterwheel(kShutterDevice)
    , itsComponent(component)
    , itsQueryTimeout(CZeissCommand::kZeissTimeout)
{
    zeiss::NameDevice(*this, 'ZIs0', component, short(gRB + 2), short(index));
}

void CZeissShutter::InitialiseSerialComms()
{
    zeiss::RegisterClassicDevice(*this);
    UpdateShutterState(CSerialCommand::kAsynchronous);
}

bool CZeissShutter::CheckComms()
{
    return zeiss::ComponentPresent(*this, zeiss::ComponentQuestion(itsQueryWord, itsComponent, 0));
}

void CZeissShutter::UpdateShutterState(long type)
{
    auto* query = new CZeissCommand;
    query->SetCommandString(zeiss::ComponentQuestion(itsQueryWord, itsComponent, 1));
    query->SetType(SInt32(type));
    query->SetID(kStateID);
    query->SetAutoDelete(true);
    query->SetTimeout(itsQueryTimeout);
    query->SetReplyForm(CZeissCommand::kNumberReply);
    SendCommand(query);
}

void CZeissShutter::Idle()
{
    if (TickCount() - itsLastPoll <= kPollTicks)
        return;
    try {
        UpdateShutterState(CSerialCommand::kAsynchronous);
        // Stamped only after the query was accepted, so a failed attempt is repeated on the next
        // idle pass.
        itsLastPoll = TickCount();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
    }
}

bool CZeissShutter::GetDeviceBusy()
{
    return false;
}

CBetterString CZeissShutter::SetCommand(ShutterState state)
{
    return zeiss::ComponentQuestion(itsSetWord, itsComponent, state == kShutterClosed ? 1 : 2);
}

void CZeissShutter::SetShutterState(ShutterState state, long type)
{
    const ShutterState wanted = state == kShutterClosed ? kShutterClosed : kShutterOpen;
    zeiss::Sending how;
    how.type = SInt32(type);
    zeiss::Send(*this, SetCommand(wanted), how);
    // Back-dating the poll by 120 of its 150 ticks makes the next idle query due after 30 ticks,
    // soon enough to pick up a change nobody waits for.
    itsLastPoll = TickCount() - kPollSoonTicks;
    if (type != CSerialCommand::kSynchronous)
        return;
    // The state changes, and is told, only as the stand reports it.
    const UInt32 start = TickCount();
    for (;;) {
        UpdateShutterState(CSerialCommand::kSynchronous);
        // ProviderChanged sets this from the query's answer; the loop itself never assumes the
        // change took place.
        if (itsState == wanted)
            break;
        if (TickCount() - start > kConfirmTicks)
            Failure(kErrSerialBusy, 0);
        CThread::SleepTicks(1);
    }
    itsLastPoll = TickCount() - kPollSoonTicks;
}

ShutterState CZeissShutter::GetShutterState()
{
    return itsState;
}

void CZeissShutter::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = dynamic_cast<CZeissCommand*>(provider);
    if (command && reason == kSerialCommandExecuted) {
        if (command->GetID() != kStateID)
            return;
        const long answer = command->GetResult();
        // An answer other than 1 or 2 leaves the state alone, and a repeated answer broadcasts
        // nothing, so listeners hear real changes only.
        if (answer == 1 && itsState != kShutterClosed) {
            itsState = kShutterClosed;
            BroadcastChange(kShutterSetClosed, nullptr);
        } else if (answer == 2 && itsState != kShutterOpen) {
            itsState = kShutterOpen;
            BroadcastChange(kShutterSetOpen, nullptr);
        }
        return;
    }
    // A failed command stops here and keeps the last reported state.
    if (command && reason == kSerialCommandFailed)
        return;
    CFilterwheel::ProviderChanged(provider, reason, info);
}
