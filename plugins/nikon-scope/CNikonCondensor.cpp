/*
 * Moves and reads the condenser turret. Both kinds of command report back to ProviderChanged, told
 * apart by id: a read supplies the place from its reply, a set from its own command text.
 */
#include "CNikonCondensor.h"

#include "CNikonHardware.h"
#include "shared/serial/SerialErrors.h"

#include <cstdlib>

CNikonCondensor::CNikonCondensor()
    : CNikonE1000Part({ kFilterWheelDevice, UInt32('NNc0'), gRB, 7, 3, "CAR", 3 })
{
}

void CNikonCondensor::UpdateState(long type)
{
    Post("CAR\r", { SInt32(type), kPollID, 100 }, 3, CNikonCommand::kDecimalReply);
}

void CNikonCondensor::SetFilterPosition(short position, long mode)
{
    PostSet(nikon::CommandText("CD", position), { SInt32(mode), kSetID, 150, 200 });
}

short CNikonCondensor::GetFilterPosition()
{
    return itsPosition;
}

void CNikonCondensor::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (CNikonCommand* poll = Completed(provider, reason, kPollID)) {
        // A failed read leaves the last known place as it was.
        if (reason == kSerialCommandExecuted)
            TakePosition(itsPosition, SInt16(poll->GetResult()));
        return;
    }
    // Skipping two characters leaves the digits, and atol stops at the first character that is not
    // one, so "CD2" gives 2.
    if (CNikonCommand* set = Completed(provider, reason, kSetID)) {
        // The place the stand took: the number after "CD".
        if (reason == kSerialCommandExecuted)
            TakePosition(itsPosition, SInt16(std::atol(static_cast<const char*>(set->GetCommandString()) + 2)));
        return;
    }
    CSerialDevice::ProviderChanged(provider, reason, info);
}
