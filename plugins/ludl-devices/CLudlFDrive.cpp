/*
 * Turns focus moves in tenths of a micrometre into text commands for the controller's B axis, and
 * its replies back into positions. Commands go out through the ludl helpers; the answers to the
 * position and motion questions come back in ProviderChanged, which tells them apart by command
 * ID. The step size has to be set before a move, because at its initial 0 every target converts to
 * step 0. A move that is waited for ends with a position query, while an asynchronous one returns
 * once it is posted.
 */
#include "CLudlFDrive.h"

#include "CLudl.h"
#include "CLudlCommand.h"
#include "CLudlLowLevelVersionCommand.h"
#include "LudlLine.h"
#include "foundation/Failure.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/events/Threads.h"

#include <cmath>

namespace {

enum : UInt8 { kFocusAddress = 3 };

SInt32 TypeOf(unsigned char async)
{
    return async ? CSerialCommand::kAsynchronous : CSerialCommand::kSynchronous;
}

CBetterString WithNumber(const char* head, long value)
{
    CBetterString text(head);
    text += value;
    text += "\r";
    return text;
}

} // namespace

CLudlFDrive::CLudlFDrive(long controller)
    : itsController(controller)
{
    itsID = UInt32('ludl') + UInt32(controller);
    itsName = ludl::Text(gRB, 1);
    if (gModule)
        gModule->AppendDeviceName(itsName, controller);
}

// The drive is registered on its line before anything is sent. An unreadable version does not stop
// the set-up, but an exception from the servo command reaches the caller.
void CLudlFDrive::InitialiseSerialComms()
{
    ludl::RegisterDevice(*this, itsController);
    ReportVersionInfo();
    Servo(true);
}

// With 0.5 µm per step, position 123 becomes 246, then 24.6, then 24 steps; PositionOf(24) gives
// 120, so a round trip can lose part of a step.
long CLudlFDrive::StepsOf(long position) const
{
    if (itsMicronsPerStep == 0)
        return 0;
    return long(std::trunc(std::trunc(double(position) / itsMicronsPerStep) / 10));
}

long CLudlFDrive::PositionOf(long steps) const
{
    return long(std::trunc(double(steps) * (10 * itsMicronsPerStep)));
}

void CLudlFDrive::Move(const CBetterString& text, unsigned char async)
{
    ludl::Sending how;
    how.type = TypeOf(async);
    ludl::Post(*this, text, how);
    if (async)
        return;
    // The position is asked only after the motor has stopped, so that listeners get the resting
    // place and not a point on the way.
    WaitUntilMotorStopped();
    UpdateZPosition(0);
}

void CLudlFDrive::MoveToZPos(long position, unsigned char async)
{
    Move(WithNumber("MOVE B=", StepsOf(position)), async);
}

void CLudlFDrive::MoveByZPos(long distance, unsigned char async)
{
    Move(WithNumber("MOVREL B=", StepsOf(distance)), async);
}

void CLudlFDrive::ResetZPos(unsigned char async)
{
    CFocusDrive::ResetZPos(async);
    ludl::Sending how;
    how.type = TypeOf(async);
    ludl::Post(*this, "HERE B=0\r", how);
}

bool CLudlFDrive::SupportsVelocity()
{
    return itsSmoothMove;
}

void CLudlFDrive::MoveWithVelocity(long velocity, unsigned char async)
{
    ludl::Sending how;
    how.type = TypeOf(async);
    // A velocity of 100 goes out as "SPIN B=500".
    ludl::Post(*this, WithNumber("SPIN B=", 5 * velocity), how);
}

void CLudlFDrive::UpdateZPosition(unsigned char async)
{
    ludl::Sending how;
    how.type = TypeOf(async);
    how.id = kPositionID;
    how.timeout = kPositionTimeout;
    how.logErrors = false;
    ludl::Query(*this, "WHERE B\r", how);
}

void CLudlFDrive::UpdateMotionStatus()
{
    ludl::Sending how;
    how.id = kMotionID;
    how.timeout = kMotionTimeout;
    how.logErrors = false;
    // A failure leaves the motion flag as last read; the wait's own limit ends a drive that no longer answers.
    ludl::Query(*this, "RDSTAT B\r", how);
}

void CLudlFDrive::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = dynamic_cast<CLudlCommand*>(provider);
    if (command && reason == kSerialCommandExecuted) {
        if (command->GetID() == kPositionID) {
            // The answer counts motor steps, so it is converted before listeners see it.
            itsZPosition = SInt32(PositionOf(command->GetResult(1)));
            BroadcastChange(kZPositionChanged, &itsZPosition);
            return;
        }
        if (command->GetID() == kMotionID) {
            // Only bit 0 tells of motion: a status of 3 means moving, 2 means stopped.
            itsMoving = (command->GetResult(1) & 1) != 0;
            return;
        }
    }
    CSerialDevice::ProviderChanged(provider, reason, info);
}

bool CLudlFDrive::SupportsServoModeControl()
{
    return true;
}

void CLudlFDrive::SetServoMode(bool on)
{
    Servo(on);
}

bool CLudlFDrive::GetServoMode()
{
    return itsServoMode;
}

void CLudlFDrive::Servo(bool on)
{
    ludl::Post(*this, on ? "SERVO B=0 B+\r" : "SERVO B-\r");
    // Set after the post, so a command that throws leaves the remembered mode unchanged.
    // GetServoMode returns this memory and does not ask the controller.
    itsServoMode = on;
}

void CLudlFDrive::SetMicronsPerStep(double micronsPerStep)
{
    itsMicronsPerStep = micronsPerStep;
}

void CLudlFDrive::SetSmoothMove(bool smooth)
{
    itsSmoothMove = smooth;
}

void CLudlFDrive::SetFocusFit(long fit)
{
    itsFocusFit = fit;
    // Only travel code 1 switches the servo on again; other codes are just stored.
    if (fit != 1)
        return;
    try {
        Servo(true);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // The servo is set again when the drive is next set up.
    }
}

void CLudlFDrive::GetFirmwareVersion(CBetterString& version)
{
    CLudlCommand query;
    ludl::Ask(*this, query, "VER\r");
    query.GetResultString(version);
}

void CLudlFDrive::ReportVersionInfo()
{
    const CBetterString part = ludl::Text(short(gRB + 3), ludl::kFocusWord);
    double version = 0;
    try {
        CLudlLowLevelVersionCommand query(kFocusAddress);
        SendCommand(&query);
        version = query.GetVersion();
    } catch (const toolbox::ThreadDisposal&) {
        // A thread being disposed of has to keep unwinding, so this exception must not end in the
        // handler below.
        throw;
    } catch (...) {
        version = 0;
    }
    ludl::LogVersion(*this, part, version, itsController);
}
