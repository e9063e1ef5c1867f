/*
 * Turns focus moves given in tenths of a micrometre into step commands for one controller and
 * takes position and motion state from its replies. Those come back through ProviderChanged, which
 * tells a status answer from a position answer by class and ID and sets itsMoving or itsZPosition.
 * A synchronous move waits for the motor to stop, while an asynchronous one returns once posted.
 * itsMicronsPerStep scales both what is sent and what is read, so the two conversions must stay
 * each other's inverse.
 */
#include "CPriorFDrive.h"

#include "CPriorCommand.h"
#include "CPriorStatusCommand.h"
#include "CZephraHardware.h"
#include "PriorLine.h"
#include "foundation/CThread.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/events/Threads.h"

#include <algorithm>
#include <cmath>

namespace {

enum : long { kSettleTicks = 3, kEncoderFitted = 4 };

SInt32 TypeOf(unsigned char async)
{
    return async ? CSerialCommand::kAsynchronous : CSerialCommand::kSynchronous;
}

} // namespace

CPriorFDrive::CPriorFDrive(long controller)
    : itsController(controller)
{
    itsID = UInt32('PRIR') + UInt32(controller);
    itsName = prior::Text(gRB, 1);
    if (gModule)
        gModule->AppendDeviceName(itsName, controller);
}

void CPriorFDrive::InitialiseSerialComms()
{
    {
        CPlugLoader own(gModule);
        prior::RegisterDevice(*this, itsController);
    }
    // The drive works without these settings; they are sent again at the next start-up.
    prior::Quietly([this] { SetBacklash(kBacklash); });
    prior::Quietly([this] { SetUnits(1); });
    prior::Quietly([this] { SetReverseFocusDirection(itsReverse); });
    if (SupportsServoModeControl())
        SetServoMode(true);
}

long CPriorFDrive::StepsOf(long position) const
{
    // With a step size of 0.25, position 1000 gives 4000. The moves divide by 10 again and send
    // 400, and ProviderChanged turns a reported 400 back into 400 * 2.5 = 1000.
    return long(std::trunc(double(position) / itsMicronsPerStep));
}

void CPriorFDrive::Move(const CBetterString& text, unsigned char async)
{
    prior::Sending how;
    how.type = TypeOf(async);
    how.waitForIdle = true;
    prior::Post(*this, text, how);
    if (async)
        return;
    // A motor that has not started yet would read as stopped and end the wait too early.
    CThread::SleepTicks(kSettleTicks);
    WaitUntilMotorStopped();
}

void CPriorFDrive::MoveToZPos(long position, unsigned char async)
{
    Move(prior::Line("V,", { StepsOf(position) / 10 }), async);
    // An asynchronous move may still be under way, so the position is left to a query; a
    // synchronous one has waited and takes the requested position as reached.
    if (async) {
        UpdateZPosition(1);
        return;
    }
    itsZPosition = SInt32(position);
    BroadcastChange(kZPositionChanged, &itsZPosition);
}

void CPriorFDrive::MoveByZPos(long distance, unsigned char async)
{
    const long n = StepsOf(distance) / 10;
    // The sign picks the command: with a step size of 0.25, a distance of -1000 gives n = -400 and
    // sends D,400. Zero goes out as D,0.
    Move(n < 1 ? prior::Line("D,", { -n }) : prior::Line("U,", { n }), async);
    UpdateZPosition(async);
}

void CPriorFDrive::ResetZPos(unsigned char async)
{
    CFocusDrive::ResetZPos(async);
    prior::Sending how;
    how.type = TypeOf(async);
    how.waitForIdle = true;
    prior::Post(*this, "PZ,0\r", how);
    UpdateZPosition(1);
}

bool CPriorFDrive::SupportsVelocity()
{
    return true;
}

void CPriorFDrive::MoveWithVelocity(long velocity, unsigned char async)
{
    // At a step size of 0.25, a velocity of 100000 gives 400000, then 4000, which the clamp cuts
    // to 2500; a reversed drive sends -2500.
    long n = long(std::trunc(std::trunc(double(velocity) / itsMicronsPerStep) / 100));
    n = std::clamp(n, long(-kMostVelocity), long(kMostVelocity));
    if (itsReverse)
        n = -n;
    prior::Sending how;
    how.type = TypeOf(async);
    prior::Post(*this, prior::Line("VZ,", { n }), how);
}

void CPriorFDrive::UpdateZPosition(unsigned char async)
{
    prior::Sending how;
    how.type = TypeOf(async);
    how.id = kPositionID;
    how.timeout = kPositionTimeout;
    how.logErrors = false;
    // A failed query leaves the position as last read.
    prior::Quietly([&] { prior::Post(*this, "PZ\r", how); });
}

void CPriorFDrive::UpdateMotionStatus()
{
    // A drive that did not answer is taken as moving: the motor wait's own limit ends one that no longer answers.
    if (!prior::AskStatus(*this))
        itsMoving = true;
}

void CPriorFDrive::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (reason == kSerialCommandExecuted) {
        if (auto* status = dynamic_cast<CPriorStatusCommand*>(provider)) {
            if (status->GetID() == CPriorStatusCommand::kStatusID) {
                itsMoving = status->IsFocusMoving();
                return;
            }
        }
        auto* command = dynamic_cast<CPriorCommand*>(provider);
        if (command && command->GetID() == kPositionID) {
            // A reply that is no number leaves the position as it was.
            if (const std::optional<long> steps = prior::IntegerOf(command->GetReplyString())) {
                itsZPosition = SInt32(std::trunc(double(*steps) * (10 * itsMicronsPerStep)));
                BroadcastChange(kZPositionChanged, &itsZPosition);
            }
            return;
        }
    }
    CSerialDevice::ProviderChanged(provider, reason, info);
}

bool CPriorFDrive::SupportsServoModeControl()
{
    try {
        CPriorCommand encoder;
        prior::Query(*this, &encoder, "ENCODER\r", prior::Sending {});
        // An empty result does not equal kEncoderFitted, so a reply that is no number counts as no
        // encoder.
        return prior::IntegerOf(encoder.GetReplyString()) == kEncoderFitted;
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        return false;
    }
}

void CPriorFDrive::SetServoMode(bool on)
{
    CPriorCommand servo;
    prior::Query(*this, &servo, on ? "SERVO 4\r" : "SERVO 0\r", prior::Sending {});
    // Not reached when the query throws, so the flag then keeps its old value.
    itsServoMode = on;
}

bool CPriorFDrive::GetServoMode()
{
    return itsServoMode;
}

// Zero, negative, infinite and NaN sizes are ignored and the earlier size stays.
void CPriorFDrive::SetMicronsPerStep(double micronsPerStep)
{
    // A step of no size would make every position infinitely many steps.
    if (micronsPerStep > 0 && std::isfinite(micronsPerStep))
        itsMicronsPerStep = micronsPerStep;
}

void CPriorFDrive::SetBacklash(long steps)
{
    prior::Post(*this, prior::Line("ZBL,", { steps }));
    prior::Post(*this, "BLZJ 0\r");
}

void CPriorFDrive::SetUnits(long units)
{
    prior::Post(*this, prior::Line("SSZ,", { units }));
    SetReverseFocusDirection(itsReverse);
}

void CPriorFDrive::SetReverseFocusDirection(bool reverse)
{
    // Stored before the controller is asked, so MoveWithVelocity and the next start-up use the new
    // direction even if this query fails.
    itsReverse = reverse;
    CPriorCommand direction;
    prior::Query(*this, &direction, reverse ? "ZD,-1\r" : "ZD,1\r", prior::Sending {});
}
