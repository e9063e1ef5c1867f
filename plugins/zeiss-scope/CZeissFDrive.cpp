/*
 * Moves a stand's focus over its serial line and keeps the last position read. InitStage picks the
 * address, reads the versions and the step size, and settles the zero, on which the moves then
 * depend. Positions are asked for by UpdateZPosition and arrive in ProviderChanged, which divides
 * motor steps by itsScale; GetZPosition takes itsZeroOffset off to give the user's value. Absolute
 * moves split on itsNewerFocusType: one command, or the approach and correction of MoveOlderDrive,
 * built on SendMoveToZPos. Idle polls the position and repeats a slow move that is still wanted.
 */
#include "CZeissFDrive.h"

#include "CZeissCommand.h"
#include "CZeissHardware.h"
#include "ZeissLine.h"
#include "app/CSessionLog.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/Preferences.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"
#include "toolbox/storage/MacMemory.h"
#include "views/BusyCursors.h"

#include <cmath>
#include <cstdlib>

namespace {

enum : long { kAxioskopStand = 4, kLvStand = 2 };
enum : short { kStepSizeLine = 6 };
enum : SInt32 { kSyncMoveSettleTicks = 5, kAxioskopMoveDelay = 13, kVelocityDelay = 3 };

long Nearest(double value)
{
    return std::lround(value);
}

SInt32 TypeOf(unsigned char async)
{
    return async ? CSerialCommand::kAsynchronous : CSerialCommand::kSynchronous;
}

void SendSync(CSerialDevice& device, const CBetterString& text)
{
    zeiss::Send(device, text);
}

} // namespace

CZeissFDrive::CZeissFDrive()
{
    itsID = zeiss::kSignature;
    itsName = zeiss::Text(gRB, zeiss::kFocusNameItem);
}

CZeissFDrive::~CZeissFDrive()
{
    // An exception that left a destructor would end the program, so a failure to store is dropped
    // here.
    try {
        StoreZero();
    } catch (...) {
        // The stored zero stays as it was.
    }
}

long CZeissFDrive::StandType()
{
    return gModule ? gModule->GetMicroscopeType() : CZeissHardware::kUnknownStand;
}

CBetterString CZeissFDrive::Addressed(const char* body) const
{
    CBetterString text = itsAddress;
    text += body;
    return text;
}

void CZeissFDrive::InitialiseSerialComms()
{
    zeiss::RegisterClassicDevice(*this, zeiss::kFocusNameItem);
    InitStage();
}

bool CZeissFDrive::CheckComms()
{
    try {
        CZeissCommand probe;
        zeiss::Ask(*this, probe, Addressed("Zr1\r"));
        return true;
    } catch (const toolbox::ThreadDisposal&) {
        // Rethrown ahead of the catch-all, which would otherwise swallow the disposal and report
        // it as a stand that does not answer.
        throw;
    } catch (...) {
        return false;
    }
}

void CZeissFDrive::InitStage()
{
    try {
        // The order matters: the address prefixes the version queries, the focus type they yield
        // decides how ReadStepSize asks, and RestoreZero needs the final scale because the
        // position it reads is divided by it.
        const long stand = StandType();
        itsAddress = stand == kAxioskopStand ? "HP" : "FP";
        UpdateVersion();
        if (stand == kLvStand)
            itsScale = 4.0;
        else if (stand == kAxioskopStand)
            itsScale = ReadAxioskopStepSize();
        else
            itsScale = ReadStepSize();
        if (stand != kAxioskopStand)
            SendSync(*this, "FPZM2,1\r");
        RestoreZero();
        SetPrecisionMove(true);
        if (gSessionLog) {
            CBetterString line = zeiss::Text(short(gRB + 5), kStepSizeLine);
            line.Replace("%1", itsFocusType);
            // The scale is in steps per tenth of a micrometre, so this is the step size in
            // nanometres: a scale of 4 gives 25.
            line.Replace("%2", CBetterString().SetFromDouble(100.0 / itsScale, CBetterString::kGeneralFormat, 0));
            gSessionLog->AddMessage(line, CZeissHardware::kLogInfo);
        }
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // What was read so far stays; the next time the stand comes online reads it again.
    }
}

