/*
 * Moves a filter wheel and follows its position. A move is sent and followed by a read of the
 * position, and only the reply to that read changes the stored position and is broadcast. The same
 * read serves the idle polls through PollState, so a wheel turned by other means is noticed as
 * well.
 */
#include "CLeicaFilterwheel.h"

#include "CLeicaCommand.h"
#include "CLeicaHardware.h"
#include "LeicaLine.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/events/Threads.h"

CLeicaFilterwheel::CLeicaFilterwheel(int index)
    : CLeicaFilterDevice(kFilterWheelDevice, index, 'LMf0', short(gRB + 1))
{
    itsElementCount = index == 1 ? 4 : 8;
}

void CLeicaFilterwheel::InitialiseSerialComms()
{
    Register();
    // The link is optional: a failure let through here would reach the module's SetUp, which would
    // then drop the wheel.
    try {
        SetShutterLink(false);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
    }
}

bool CLeicaFilterwheel::CheckComms()
{
    // Asks with 67001 for wheel 1 and 12001 for wheel 2.
    return leica::UnitPresent(*this, UnitBase(itsIndex) + 1);
}

void CLeicaFilterwheel::SetShutterLink(bool on)
{
    leica::Sending how;
    how.type = CSerialCommand::kSynchronous;
    // At set-up the link is switched off before the unit is probed: a unit not fitted is no error of the log.
    how.logErrors = false;
    CBetterString text = leica::Command(UnitBase(itsIndex) + 12);
    // The digit is the command's parameter, 4 for on and 2 for off.
    text += on ? '4' : '2';
    CLeicaCommand command;
    leica::Ask(*this, command, text, how);
}

void CLeicaFilterwheel::SetFilterPosition(short position, long type)
{
    leica::Sending how;
    how.type = SInt32(type);
    how.id = kMoveID;
    how.timeout = 240;
    leica::Send(*this, leica::Command(UnitBase(itsIndex) + 2, position), how);
    // The stored position is not touched by the move itself, so without this read it would stay
    // old until the next poll.
    UpdateFilterPos(type);
}

void CLeicaFilterwheel::UpdateFilterPos(long type)
{
    leica::Sending how;
    how.type = SInt32(type);
    how.id = kPositionID;
    how.priority = PollPriority(type);
    how.logErrors = type != CSerialCommand::kAsynchronous;
    how.numberReply = true;
    leica::Send(*this, leica::Command(UnitBase(itsIndex) + 10), how);
}

short CLeicaFilterwheel::GetFilterPosition()
{
    return itsPosition;
}

void CLeicaFilterwheel::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = dynamic_cast<CLeicaCommand*>(provider);
    if (command && reason == kSerialCommandExecuted) {
        // The reply to a move says nothing of the position reached and is passed over.
        if (command->GetID() != kPositionID)
            return;
        short position = short(command->GetResult());
        // Repeated polls of a wheel at rest stay silent.
        if (position != itsPosition) {
            itsPosition = position;
            BroadcastChange(kFilterPositionChanged, &position);
        }
        return;
    }
    if (command && reason == kSerialCommandFailed)
        return;
    CFilterwheel::ProviderChanged(provider, reason, info);
}
