/*
 * Moves the XY stage, follows its position and motion, and calibrates its travel. Commands go out
 * on the shared line, and ProviderChanged turns finished position queries and status commands into
 * itsPosition and itsInMotion. WaitUntilMotorsStopped builds on that by sending synchronous status
 * commands and rereading the flag. Calibration spins to both ends, puts the controller's origin at
 * the lower one and returns to the start. The record loaded at set-up and saved at destruction
 * carries the position and the range from one session to the next.
 */
#include "CASIStageDevice.h"

#include "ASILine.h"
#include "CASICommand.h"
#include "CASIDevices.h"
#include "CASIStatusCommand.h"
#include "controls/CProgress.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/devices/StageRecord.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"
#include "views/BusyCursors.h"
#include "views/QXModalDialog.h"

#include <cmath>

namespace {

enum : short { kUserCancelled = -128, kProgressTexts = 2 };
// Controller units per unit of the stage manager's velocities.
constexpr double kVelocityScale = 11.72;

SInt32 SyncType(bool wait)
{
    return wait ? CSerialCommand::kSynchronous : CSerialCommand::kAsynchronous;
}

// A progress step of the calibration: -128 when the user stopped it.
void Step(CProgress& progress, long value, short text)
{
    // A text of 0 leaves the message that is already showing.
    if (text)
        progress.SetIndMessage(short(gRB + kProgressTexts), text);
    if (!progress.Update(value))
        Failure(kUserCancelled, 0);
}

// Runs an action whose failure the caller can live without; only the disposal of the thread passes
// through.
template <class Action> void Quietly(Action action)
{
    try {
        action();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // The stage keeps what it last knew; the next query or move tries again.
    }
}

} // namespace

CASIStageDevice::CASIStageDevice(long index)
    : CStageDevice(UInt32('ASId') + UInt32(index))
{
    Str255 name;
    asi::Text(gRB, asi::kStageName).GetPStr(name);
    SetName(name);
}

CASIStageDevice::~CASIStageDevice()
{
    // An exception leaving a destructor would end the program, so this handler lets nothing out,
    // not even the disposal of a thread.
    try {
        SavePrefs();
    } catch (...) {
        // The record is lost, the stage goes all the same.
    }
}

void CASIStageDevice::InitialiseSerialComms()
{
    asi::RegisterDevice(*this, asi::kDeviceLine);
    // A failed registration reaches the caller, a failed load or query does not. The record comes
    // first because it may renumber the controller's position, which the query should then read.
    Quietly([this] {
        LoadPrefs();
        UpdatePosition(true);
    });
}

bool CASIStageDevice::CheckComms()
{
    return CheckCommsError() == 0;
}

