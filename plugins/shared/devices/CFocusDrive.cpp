/*
 * Keeps the state common to focus drives: the last position read, optional upper and lower limits,
 * and a safe position with a work position to return to. Idle refreshes the stored position about
 * twice a second, and the safe and work logic judges by that stored value, so methods that need
 * the present one call UpdateZPosition first. Velocity, servo mode and motion status have inert
 * defaults here.
 */
#include "shared/devices/CFocusDrive.h"

#include "app/CSessionLog.h"
#include "foundation/CException.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "shared/devices/DeviceManagers.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"

namespace {

// Both count ticks of a sixtieth of a second: half a second between polls, one minute for a motor
// to stop.
enum : UInt32 { kIdleInterval = 30, kMotorTimeLimit = 3600 };
enum : SInt32 { kSafeWindow = 5 };
enum : short { kPollingFailureLevel = 512 };

} // namespace

CFocusDrive::CFocusDrive() = default;

CFocusDrive::~CFocusDrive() = default;

CBetterString* CFocusDrive::GetName()
{
    return &itsName;
}

UInt32 CFocusDrive::GetID()
{
    return itsID;
}

short CFocusDrive::RegisterFocusDrive()
{
    return RegisterWithDeviceManager(kFocusDriveManager, kFocusMsgRegister, this);
}

void CFocusDrive::Idle()
{
    if (TickCount() - itsLastIdleTime <= kIdleInterval)
        return;
    try {
        // Leaves the time of the last poll as it was, so the next idle call tries again without
        // waiting out the interval.
        if (QueueCrowded())
            return;
        UpdateZPosition(1);
        itsLastIdleTime = TickCount();
        itsPollingFailed = false;
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (const CException& failure) {
        // Polling never reports to the user: the next idle call tries again. The log hears of the first failure
        // of a run, so that a drive gone quiet leaves one trace rather than none or thousands.
        if (!itsPollingFailed && gSessionLog) {
            CBetterString line("The z drive ");
            line += itsName;
            line += " could not be read (error ";
            line += long(failure.error);
            line += ").";
            gSessionLog->AddMessage(line, kPollingFailureLevel);
        }
        itsPollingFailed = true;
    }
}

long CFocusDrive::GetZPosition()
{
    return itsZPosition;
}

long CFocusDrive::GetAbsoluteZPosition()
{
    return GetZPosition();
}

bool CFocusDrive::IsMoving()
{
    return itsMoving;
}

// Shifts the stored positions so that they keep their physical places when the present position
// becomes zero. At 200, a safe position of 1000 becomes 800 and an upper limit of 5000 becomes
// 4800. The position itself is not zeroed here.
void CFocusDrive::ResetZPos(unsigned char)
{
    if (itsHasSafePosition) {
        UpdateZPosition(0);
        const long here = GetZPosition();
        // Asked before the safe position moves: afterwards the drive would no longer seem to be at work.
        const bool hadWork = HasWorkPosition();
        SetSafePosition(itsSafePosition - here);
        if (hadWork)
            itsWorkPosition = SInt32(itsWorkPosition - here);
    }
    const long here = GetZPosition();
    if (itsHasUpperLimit)
        SetZUpperLimit(itsUpperLimit - here);
    if (itsHasLowerLimit)
        SetZLowerLimit(itsLowerLimit - here);
}

bool CFocusDrive::SupportsVelocity()
{
    return false;
}

void CFocusDrive::MoveWithVelocity(long, unsigned char) { }

long CFocusDrive::GetZUpperLimit()
{
    return itsUpperLimit;
}

long CFocusDrive::GetZLowerLimit()
{
    return itsLowerLimit;
}

void CFocusDrive::SetZUpperLimit(long limit)
{
    itsHasUpperLimit = true;
    itsUpperLimit = SInt32(limit);
    BroadcastChange(kZUpperLimitChanged, &itsUpperLimit);
}

void CFocusDrive::SetZLowerLimit(long limit)
{
    itsHasLowerLimit = true;
    itsLowerLimit = SInt32(limit);
    BroadcastChange(kZLowerLimitChanged, &itsLowerLimit);
}

// The old value stays stored but no longer counts, so HasUpperLimit must be asked before
// GetZUpperLimit is believed. Dependants receive null instead of a pointer to the limit.
void CFocusDrive::DeleteZUpperLimit()
{
    itsHasUpperLimit = false;
    BroadcastChange(kZUpperLimitChanged, nullptr);
}

void CFocusDrive::DeleteZLowerLimit()
{
    itsHasLowerLimit = false;
    BroadcastChange(kZLowerLimitChanged, nullptr);
}

bool CFocusDrive::HasUpperLimit()
{
    return itsHasUpperLimit;
}

bool CFocusDrive::HasLowerLimit()
{
    return itsHasLowerLimit;
}

long CFocusDrive::GetZMax()
{
    return 9999999;
}

long CFocusDrive::GetZMin()
{
    return -9999999;
}

void CFocusDrive::SetSafePositionHere()
{
    UpdateZPosition(0);
    SetSafePosition(GetZPosition());
}

void CFocusDrive::SetSafePosition(long position)
{
    itsHasSafePosition = true;
    itsSafePosition = SInt32(position);
}

long CFocusDrive::GetSafePosition()
{
    return itsSafePosition;
}

void CFocusDrive::MoveToSafePosition(unsigned char async)
{
    if (!itsHasSafePosition || IsInSafePosition())
        return;
    UpdateZPosition(0);
    // Noted before the move, which would otherwise overwrite the place to return to.
    itsWorkPosition = SInt32(GetZPosition());
    MoveToZPos(itsSafePosition, async);
    // Set after the move is issued, so a move that throws leaves no work position on offer.
    itsAtSafePosition = true;
    try {
        UpdateZPosition(0);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (const CException&) {
        // The move itself went out; the position is read again at the next idle.
    }
}

void CFocusDrive::MoveToWorkPosition(unsigned char async)
{
    if (!HasWorkPosition() || !IsInSafePosition())
        return;
    MoveToZPos(itsWorkPosition, async);
    itsAtSafePosition = false;
}

// The window excludes its ends: for a safe position of 1000, 996 to 1004 count as in it.
bool CFocusDrive::IsInSafePosition()
{
    const long here = GetZPosition();
    return itsSafePosition - kSafeWindow < here && here < itsSafePosition + kSafeWindow;
}

bool CFocusDrive::HasSafePosition()
{
    return itsHasSafePosition;
}

// Asking can change the answer for good: once the stored position is found outside the window, the
// work position is forgotten, even if the drive later returns.
bool CFocusDrive::HasWorkPosition()
{
    if (!IsInSafePosition())
        itsAtSafePosition = false;
    return itsAtSafePosition;
}

bool CFocusDrive::SupportsServoModeControl()
{
    return false;
}

void CFocusDrive::SetServoMode(bool) { }

bool CFocusDrive::GetServoMode()
{
    return false;
}

void CFocusDrive::UpdateMotionStatus()
{
    itsMoving = false;
}

void CFocusDrive::WaitUntilMotorStopped()
{
    const UInt32 deadline = TickCount() + kMotorTimeLimit;
    do {
        // Asked before itsMoving is tested, since the stored flag may be stale.
        UpdateMotionStatus();
        CThread::Yield(0);
        if (TickCount() > deadline) {
            // Cleared first, so IsMoving does not go on answering true after the time limit.
            itsMoving = false;
            Failure(kErrMotorStillMoving, 0);
        }
    } while (itsMoving);
}
