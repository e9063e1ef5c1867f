/*
 * Follows the turret through query replies rather than through the moves it sends.
 * SetFilterPosition and the idle poll both lead to UpdatePosition, and ProviderChanged stores and
 * broadcasts the number that comes back when it differs.
 */
#include "COlympusBXTurret.h"

#include "COlympusBXCommand.h"
#include "OlympusBXLine.h"
#include "OlympusLine.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"

#include <charconv>
#include <string>

COlympusBXTurret::COlympusBXTurret(
    const CBetterString& prefix, short positions, SInt32 index, const CBetterString& name)
    : CFilterwheel(kFilterWheelDevice)
    , itsPrefix(prefix)
{
    SetID(UInt32('BXFW') + UInt32(index));
    olympus::NameDevice(*this, name);
    itsElementCount = positions;
}

void COlympusBXTurret::InitialiseSerialComms()
{
    olympus::RegisterBXDevice(*this);
}

void COlympusBXTurret::UpdatePosition(long type)
{
    olympus::PostBX(*this, olympus::BXLine({ itsPrefix.View(), "?" }), false, SInt32(type), kPositionID);
}

void COlympusBXTurret::SetFilterPosition(short position, long mode)
{
    const std::string number = std::to_string(position);
    // With prefix "1CUBE" and position 3 this sends "1CUBE 3". Its ID of 0 keeps the reply from
    // being read as a position.
    olympus::PostBX(*this, olympus::BXLine({ itsPrefix.View(), " ", number }), true, SInt32(mode), 0);
    UpdatePosition(mode);
}

short COlympusBXTurret::GetFilterPosition()
{
    return itsPosition;
}

void COlympusBXTurret::Idle()
{
    olympus::PollEvery(kPollTicks, itsLastPoll, [&] { UpdatePosition(CSerialCommand::kAsynchronous); });
}

void COlympusBXTurret::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    COlympusBXCommand* command = olympus::ExecutedBX(provider, reason);
    if (!command) {
        CFilterwheel::ProviderChanged(provider, reason, info);
        return;
    }
    if (command->GetID() != kPositionID)
        return;
    const CBetterString result = command->GetResultString();
    SInt16 position = 0;
    // Parsing straight into 16 bits makes from_chars refuse a number such as 40000 instead of
    // cutting it short. A refused reply leaves the position alone, and since that starts at 1, a
    // first reply of 1 is not broadcast.
    const auto [end, error] = std::from_chars(result.View().data(), result.View().data() + result.length(), position);
    if (error != std::errc() || position == itsPosition)
        return;
    itsPosition = position;
    BroadcastChange(kFilterPositionChanged, &itsPosition);
}
