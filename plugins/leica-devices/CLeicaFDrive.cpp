/*
 * Drives the focus motor and translates between the stand's absolute units and the user's zero.
 * Moves go out through Move, which waits for the motor when the call is synchronous; position and
 * motion replies come back in ProviderChanged and update the stored state that the getters read.
 * The choice between the two command sets is made at each call from the module's stand type.
 */
#include "CLeicaFDrive.h"

#include "CLeicaCommand.h"
#include "CLeicaHardware.h"
#include "CLeicaStatusChecker.h"
#include "LeicaLine.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/devices/FocusOffsetRecord.h"
#include "shared/serial/SerialErrors.h"

#include <algorithm>
#include <cstdlib>

namespace {

enum : OSType { kFocusRecord = 'LICf' };

} // namespace

CLeicaFDrive::CLeicaFDrive()
{
    itsName = leica::Text(gRB, leica::kFocusNameItem);
    itsID = leica::kSignature;
}

CLeicaFDrive::~CLeicaFDrive()
{
    // ResetZPos changes the reference in memory only; this is where it is stored.
    StoreFocusOffset(kFocusRecord, gRB, SInt32(itsReference));
}

bool CLeicaFDrive::OlderStand() const
{
    // Without a module the answer is false, so the newer commands are chosen.
    return gModule && gModule->GetStandType() == CLeicaStatusChecker::kNoAnswer;
}

void CLeicaFDrive::InitialiseSerialComms()
{
    {
        CPlugLoader own(gModule);
        leica::RegisterDevice(*this, leica::kFocusNameItem);
    }
    // With nothing stored the reference keeps its initial 0, and user and absolute positions
    // agree.
    if (auto stored = StoredFocusOffset(kFocusRecord, gRB))
        itsReference = *stored;
}

void CLeicaFDrive::GetFirmwareVersion(CBetterString&)
{
}

long CLeicaFDrive::GetZPosition()
{
    // With the stand at 5000 and the reference at 1200, the user sees 3800.
    return itsZPosition - itsReference;
}

long CLeicaFDrive::GetAbsoluteZPosition()
{
    return itsZPosition;
}

SInt32 CLeicaFDrive::SettleTicks(long distance)
{
    distance = std::labs(distance);
    // The sign of the distance does not matter: 99 gives 5 ticks, 100 gives 30 and 1000 gives 60.
    if (distance <= 99)
        return 5;
    return distance <= 999 ? 30 : 60;
}

void CLeicaFDrive::Move(long command, long parameter, long distance, SInt32 timeout, unsigned char async)
{
    leica::Sending how;
    how.type = async ? CSerialCommand::kAsynchronous : CSerialCommand::kSynchronous;
    how.timeout = timeout;
    // These stands are never asked for motion, so the delay after the reply stands in for watching
    // the motor.
    if (OlderStand())
        how.delay = SettleTicks(distance);
    leica::Send(*this, leica::Command(command, parameter), how);
    if (!async)
        WaitUntilMotorStopped();
}

void CLeicaFDrive::MoveToZPos(long position, unsigned char async)
{
    // The stand wants an absolute target. With the reference at 1200, position 300 becomes 1500;
    // from a last reported 1000 the distance is 500, which is 30 ticks on an older stand.
    const long target = itsReference + position;
    Move(OlderStand() ? 50001 : 60002, target, target - itsZPosition, 1800, async);
}

void CLeicaFDrive::MoveByZPos(long distance, unsigned char async)
{
    // A relative move is the same in both scales, so the reference plays no part.
    Move(OlderStand() ? 50002 : 60003, distance, distance, 600, async);
}

void CLeicaFDrive::UpdateZPosition(unsigned char async)
{
    leica::Sending how;
    how.type = async ? CSerialCommand::kAsynchronous : CSerialCommand::kSynchronous;
    how.logErrors = !async;
    how.id = kPositionID;
    how.numberReply = true;
    how.timeout = OlderStand() ? 600 : 30;
    leica::Send(*this, leica::Command(OlderStand() ? 50008 : 60010), how);
}

void CLeicaFDrive::UpdateMotionStatus()
{
    if (OlderStand()) {
        itsMoving = false;
        return;
    }
    leica::Sending how;
    how.type = CSerialCommand::kSynchronous;
    how.logErrors = false;
    how.id = kMotionID;
    leica::Send(*this, leica::Command(60011), how);
}

void CLeicaFDrive::ResetZPos(unsigned char async)
{
    CFocusDrive::ResetZPos(async);
    // The last reported position becomes the zero, so the broadcast below carries 0. The motor is
    // not moved by this step.
    itsReference = itsZPosition;
    SInt32 position = SInt32(GetZPosition());
    BroadcastChange(kZPositionChanged, &position);
}

bool CLeicaFDrive::SupportsVelocity()
{
    return itsSmoothMoves && !OlderStand();
}

void CLeicaFDrive::SetSmoothMove(bool on)
{
    itsSmoothMoves = on;
}

long CLeicaFDrive::SpeedValue(long velocity)
{
    // The clamp keeps the result within 0 to 255: a velocity of 11750 gives 1175 and then 255,
    // 1000 gives 100 and then 20, and 50 gives 5 and then 0.
    const long s = std::clamp(std::labs(velocity / 10), 5L, 1175L);
    const long value = (s * 255 - 1275) / 1170;
    return velocity < 0 ? -value : value;
}

void CLeicaFDrive::MoveWithVelocity(long velocity, unsigned char async)
{
    leica::Sending how;
    how.type = async ? CSerialCommand::kAsynchronous : CSerialCommand::kSynchronous;
    // Zero velocity has a command of its own, without a speed value.
    leica::Send(*this, velocity == 0 ? leica::Command(60006) : leica::Command(60004, SpeedValue(velocity)), how);
}

void CLeicaFDrive::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = dynamic_cast<CLeicaCommand*>(provider);
    if (command && reason == kSerialCommandExecuted) {
        if (command->GetID() == kPositionID) {
            // The stand reports absolute units; listeners are sent the position relative to the
            // user's zero.
            itsZPosition = SInt32(command->GetResult());
            SInt32 position = SInt32(GetZPosition());
            BroadcastChange(kZPositionChanged, &position);
        } else if (command->GetID() == kMotionID) {
            CBetterString state;
            command->GetResultString(state);
            // The motion digit is the eighth character; a reply without it says nothing of the motor.
            if (state.length() >= 8 && state.View()[7] >= '0' && state.View()[7] <= '9')
                itsMoving = state.View()[7] != '0';
        }
        return;
    }
    if (command && reason == kSerialCommandFailed)
        return;
    CFocusDrive::ProviderChanged(provider, reason, info);
}