void CZeissFDrive::UpdateVersion()
{
    // Cleared first, so that a failed query leaves 0, which SendSlowMove takes for firmware older
    // than 1.13.
    itsFirmware = 0.0;
    CBetterString firmware = zeiss::AskText(*this, Addressed("Tv1\r"));
    firmware.StripFirst(4);
    firmware.Strip(3, ' ');
    itsFirmware = double(firmware);
    // The application version names the focus type.
    itsFocusType = zeiss::AskText(*this, Addressed("Tv0\r"));
    itsFocusType.Strip(3, ' ');
    itsNewerFocusType = itsFocusType.StartsWith("ZM") ? 1 : 0;
}

double CZeissFDrive::ReadStepSize()
{
    if (itsNewerFocusType) {
        // The reply is the scale times 10000: hexadecimal 9C40 is 40000, a scale of 4.
        const double steps = double(zeiss::AskHex(*this, "FPZpm\r")) / 10000.0;
        // A step size of nothing would put every position at infinity.
        return steps > 0 ? steps : itsScale;
    }
    // Older drives have two scales: 4 if the last query answers 1, otherwise 2, which also stands
    // when the exchange fails.
    double scale = 2.0;
    try {
        SendSync(*this, "FPAX0,0\rFPAX1,31\r");
        if (zeiss::AskNumber(*this, "FPAx\r") == 1)
            scale = 4.0;
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
    }
    return scale;
}

double CZeissFDrive::ReadAxioskopStepSize()
{
    double scale = 100.0 / 81.0;
    try {
        SendSync(*this, "HPAX6,255\rHPAX0,64\rHPAX1,23\r");
        const long answer = zeiss::AskHex(*this, "HPAx\r");
        // The answer is a step size in nanometres, so 50 gives a scale of 2. An answer of 255,
        // zero or less keeps the default of 81 nm.
        if (answer != 255 && answer > 0)
            scale = 100.0 / double(answer);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
    }
    return scale;
}

void CZeissFDrive::RestoreZero()
{
    if (const std::optional<long> stored = zeiss::StoredFocusPosition(kZeroRecord)) {
        UpdateZPosition(0);
        // Chosen so that the present position reads as the stored one: at 5000 with 1200 stored,
        // the offset is 3800 and GetZPosition returns 1200. Without a record the offset is left
        // alone.
        itsZeroOffset = itsZPosition - *stored;
    }
    itsZeroKnown = true;
}

void CZeissFDrive::StoreZero()
{
    // If either flag is missing, the offset and position may be mere initial values, and writing
    // them would overwrite a good record.
    if (itsZeroKnown && itsPositionRead)
        zeiss::StoreFocusZero(kZeroRecord, itsZeroOffset, GetZPosition());
}

long CZeissFDrive::GetZPosition()
{
    return itsZPosition - itsZeroOffset;
}

long CZeissFDrive::GetAbsoluteZPosition()
{
    return itsZPosition;
}

void CZeissFDrive::UpdateZPosition(unsigned char async)
{
    // One position query at a time; a call made while another is outstanding sends nothing.
    if (itsPositionQueryPending)
        return;
    // Set before sending, because the answer to a synchronous query reaches ProviderChanged before
    // SendCommand returns: callers read itsZPosition straight afterwards.
    itsPositionQueryPending = true;
    auto* query = new CZeissCommand;
    query->SetCommandString(Addressed("Zp\r"));
    query->SetID(kPositionID);
    query->SetAutoDelete(true);
    query->SetLogErrors(false);
    query->SetReplyForm(CZeissCommand::kHexReply);
    query->SetType(TypeOf(async));
    try {
        SendCommand(query);
    } catch (...) {
        // A query that could not be sent brings no outcome to clear the flag, and a flag left set
        // would block later position queries.
        itsPositionQueryPending = false;
        throw;
    }
}

