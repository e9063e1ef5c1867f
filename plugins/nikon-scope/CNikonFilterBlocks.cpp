/*
 * Moves and reads the filter-block turret. SetFilterPosition posts the move and then a read in the
 * same mode, and the stored place changes only when ProviderChanged gets that read's reply.
 */
#include "CNikonFilterBlocks.h"

#include "CNikonHardware.h"
#include "shared/serial/SerialErrors.h"

CNikonFilterBlocks::CNikonFilterBlocks()
    : CNikonE1000Part({ kFilterWheelDevice, UInt32('NNf0'), gRB, 5, 5, "T3EFA", 5 })
{
}

void CNikonFilterBlocks::UpdateState(long type)
{
    Post("T3EFA\r", { SInt32(type), kPollID, 100 }, 5, CNikonCommand::kDecimalReply);
}

void CNikonFilterBlocks::SetFilterPosition(short position, long mode)
{
    PostSet(nikon::CommandText("T3EFD", position), { SInt32(mode), kSetID, 150, 260 });
    // This is reached only if PostSet did not throw, so a refused move is not followed by a read.
    UpdateState(mode);
}

short CNikonFilterBlocks::GetFilterPosition()
{
    return itsPosition;
}

void CNikonFilterBlocks::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (CNikonCommand* poll = Completed(provider, reason, kPollID)) {
        if (reason == kSerialCommandExecuted)
            TakePosition(itsPosition, SInt16(poll->GetResult()));
        return;
    }
    // The end of a set carries no place to store and is not passed on.
    if (Completed(provider, reason, kSetID))
        return;
    CSerialDevice::ProviderChanged(provider, reason, info);
}