short CASIStageDevice::CheckCommsError()
{
    try {
        CASICommand status;
        // The reply is not looked at: a command that completes is proof enough, and one that fails
        // supplies the error number to return.
        asi::Ask(*this, status, "RDSBYTE X\r");
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (const CException& failure) {
        return short(failure.error);
    }
    return 0;
}

void CASIStageDevice::GetMaxStageCoordinates(XYStagePoint* point)
{
    *point = itsMaximum;
}

double CASIStageDevice::GetMicronsPerUnit()
{
    return itsMicronsPerUnit;
}

void CASIStageDevice::SetMicronsPerUnit(double micronsPerUnit)
{
    itsMicronsPerUnit = micronsPerUnit;
}

bool CASIStageDevice::StageInMotion()
{
    return itsInMotion;
}

void CASIStageDevice::MoveStageTo(XYStagePoint* point, long mode)
{
    MoveStageTo(point, mode, nullptr);
}

void CASIStageDevice::MoveStageTo(XYStagePoint* point, long mode, CProgress* progress)
{
    asi::Sending how;
    how.type = SInt32(mode);
    asi::Post(*this, asi::TwoNumbers("MOVE X=", point->x, " Y=", point->y), how);
    // Set here because no status has been asked since the move went out. After an asynchronous
    // move the flag stays set until a status command clears it.
    itsInMotion = true;
    if (mode != CSerialCommand::kSynchronous)
        return;
    WaitUntilMotorsStopped(progress);
    // The target is taken as the position reached, without asking; after an asynchronous move the
    // position poll supplies it instead.
    SendNewPosition(point);
}

void CASIStageDevice::MoveStageRel(XYStagePoint* distance, long mode)
{
    asi::Sending how;
    how.type = SInt32(mode);
    asi::Post(*this, asi::TwoNumbers("MOVREL X=", distance->x, " Y=", distance->y), how);
    if (mode == CSerialCommand::kSynchronous)
        WaitUntilMotorsStopped(nullptr);
}

void CASIStageDevice::SetHere(XYStagePoint* point)
{
    asi::Post(*this, asi::TwoNumbers("HERE X=", point->x, " Y=", point->y));
    // HERE renumbers the spot where the stage stands without moving it, so the stored position has
    // to change with it.
    SendNewPosition(point);
}

void CASIStageDevice::Halt()
{
    Quietly([this] {
        CASICommand halt;
        asi::Ask(*this, halt, "HALT\r");
    });
}

void CASIStageDevice::Spin(long vx, long vy, long type)
{
    Quietly([&] {
        asi::Sending how;
        how.type = SInt32(type);
        asi::Post(*this, asi::TwoNumbers("SPIN X=", vx, " Y=", vy), how);
    });
}

void CASIStageDevice::SetVelocity(long x, long y, long wait)
{
    // The quotient is cut towards zero: 1000 gives 85, -1000 gives -85, and a velocity smaller
    // than 11.72 either way gives 0.
    Spin(long(std::trunc(double(x) / kVelocityScale)), long(std::trunc(double(y) / kVelocityScale)), wait);
    UpdateMotionStatus();
}

void CASIStageDevice::WaitUntilMotorsStopped(CProgress* progress)
{
    const UInt32 deadline = TickCount() + kMoveTimeLimit;
    // Gives the motors time to start; a status taken too early could show them at rest and end the
    // wait before the move.
    CThread::SleepTicks(kSettleTicks);
    do {
        UpdateMotionStatus();
        CThread::Yield(0);
        // Updating with the last value leaves the bar where it is and only finds out whether the
        // user stopped.
        if (progress && !progress->Update(progress->GetLastValue()))
            Failure(kUserCancelled, 0);
        // The signed difference survives a wrap of the tick count: with a deadline of 0x10 and a
        // count of 0xFFFFFFF0 it is -32, so the wait goes on, where a plain comparison would
        // already report a timeout.
        if (SInt32(TickCount() - deadline) > 0)
            Failure(kErrSerialBusy, 0);
    } while (StageInMotion());
}

void CASIStageDevice::UpdatePosition(bool asynchronous)
{
    asi::Sending how;
    how.type = SyncType(!asynchronous);
    how.id = kPositionID;
    how.logErrors = false;
    asi::Query(*this, "WHERE X Y\r", how);
}

void CASIStageDevice::UpdateMotionStatus()
{
    Quietly([this] {
        auto* status = new CASIStatusCommand;
        status->SetCommandString("STATUS\r");
        // Synchronous, because WaitUntilMotorsStopped reads itsInMotion straight after this call.
        // If the query fails the flag keeps its value, and a wait then runs on until a later
        // status or its deadline.
        status->SetType(CSerialCommand::kSynchronous);
        status->SetLogErrors(false);
        status->SetAutoDelete(true);
        SendCommand(status);
    });
}

void CASIStageDevice::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (reason == kSerialCommandExecuted) {
        // Status commands are recognised by their type and position queries by their ID; whatever
        // else arrives goes to the base class.
        if (auto* status = dynamic_cast<CASIStatusCommand*>(provider)) {
            itsInMotion = status->MotorMoving();
            return;
        }
        auto* command = dynamic_cast<CASICommand*>(provider);
        if (command && command->GetID() == kPositionID) {
            XYStagePoint reported { SInt32(command->GetResult(1)), SInt32(command->GetResult(2)) };
            SendNewPosition(&reported);
            return;
        }
    }
    CSerialDevice::ProviderChanged(provider, reason, info);
}

void CASIStageDevice::SendNewPosition(XYStagePoint* point)
{
    // Polling a stage at rest therefore sends its listeners nothing.
    if (point->x == itsPosition.x && point->y == itsPosition.y)
        return;
    itsPosition = *point;
    BroadcastChange(kStagePositionChanged, &itsPosition);
}

void CASIStageDevice::GetStagePosition(XYStagePoint* point)
{
    // Waits for a fresh reading. Query swallows a failure, so the caller then gets the last known
    // position.
    UpdatePosition(false);
    *point = itsPosition;
}