void CZeissFDrive::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = dynamic_cast<CZeissCommand*>(provider);
    if (command && command->GetID() == kPositionID
        && (reason == kSerialCommandExecuted || reason == kSerialCommandFailed)) {
        itsPositionQueryPending = false;
        if (reason == kSerialCommandExecuted) {
            // At a scale of 4, a reply of 000190 is 400 steps, or position 100, which is 10
            // micrometres. The offset is not applied here, so itsZPosition stays absolute.
            itsZPosition = SInt32(Nearest(double(command->GetHexResult()) / itsScale));
            itsPositionRead = true;
            if (itsBroadcastPositions) {
                SInt32 relative = SInt32(GetZPosition());
                BroadcastChange(kZPositionChanged, &relative);
            }
        }
        return;
    }
    // Outcomes of the drive's other commands end here and are not passed to the base class.
    if (reason == kSerialCommandExecuted || reason == kSerialCommandFailed)
        return;
    CFocusDrive::ProviderChanged(provider, reason, info);
}

void CZeissFDrive::UpdateMotionStatus()
{
    const char* body = StandType() == kAxioskopStand ? "Zs\r" : "Zt\r";
    // Bit 0 of the status says that the motor is running; the other bits are ignored.
    itsMoving = (zeiss::AskNumber(*this, Addressed(body), CZeissCommand::kZeissTimeout) & 1) != 0;
}

void CZeissFDrive::UpdateMotorStatus()
{
    itsMotorStatus = zeiss::AskNumber(*this, Addressed("Zm1\r"), CZeissCommand::kZeissTimeout);
}

void CZeissFDrive::WaitUntilMotorStopped()
{
    const UInt32 start = TickCount();
    for (;;) {
        UpdateMotionStatus();
        if (!itsMoving)
            return;
        if (TickCount() - start > UInt32(kMotorStopTicks)) {
            // After 900 ticks, about 15 seconds, the drive is no longer shown as moving, and the
            // caller gets a failure instead of waiting forever.
            itsMoving = false;
            Failure(kErrSerialBusy, 0);
        }
        CThread::Yield(0);
    }
}

bool CZeissFDrive::IsInSafePosition()
{
    UpdateMotorStatus();
    // The tolerance is 5 micrometres when bit 1 or 2 of the motor status is set, otherwise half a
    // micrometre. Both bounds are exclusive: around 1000 with a tolerance of 5, positions 996 to
    // 1004 pass. The position is the last one read, not a fresh one.
    const long tolerance = (itsMotorStatus & 6) ? 50 : 5;
    const long here = GetZPosition();
    return itsSafePosition - tolerance < here && here < itsSafePosition + tolerance;
}

void CZeissFDrive::SetEnableLimits(bool on)
{
    if (StandType() == kAxioskopStand)
        return;
    if (itsNewerFocusType)
        SendSync(*this, on ? "FPZF+0010\r" : "FPZF-0010\r");
    else
        SendSync(*this, on ? "FPZM5,1\r" : "FPZM5,0\r");
}

void CZeissFDrive::SetEnableParfocality(bool on)
{
    if (StandType() == kAxioskopStand)
        return;
    SendSync(*this, on ? "FPZM6,1\r" : "FPZM6,0\r");
}

void CZeissFDrive::SetPrecisionMove(bool on)
{
    if (itsNewerFocusType)
        SendSync(*this, on ? "FPZFM2\r" : "FPZFM0\r");
}

void CZeissFDrive::MoveToZPos(long position, unsigned char async)
{
    SetWatchCursor();
    // Older drives finish the whole move before returning, whatever async says, since each
    // correction depends on the position reached.
    if (!itsNewerFocusType) {
        MoveOlderDrive(position + itsZeroOffset);
        return;
    }
    CBetterString text = "FPZT";
    // The stand wants absolute motor steps: position 100 with an offset of 50 and a scale of 4 is
    // 600 steps, sent as FPZT000258.
    CZeissCommand::AddHexValue(Nearest(double(position + itsZeroOffset) * itsScale), text);
    text += "\r";
    zeiss::Sending how;
    how.type = TypeOf(async);
    zeiss::Send(*this, text, how);
    if (!async) {
        WaitUntilMotorStopped();
        UpdateZPosition(0);
    }
}

