/*
 * Works one filter turret of the stand as a wheel with positions from 1. The count of positions
 * must be read before anything else, since the check of the device and the reversed numbering use
 * it. Setting a position sends the move and then a query; that reply and those of the idle poll go
 * through ProviderChanged to PositionRead, which converts the stand's number and reports changes.
 */
#include "CLeicaCTRFilterwheel.h"

#include "CLeicaCTRCommand.h"
#include "CLeicaCTRVersionCommand.h"
#include "LeicaLine.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/events/Threads.h"

namespace {

enum : long { kReversedUnit = 79000, kReversedCount = 3 };

} // namespace

CLeicaCTRFilterwheel::CLeicaCTRFilterwheel(long unitBase, const CBetterString& name)
    : CFilterwheel(kFilterWheelDevice)
    , itsUnitBase(unitBase)
    , itsReversed(unitBase == kReversedUnit ? 1 : 0)
{
    leica::NameDevice(*this, 'LMf0', unitBase, name);
}

void CLeicaCTRFilterwheel::InitialiseSerialComms()
{
    leica::RegisterDevice(*this);
    UpdatePositionCount();
    SendCommand(new CLeicaCTRVersionCommand(itsUnitBase));
}

long CLeicaCTRFilterwheel::CountQuery() const
{
    // The count sits under a different function on these units: 82030 and 85027, against 78032 for
    // unit 78.
    if (itsUnitBase == 82000)
        return itsUnitBase + 30;
    if (itsUnitBase == 85000)
        return itsUnitBase + 27;
    return itsUnitBase + 32;
}

void CLeicaCTRFilterwheel::UpdatePositionCount()
{
    // Unit 79 is not asked; its fixed count of 3 is also what the reversal subtracts from.
    if (itsUnitBase == kReversedUnit)
        itsElementCount = kReversedCount;
    else
        itsElementCount = leica::Short(leica::AskNumber(*this, leica::CommandText(CountQuery())));
}

bool CLeicaCTRFilterwheel::CheckComms()
{
    try {
        // The synchronous query brings itsCurrentPosition up to date through ProviderChanged, and
        // the range test below judges it. A turret that reports 0 keeps the initial 0 and fails
        // the test.
        UpdateFilterPos(CSerialCommand::kSynchronous);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        return false;
    }
    return itsCurrentPosition >= 1 && itsCurrentPosition <= itsElementCount;
}

short CLeicaCTRFilterwheel::StandPosition(short position) const
{
    // With three positions 1 becomes 3, 2 stays 2 and 3 becomes 1, so the same sum serves both
    // directions.
    return itsReversed ? short(itsElementCount - position + 1) : position;
}

void CLeicaCTRFilterwheel::SetFilterPosition(short position, long mode)
{
    leica::Sending how;
    how.type = SInt32(mode);
    // This number differs from the query's, so ProviderChanged does not take the reply to the move
    // for a position.
    how.id = SInt32(itsUnitBase + 22);
    how.timeout = kMoveTimeout;
    leica::Send(*this, leica::CommandText(itsUnitBase + 22, { StandPosition(position) }), how);
    UpdateFilterPos(mode);
}

short CLeicaCTRFilterwheel::GetFilterPosition()
{
    return short(itsCurrentPosition);
}

bool CLeicaCTRFilterwheel::GetDeviceBusy()
{
    return false;
}

void CLeicaCTRFilterwheel::UpdateFilterPos(long mode)
{
    leica::Query(*this, leica::CommandText(itsUnitBase + 23), SInt32(itsUnitBase + 23), mode != 0,
        CLeicaCTRCommand::kLeicaTimeout);
}

void CLeicaCTRFilterwheel::PositionRead(short standPosition)
{
    // Tested before the conversion, because on the reversed unit 0 would turn into 3 - 0 + 1 = 4.
    if (standPosition == 0)
        return;
    short position = StandPosition(standPosition);
    if (position == itsCurrentPosition)
        return;
    itsCurrentPosition = position;
    BroadcastChange(kFilterPositionChanged, &position);
}

void CLeicaCTRFilterwheel::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = dynamic_cast<CLeicaCTRCommand*>(provider);
    if (command && reason == kSerialCommandExecuted) {
        if (command->GetID() == itsUnitBase + 23)
            PositionRead(leica::Short(command->GetResult()));
        return;
    }
    CSerialDevice::ProviderChanged(provider, reason, info);
}

void CLeicaCTRFilterwheel::Idle()
{
    if (!leica::PollDue(*this, itsNextPoll, kPollInterval))
        return;
    try {
        // A poll that fails is dropped and the last known position stands.
        UpdateFilterPos(CSerialCommand::kAsynchronous);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
    }
}

void CLeicaCTRFilterwheel::SetDazzleProtection(bool on)
{
    CLeicaCTRCommand command;
    leica::Ask(*this, command, leica::CommandText(itsUnitBase + 25, { on ? 4 : 2 }));
}
