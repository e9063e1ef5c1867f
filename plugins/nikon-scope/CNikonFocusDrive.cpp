/*
 * Moves the Z drive and tracks its position, held in absolute units and shown to callers less the
 * zero offset. Both kinds of move go through Move, which checks the range, posts the command and
 * then stores and broadcasts the target. Idle polls the real position, and ProviderChanged
 * corrects the stored one if it differs. The offset is loaded at registration and saved by the
 * destructor.
 */
#include "CNikonFocusDrive.h"

#include "CNikonCommand.h"
#include "CNikonHardware.h"
#include "NikonLine.h"
#include "shared/serial/CHexidecimal.h"
#include "shared/serial/SerialErrors.h"

namespace {

SInt32 PostType(unsigned char async)
{
    return async ? CSerialCommand::kAsynchronous : CSerialCommand::kSynchronous;
}

// Six hexadecimal digits of a step count.
CBetterString Steps(long steps)
{
    CHexidecimal field(steps);
    field.width = 6;
    return field.GetAsString();
}

} // namespace

CNikonFocusDrive::CNikonFocusDrive()
{
    itsID = 'NNE1';
    itsName = nikon::Text(gRB, 6);
    itsZPosition = 0;
}

CNikonFocusDrive::~CNikonFocusDrive()
{
    nikon::Quietly([&] { nikon::StoreZeroOffset(kOffsetRecord, itsZeroOffset); });
}

void CNikonFocusDrive::InitialiseSerialComms()
{
    nikon::RegisterDevice(*this, nikon::kE1000Signature);
    // Without a stored record the default offset stays in force.
    if (auto stored = nikon::StoredZeroOffset(kOffsetRecord))
        itsZeroOffset = *stored;
}

long CNikonFocusDrive::GetZPosition()
{
    return long(itsZPosition) - itsZeroOffset;
}

long CNikonFocusDrive::GetAbsoluteZPosition()
{
    return itsZPosition;
}

void CNikonFocusDrive::Move(const CBetterString& text, long absolute, unsigned char async, SInt32 id, SInt32 timeout)
{
    // Twice the target must fit six hexadecimal digits. The highest unit is 8388607, or 16777214
    // steps; one more would need a seventh digit.
    if (absolute < 0 || 2 * absolute > kMaxSteps)
        nikon::FailOutOfRange();
    CNikonCommand::Post(*this, text, { PostType(async), id, 150, timeout });
    // Stored only after the post, so a command that throws leaves the old position in place.
    itsZPosition = SInt32(absolute);
    BroadcastChange(kZPositionChanged, &itsZPosition);
}

void CNikonFocusDrive::MoveToZPos(long position, unsigned char async)
{
    // With the default offset of 458752, position 100 is absolute 458852, sent as 917704 steps or
    // 0xE00C8.
    const long absolute = itsZeroOffset + position;
    CBetterString text("S0C");
    text += Steps(2 * absolute);
    text += "\r";
    Move(text, absolute, async, kMoveID, 500);
}

void CNikonFocusDrive::MoveByZPos(long distance, unsigned char async)
{
    // The sign selects the command and the digits carry the size: a distance of -50 sends S0E with
    // 100 steps.
    const long steps = 2 * distance;
    CBetterString text(steps > 0 ? "S0D" : "S0E");
    text += Steps(steps > 0 ? steps : -steps);
    text += "\r";
    // The target is reckoned from the last known position, which may be that of a move just
    // posted.
    Move(text, long(itsZPosition) + distance, async, 0, 300);
}

void CNikonFocusDrive::ResetZPos(unsigned char async)
{
    CFocusDrive::ResetZPos(async);
    // Only the reference shifts: at absolute 460000 the offset becomes 460000, and GetZPosition
    // then returns 0.
    itsZeroOffset = itsZPosition;
    SInt32 relative = 0;
    BroadcastChange(kZPositionChanged, &relative);
}

void CNikonFocusDrive::SetZUpperLimit(long limit)
{
    itsHasUpperLimit = true;
    itsUpperLimit = SInt32(limit - itsZeroOffset);
    CNikonCommand::Post(*this, "SW3\r", {});
    BroadcastChange(kZUpperLimitChanged, &limit);
}

void CNikonFocusDrive::SetZLowerLimit(long limit)
{
    itsHasLowerLimit = true;
    itsLowerLimit = SInt32(limit - itsZeroOffset);
    CNikonCommand::Post(*this, "SW4\r", {});
    BroadcastChange(kZLowerLimitChanged, &limit);
}

void CNikonFocusDrive::UpdateZPosition(unsigned char async)
{
    CNikonCommand::Post(*this, "SR0\r", { PostType(async), kPositionID, 100 }, 3, CNikonCommand::kHexReply);
}

void CNikonFocusDrive::Idle()
{
    if (nikon::PollDue(*this, itsNextPoll))
        nikon::Quietly([&] { UpdateZPosition(true); });
}

void CNikonFocusDrive::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = dynamic_cast<CNikonCommand*>(provider);
    if (command && (reason == kSerialCommandExecuted || reason == kSerialCommandFailed)) {
        if (reason == kSerialCommandExecuted && command->GetID() == kPositionID) {
            // Steps are halved into units and an odd step is dropped, so 917705 gives 458852.
            const SInt32 position = SInt32(command->GetHexResult() / 2);
            if (position != itsZPosition) {
                itsZPosition = position;
                BroadcastChange(kZPositionChanged, &itsZPosition);
            }
        }
        return;
    }
    CFocusDrive::ProviderChanged(provider, reason, info);
}