void CZeissFDrive::MoveOlderDrive(long target)
{
    // Keeps listeners from being told of the intermediate positions; each way out sets it again.
    itsBroadcastPositions = false;
    try {
        UpdateZPosition(0);
        const long approach = Nearest(double(target - kApproachUnits) * itsScale);
        // The final move must come from below. A drive already at most 40 units under the target
        // can start where it is; any other first goes to 40 units below, so for target 1000 at a
        // scale of 4 to 3840 steps.
        if (itsZPosition > target || itsZPosition < target - kApproachUnits)
            SendMoveToZPos(approach, 0);
        UpdateZPosition(0);
        const long final = Nearest(double(target) * itsScale);
        long steps = final;
        for (long c = kMoveAttempts; c >= 1 && itsZPosition != target; --c) {
            // Each try aims one step higher than the last. With c counting down from 30, the tries
            // at 29, 24, 19 and so on back off to the approach point first and start again from
            // the computed step, so the creep stays within four steps of it.
            if (c % 5 == 4) {
                SendMoveToZPos(approach, 0);
                steps = final;
            }
            SendMoveToZPos(steps, 0);
            UpdateZPosition(0);
            ++steps;
        }
        if (itsZPosition != target)
            Failure(gRB, 0);
        itsBroadcastPositions = true;
        // Read once more with broadcasting on, so that listeners learn the final position.
        UpdateZPosition(0);
    } catch (const toolbox::ThreadDisposal&) {
        itsBroadcastPositions = true;
        throw;
    } catch (...) {
        itsBroadcastPositions = true;
        try {
            // Posted without waiting, so that listeners still learn where the drive stopped while
            // the original failure goes on to the caller.
            UpdateZPosition(1);
        } catch (const toolbox::ThreadDisposal&) {
            throw;
        } catch (...) {
        }
        throw;
    }
}

void CZeissFDrive::SendMoveToZPos(long steps, unsigned char async)
{
    const long stand = StandType();
    const long targetUnits = Nearest(double(steps) / itsScale);
    UpdateZPosition(0);
    const long distance = std::labs(long(itsZPosition) - targetUnits);
    CBetterString text;
    // For moves under 11 units, value 34 is read, raised for the move and put back in the same
    // command text: 255 for a distance of 0 or 1, 180 for 2 to 10.
    if (distance < 11 && stand != kAxioskopStand) {
        const long gain = zeiss::AskNumber(*this, "FPZr34\r", CZeissCommand::kZeissTimeout);
        text = distance < 2 ? "FPZR34,255\rFPZT" : "FPZR34,180\rFPZT";
        CZeissCommand::AddHexValue(steps, text);
        text += "\rFPZR34,";
        text += gain;
    } else {
        text = Addressed("ZT");
        CZeissCommand::AddHexValue(steps, text);
    }
    text += "\r";
    zeiss::Sending how;
    how.type = TypeOf(async);
    how.delay = stand == kAxioskopStand ? kAxioskopMoveDelay : 0;
    zeiss::Send(*this, text, how);
    if (!async) {
        CThread::SleepTicks(kSyncMoveSettleTicks);
        WaitUntilMotorStopped();
    }
}

void CZeissFDrive::MoveByZPos(long distance, unsigned char async)
{
    // Read first, so that the distance is added to where the drive is now and not to the last
    // poll.
    UpdateZPosition(0);
    MoveToZPos(GetZPosition() + distance, async);
}

void CZeissFDrive::ResetZPos(unsigned char async)
{
    CFocusDrive::ResetZPos(async);
    // The last position read becomes the zero, so the value broadcast below is 0. Marking the zero
    // as known lets the destructor store it.
    itsZeroOffset = itsZPosition;
    itsZeroKnown = true;
    SInt32 relative = SInt32(GetZPosition());
    BroadcastChange(kZPositionChanged, &relative);
}

bool CZeissFDrive::SupportsVelocity()
{
    return true;
}

void CZeissFDrive::MoveWithVelocity(long velocity, unsigned char async)
{
    itsVelocityMove = velocity != 0;
    const long steps = long(double(velocity) * itsScale);
    if (itsNewerFocusType)
        MoveWithZGVelocity(steps, async);
    else if (StandType() == kAxioskopStand)
        MoveWithNormalVelocity(velocity, async);
    else
        MoveWithSlowVelocity(steps, async);
}

