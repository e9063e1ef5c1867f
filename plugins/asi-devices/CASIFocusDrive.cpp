/*
 * Drives the focus axis with text commands and keeps the last position the controller confirmed.
 * Moves and position queries are only sent by their own methods; the outcome comes back through
 * ProviderChanged, which picks by command ID how the new position follows from it. TakePosition
 * then stores the value and broadcasts it. Idle repeats the query so that movements made by other
 * means show up too, and the position getters answer from the stored value without serial traffic.
 */
#include "CASIFocusDrive.h"

#include "ASILine.h"
#include "CASICommand.h"
#include "CASIDevices.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"

#include <cstdlib>
#include <string>

namespace {

SInt32 SyncType(unsigned char async)
{
    return async ? CSerialCommand::kAsynchronous : CSerialCommand::kSynchronous;
}

// The number after "=" in a move's text.
long Argument(const CBetterString& text)
{
    const std::string line(text.View());
    const size_t at = line.find('=');
    // For "MOVREL Z=-250" the digits are read from just after the equals sign up to the carriage
    // return, giving -250; text without an equals sign gives 0.
    return at == std::string::npos ? 0 : std::strtol(line.c_str() + at + 1, nullptr, 10);
}

} // namespace

CASIFocusDrive::CASIFocusDrive()
{
    itsID = UInt32('ASIs');
    itsName = asi::Text(gRB, asi::kFocusName);
}

void CASIFocusDrive::InitialiseSerialComms()
{
    asi::RegisterDevice(*this, asi::kDeviceLine);
    UpdateZPosition(false);
}

void CASIFocusDrive::TakePosition(long position)
{
    // An unchanged position is not broadcast again, but the first one is, even if it equals the
    // value itsZPosition started with.
    if (itsPositionKnown && position == itsZPosition)
        return;
    itsPositionKnown = true;
    itsZPosition = SInt32(position);
    BroadcastChange(kZPositionChanged, &itsZPosition);
}

void CASIFocusDrive::MoveToZPos(long position, unsigned char async)
{
    CBetterString text("MOVE Z=");
    text += position;
    text += "\r";
    asi::Sending how;
    how.type = SyncType(async);
    // The ID lets ProviderChanged recognise the finished move and read its target back out of the
    // command text.
    how.id = kMoveToID;
    how.timeout = kMoveToTimeout;
    asi::Post(*this, text, how);
}

void CASIFocusDrive::MoveByZPos(long distance, unsigned char async)
{
    CBetterString text("MOVREL Z=");
    text += distance;
    text += "\r";
    asi::Sending how;
    how.type = SyncType(async);
    how.id = kMoveByID;
    how.timeout = kMoveByTimeout;
    asi::Post(*this, text, how);
}

void CASIFocusDrive::ResetZPos(unsigned char async)
{
    asi::Sending how;
    how.type = SyncType(async);
    // The ID stays 0, so ProviderChanged takes no position from this command; the new zero arrives
    // with a later position query.
    asi::Post(*this, "HERE Z=0\r", how);
}

long CASIFocusDrive::GetZPosition()
{
    return itsZPosition;
}

long CASIFocusDrive::GetAbsoluteZPosition()
{
    return itsZPosition;
}

void CASIFocusDrive::UpdateZPosition(unsigned char async)
{
    asi::Sending how;
    how.type = SyncType(async);
    how.id = kPositionID;
    how.logErrors = false;
    asi::Query(*this, "WHERE Z\r", how);
}

void CASIFocusDrive::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = dynamic_cast<CASICommand*>(provider);
    if (command && reason == kSerialCommandExecuted) {
        switch (command->GetID()) {
        case kPositionID:
            TakePosition(command->GetResult(1));
            return;
        case kMoveToID:
            TakePosition(Argument(command->GetCommandString()));
            return;
        // With 1000 stored, a finished "MOVREL Z=-250" gives 750 without another query.
        case kMoveByID:
            // A relative move from a position not yet known is followed by asking where it ended.
            if (itsPositionKnown)
                TakePosition(itsZPosition + Argument(command->GetCommandString()));
            else
                UpdateZPosition(true);
            return;
        default:
            break;
        }
    }
    CSerialDevice::ProviderChanged(provider, reason, info);
}

void CASIFocusDrive::Idle()
{
    // A crowded queue is left to the commands already waiting. Returning here keeps itsLastUpdate
    // as it was, so the next pass looks again at once.
    if (!itsQueue || TickCount() - itsLastUpdate <= kPositionPoll || QueueCrowded())
        return;
    UpdateZPosition(true);
    itsLastUpdate = TickCount();
}
