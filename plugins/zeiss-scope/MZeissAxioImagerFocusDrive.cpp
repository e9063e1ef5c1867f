/*
 * Moves and polls the focus axis, converting between the stand's hundredths and the whole units of
 * the managers. itsZPosition is the absolute position and itsUserZero is subtracted from it for
 * callers. Answers to the polls from Idle arrive in ProviderChanged, and a move sets itsZPosition
 * to its target ahead of them. The line must be registered before RestoreZero, which needs the
 * stand's position.
 */
#include "MZeissAxioImagerFocusDrive.h"

#include "AxioImagerLine.h"
#include "CZeissHardware.h"
#include "ZeissLine.h"
#include "foundation/Preferences.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/serial/CSerialQueue.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"
#include "toolbox/storage/MacMemory.h"

namespace {

constexpr axio::Message kAxisPosition { axio::kAxis, axio::kValueSub, MZeissAxioImagerFocusDrive::kFocusDevice };
// An axis position answer: the entry's lead, the 32-bit position.
constexpr UInt8 kPositionAnswerSize = 10;

} // namespace

MZeissAxioImagerFocusDrive::MZeissAxioImagerFocusDrive()
{
    itsID = zeiss::kAxioImagerSignature;
    itsName = zeiss::Text(gRB, zeiss::kAxioImagerPortItem);
    // A placeholder that differs from a real position, so the first answer is stored and
    // broadcast.
    itsZPosition = kUnknownPosition;
}

MZeissAxioImagerFocusDrive::~MZeissAxioImagerFocusDrive()
{
    // An exception must not leave a destructor.
    try {
        StoreZero();
    } catch (...) {
        // The stored zero stays as it was.
    }
}

void MZeissAxioImagerFocusDrive::InitialiseSerialComms()
{
    zeiss::RegisterAxioImagerDevice(*this);
    RestoreZero();
}

void MZeissAxioImagerFocusDrive::RestoreZero()
{
    const std::optional<long> stored = zeiss::StoredFocusPosition(kZeroRecord);
    if (!stored)
        return;
    // This poll waits, because the zero below needs the present position in itsZPosition. With the
    // drive at 5000 and 1200 stored, the zero becomes 3800 and position 5000 reads as 1200 again.
    UpdateZPosition(0);
    itsUserZero = itsZPosition - *stored;
    itsZPosition = kRestartPosition;
}

void MZeissAxioImagerFocusDrive::StoreZero()
{
    // Before the first answer itsZPosition is only a placeholder, and a record made from it would
    // spoil the stored zero.
    if (itsPositionRead)
        zeiss::StoreFocusZero(kZeroRecord, itsUserZero, GetZPosition());
}

bool MZeissAxioImagerFocusDrive::CheckComms()
{
    return axio::IsFitted(*this, kFocusDevice, CSerialCommand::kDefaultTimeout);
}

void MZeissAxioImagerFocusDrive::Idle()
{
    const UInt32 now = TickCount();
    if (now - itsLastIdleTime <= UInt32(kPollInterval))
        return;
    CSerialQueue* queue = GetQueue();
    if (!queue || queue->GetQueueSize() > kMaxQueued)
        return;
    try {
        UpdateZPosition(1);
        itsLastIdleTime = now;
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // The next pass asks again.
    }
}

void MZeissAxioImagerFocusDrive::UpdateZPosition(unsigned char async)
{
    axio::Poll(*this, kAxisPosition, kPositionID, !async);
}

void MZeissAxioImagerFocusDrive::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = dynamic_cast<MCAN29Command*>(provider);
    if (reason != kSerialCommandExecuted) {
        if (reason != kSerialCommandFailed)
            CFocusDrive::ProviderChanged(provider, reason, info);
        return;
    }
    if (!command || command->GetID() != kPositionID || command->GetReplySize() != kPositionAnswerSize)
        return;
    const std::optional<SInt32> hundredths = axio::Signed32(command->GetReply(0), axio::kFirstData);
    // Division cuts towards zero, so 12345 becomes 123 and movements within the same whole unit
    // are not reported.
    if (!hundredths || *hundredths / 100 == itsZPosition)
        return;
    itsZPosition = *hundredths / 100;
    itsPositionRead = true;
    TellPosition();
}

void MZeissAxioImagerFocusDrive::TellPosition()
{
    long relative = GetZPosition();
    BroadcastChange(kZPositionChanged, &relative);
}

long MZeissAxioImagerFocusDrive::GetZPosition()
{
    return itsZPosition - itsUserZero;
}

long MZeissAxioImagerFocusDrive::GetAbsoluteZPosition()
{
    return itsZPosition;
}

void MZeissAxioImagerFocusDrive::SendAxis(UInt8 subCommand, long hundredths, unsigned char async)
{
    UInt8 data[5] = { kAxisByte };
    // The axis byte is followed by the value, high byte first: 10000 hundredths go out as 07 00 00
    // 27 10.
    toolbox::StoreBE32(data + 1, UInt32(SInt32(hundredths)));
    axio::Sending how;
    how.wait = !async;
    axio::Send(*this, { axio::kAxis, subCommand, kFocusDevice }, data, sizeof data, how);
}

void MZeissAxioImagerFocusDrive::MoveToZPos(long position, unsigned char async)
{
    // Callers count from the user zero, the stand does not: position 1200 with zero 3800 gives
    // 5000, sent as 500000.
    const long target = position + itsUserZero;
    SendAxis(axio::kValueSub, target * 100, async);
    // Taken over before the stand confirms it, so a MoveByZPos that follows at once adds to the
    // target and not to the old position.
    itsZPosition = SInt32(target);
    TellPosition();
}

void MZeissAxioImagerFocusDrive::MoveByZPos(long distance, unsigned char async)
{
    MoveToZPos(GetZPosition() + distance, async);
}

void MZeissAxioImagerFocusDrive::ResetZPos(unsigned char async)
{
    CFocusDrive::ResetZPos(async);
    // The present absolute position becomes the zero, so GetZPosition returns 0 when listeners are
    // told.
    itsUserZero = GetAbsoluteZPosition();
    TellPosition();
}

bool MZeissAxioImagerFocusDrive::SupportsVelocity()
{
    return true;
}

void MZeissAxioImagerFocusDrive::MoveWithVelocity(long velocity, unsigned char async)
{
    // Velocity 0 stops the drive and clears the flag; the value is scaled by 100 like a position.
    itsMoving = velocity != 0;
    SendAxis(axio::kVelocitySub, velocity * 100, async);
}