void CZeissFDrive::MoveWithZGVelocity(long steps, unsigned char async)
{
    zeiss::Sending how;
    how.type = TypeOf(async);
    if (steps == 0) {
        zeiss::Send(*this, Addressed("ZSS\r"), how);
        return;
    }
    CBetterString speed = Addressed("ZG");
    // The speed goes out as a magnitude, and the sign only picks the ZS+ or ZS- that follows: 1000
    // steps give 16777, sent as ZG004189.
    CZeissCommand::AddHexValue(long(std::fabs(double(steps)) / 0.0596046), speed);
    speed += "\r";
    zeiss::Sending delayed = how;
    delayed.delay = kVelocityDelay;
    zeiss::Send(*this, speed, delayed);
    zeiss::Send(*this, Addressed(steps > 0 ? "ZS+\r" : "ZS-\r"), how);
}

void CZeissFDrive::MoveWithNormalVelocity(long velocity, unsigned char async)
{
    CBetterString text = Addressed("ZIV");
    // Integer division cuts towards zero: 20000 gives 128, while anything between -156 and 156
    // gives 0.
    text += long(velocity * 128 / 20000);
    text += "\r";
    zeiss::Sending how;
    how.type = TypeOf(async);
    how.delay = kVelocityDelay;
    zeiss::Send(*this, text, how);
}

long CZeissFDrive::SlowMoveSpeed(double d)
{
    // The code falls as the speed rises: 50 gives 23, 100 gives 21, 1000 gives 16, and above 4000
    // it stays at 1. Speeds below 0.1 share the code 2018, which also avoids dividing by zero.
    if (d <= 100) {
        if (d >= double(0.1f))
            return long(200.0 / d + 19.0);
        return long(1999.999970197678 + 19.0);
    }
    if (d <= 4000)
        return long(21.0 - d / 200.0);
    return 1;
}

void CZeissFDrive::MoveWithSlowVelocity(long steps, unsigned char async)
{
    const long direction = steps > 0 ? 1 : steps < 0 ? -1 : 0;
    // A stop needs no speed, only the zero move sent below. Otherwise the speed goes first: 1000
    // steps give a code of 21, sent as ZJV0015.
    if (steps != 0) {
        CBetterString text = Addressed("ZJV");
        CZeissCommand::AddHexValue(SlowMoveSpeed(std::fabs(double(steps)) / 10.0), text, 4);
        text += "\r";
        zeiss::Sending how;
        how.type = TypeOf(async);
        how.delay = kVelocityDelay;
        zeiss::Send(*this, text, how);
    }
    SendSlowMove(direction, async);
}

void CZeissFDrive::SendSlowMove(long direction, unsigned char async)
{
    const char* body = "ZJ000000\r";
    if (direction > 0)
        body = itsFirmware >= 1.13 ? "ZJ7FFFFF\r" : "ZJ7EFFFF\r";
    else if (direction < 0)
        body = "ZJFFFFFF\r";
    // Remembered for Idle, which sends the move again on each poll until a direction of 0 is
    // recorded.
    itsSlowMoveDirection = direction;
    zeiss::Sending how;
    how.type = TypeOf(async);
    how.priority = kSlowMovePriority;
    zeiss::Send(*this, Addressed(body), how);
}

void CZeissFDrive::Idle()
{
    // Polls about six times a second during a velocity move and twice a second otherwise. The
    // unsigned difference stays right when the tick count wraps.
    const UInt32 interval = itsVelocityMove ? 10 : 30;
    const UInt32 now = TickCount();
    if (now - itsLastIdleTime <= interval)
        return;
    try {
        if (gModule && gModule->GetOnline()) {
            UpdateZPosition(1);
            if (itsSlowMoveDirection != 0 && !itsNewerFocusType && StandType() != kAxioskopStand)
                SendSlowMove(itsSlowMoveDirection, 1);
        }
        itsLastIdleTime = now;
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // The next pass asks again.
    }
}
