/*
 * Drives the Z motor in units of two stand steps: positions are doubled when sent and halved when
 * read back. The kept position is absolute, and itsZeroOffset converts between it and the relative
 * positions callers use. Moves, steps and reads are posted with different ids, and ProviderChanged
 * uses the id to work out the new position once the stand has carried out the command.
 */
#include "MNikonTE2000FocusDrive.h"

#include "CNikonHardware.h"
#include "MNikonTE2000Command.h"
#include "NikonLine.h"
#include "shared/serial/SerialErrors.h"

#include <cstdlib>

namespace {

SInt32 PostType(unsigned char async)
{
    return async ? CSerialCommand::kAsynchronous : CSerialCommand::kSynchronous;
}

// The limit is in stand steps, hence the doubling; both ends of the travel are allowed.
bool WithinTravel(long absolute)
{
    return absolute >= 0 && 2 * absolute <= MNikonTE2000FocusDrive::kMaxSteps;
}

} // namespace

MNikonTE2000FocusDrive::MNikonTE2000FocusDrive()
{
    itsID = 'NTE2';
    itsName = nikon::Text(gRB, nikon::kTE2000NameItem);
    itsName += " z-drives";
    itsZPosition = 0;
}

MNikonTE2000FocusDrive::~MNikonTE2000FocusDrive()
{
    // Written to the same record that InitialiseSerialComms reads, so the zero point carries over
    // to the next drive object.
    nikon::Quietly([&] { nikon::StoreZeroOffset(kOffsetRecord, itsZeroOffset); });
}

void MNikonTE2000FocusDrive::InitialiseSerialComms()
{
    nikon::RegisterDevice(*this, nikon::kTE2000Signature);
    // With no stored record the offset keeps the value it had.
    if (auto stored = nikon::StoredZeroOffset(kOffsetRecord))
        itsZeroOffset = *stored;
}

long MNikonTE2000FocusDrive::GetZPosition()
{
    return long(itsZPosition) - itsZeroOffset;
}

long MNikonTE2000FocusDrive::GetAbsoluteZPosition()
{
    return itsZPosition;
}

void MNikonTE2000FocusDrive::MoveToZPos(long position, unsigned char async)
{
    // With an offset of 1000, a move to 250 means absolute 1250 and sends "cSMV2500\r".
    const long absolute = itsZeroOffset + position;
    if (!WithinTravel(absolute))
        nikon::FailOutOfRange();
    CBetterString text("cSMV");
    text += 2 * absolute;
    text += "\r";
    MNikonTE2000Command::Post(*this, text, { PostType(async), kMoveID, 150, 7500 });
}

void MNikonTE2000FocusDrive::MoveByZPos(long distance, unsigned char async)
{
    if (!WithinTravel(long(itsZPosition) + distance))
        nikon::FailOutOfRange();
    const long steps = 2 * distance;
    // The sign goes into the command letters and the number is sent without it: a distance of -30
    // gives "cSDC60\r".
    CBetterString text(steps >= 1 ? "cSUC" : "cSDC");
    text += steps >= 1 ? steps : -steps;
    text += "\r";
    MNikonTE2000Command::Post(*this, text, { PostType(async), kStepID, 150, 7500 });
}

void MNikonTE2000FocusDrive::ResetZPos(unsigned char async)
{
    CFocusDrive::ResetZPos(async);
    // Only the zero point moves: at absolute 1250 the offset becomes 1250, so GetZPosition gives 0
    // while the absolute position stays.
    itsZeroOffset = itsZPosition;
    SInt32 relative = 0;
    BroadcastChange(kZPositionChanged, &relative);
}

void MNikonTE2000FocusDrive::SetZUpperLimit(long limit)
{
    itsHasUpperLimit = true;
    itsUpperLimit = SInt32(limit - itsZeroOffset);
    BroadcastChange(kZUpperLimitChanged, &limit);
}

void MNikonTE2000FocusDrive::SetZLowerLimit(long limit)
{
    itsHasLowerLimit = true;
    itsLowerLimit = SInt32(limit - itsZeroOffset);
    BroadcastChange(kZLowerLimitChanged, &limit);
}

void MNikonTE2000FocusDrive::UpdateZPosition(unsigned char async)
{
    MNikonTE2000Command::Post(
        *this, "rSPR\r", { PostType(async), kPositionID, 100 }, MNikonTE2000Command::kIntegerValue);
}

void MNikonTE2000FocusDrive::Idle()
{
    if (nikon::PollDue(*this, itsNextPoll))
        nikon::Quietly([&] { UpdateZPosition(true); });
}

void MNikonTE2000FocusDrive::TakePosition(SInt32 absolute)
{
    // Broadcasts even when the value is the same, so a finished move is always reported; the poll
    // compares before it calls this.
    itsZPosition = absolute;
    BroadcastChange(kZPositionChanged, &itsZPosition);
}

void MNikonTE2000FocusDrive::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = MNikonTE2000Command::OutcomeOf(provider, reason);
    if (!command) {
        CFocusDrive::ProviderChanged(provider, reason, info);
        return;
    }
    // A refused or failed move leaves the position the stand last confirmed.
    if (reason != kSerialCommandExecuted)
        return;
    const char* sent = command->GetCommandString();
    switch (command->GetID()) {
    case kMoveID:
        // The position comes from the command sent, not from the reply: "cSMV2500\r" less its four
        // letters gives 2500, halved to 1250.
        TakePosition(SInt32(std::atol(sent + 4) / 2));
        break;
    case kStepID: {
        const long steps = std::atol(sent + 4);
        // The third letter holds the direction, 'U' in cSUC and 'D' in cSDC. From 1250, "cSDC60\r"
        // leads to 1250 - 30 = 1220.
        TakePosition(SInt32(itsZPosition + (sent[2] == 'U' ? steps : -steps) / 2));
        break;
    }
    case kPositionID: {
        // Whole-number division drops an odd step: readings of 2500 and 2501 both give 1250, so a
        // change between them is not broadcast.
        const SInt32 position = SInt32(command->GetResult() / 2);
        if (position != itsZPosition)
            TakePosition(position);
        break;
    }
    default:
        break;
    }
}