void CASIStageDevice::Idle()
{
    if (TickCount() - itsLastPositionPoll <= kPositionPoll)
        return;
    Quietly([this] { UpdatePosition(true); });
    // Noted whether or not the query went out, so a failing line is tried once an interval and not
    // on every pass.
    itsLastPositionPoll = TickCount();
}

void CASIStageDevice::LoadPrefs()
{
    const std::optional<StageRecord> stored = StageRecord::Load(kRecordType, gRB);
    // Without a record the stage stays uncalibrated and keeps its default range.
    if (!stored)
        return;
    itsMaximum = stored->maximum;
    itsCalibrated = true;
    XYStagePoint here = stored->position;
    // Tells the controller that the stage stands where it stood when the record was saved, which
    // holds as long as nothing moved it in between.
    SetHere(&here);
}

void CASIStageDevice::SavePrefs()
{
    // LoadPrefs takes the presence of a record as proof of calibration, so an uncalibrated stage
    // must not write one.
    if (itsCalibrated)
        StageRecord { itsPosition, itsMaximum }.Save(kRecordType, gRB);
}

void CASIStageDevice::CalibrateStage()
{
    CPlugLoader own(gModule);
    if (QXAlert(gRB) != 1)
        return;
    SetWatchCursor();
    CProgress progress(100, short(gRB + kProgressTexts), 1, 0, 0);
    CalibrateWith(progress);
}

void CASIStageDevice::CalibrateWith(CProgress& progress)
{
    CPlugLoader own(gModule);
    // RunCalibration overwrites both values, so they are kept here for the handler to put back.
    const Boolean wasCalibrated = itsCalibrated;
    const XYStagePoint oldMaximum = itsMaximum;
    // How far the calibration moved the controller's origin: undone when it does not finish.
    XYStagePoint shift { 0, 0 };
    try {
        RunCalibration(progress, shift);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (const CException& failure) {
        // A spin may still be running, and the position read below is only of use once the stage
        // has been told to stop.
        Halt();
        Quietly([&] {
            if (shift.x == 0 && shift.y == 0)
                return;
            UpdatePosition(false);
            // With the lower end at -5000 in the old numbers, a stage that now reads 1200 stands
            // at -3800 in them.
            XYStagePoint old { itsPosition.x + shift.x, itsPosition.y + shift.y };
            SetHere(&old);
        });
        itsCalibrated = wasCalibrated;
        itsMaximum = oldMaximum;
        // The stage manager hears that the calibration is over, as it heard that it began.
        BroadcastChange(kStageCalibrationFinished, nullptr);
        if (failure.error != kUserCancelled)
            throw;
    }
}

XYStagePoint CASIStageDevice::SpinToEnd(long velocity)
{
    // Equal velocities on both axes drive the stage towards a corner. The spin is sent without
    // waiting, as the next call follows the motors itself.
    Spin(velocity, velocity, CSerialCommand::kAsynchronous);
    WaitUntilMotorsStopped(nullptr);
    CThread::SleepTicks(kLimitPause);
    UpdatePosition(false);
    return itsPosition;
}

void CASIStageDevice::RunCalibration(CProgress& progress, XYStagePoint& shift)
{
    Step(progress, 5, 5);
    BroadcastChange(kStageCalibrationStarting, nullptr);
    // A fresh reading, because the way back is worked out from this point.
    UpdatePosition(false);
    const XYStagePoint start = itsPosition;

    Step(progress, 10, 2);
    const XYStagePoint lower = SpinToEnd(-kCalibrationSpin);
    XYStagePoint origin { 0, 0 };
    SetHere(&origin);
    // Set only after SetHere has gone through: if that fails, shift is still zero and the handler
    // leaves the origin alone.
    shift = lower;

    Step(progress, 40, 3);
    // Measured from the new origin, so the upper end is also the length of the travel.
    const XYStagePoint maximum = SpinToEnd(kCalibrationSpin);

    Step(progress, 70, 4);
    // The start in the new numbers: with start x at 2000 and the lower end at -5000 the stage goes
    // back to 7000.
    XYStagePoint back { start.x - lower.x, start.y - lower.y };
    MoveStageTo(&back, CSerialCommand::kSynchronous, &progress);

    // The stage is back where it started, in numbers from the lower corner.
    Step(progress, 95, 6);
    itsMaximum = maximum;
    itsCalibrated = true;
    // Zero tells CalibrateWith that there is no origin to put back.
    shift = { 0, 0 };
    BroadcastChange(kStageCalibrationFinished, nullptr);
    progress.Complete();
}
