/*
 * Drives an XY stage through text commands: absolute and relative moves, continuous spinning,
 * position and motion queries, and a calibration that measures the travel. Queries do not return
 * values; their answers arrive in ProviderChanged, which sorts them by command ID into itsPosition
 * and the two motion flags, and the waiting methods then read those. Speed commands are put off by
 * a pending flag until the next move. Without smooth motion a requested velocity is turned into
 * small relative moves by Idle. The position and the measured maximum are loaded at set-up and
 * saved on destruction.
 */
#include "CLudlXYStage.h"

#include "CLudl.h"
#include "CLudlCommand.h"
#include "CLudlLowLevelVersionCommand.h"
#include "LudlLine.h"
#include "app/CSessionLog.h"
#include "controls/CProgress.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/devices/StageRecord.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"
#include "views/BusyCursors.h"
#include "views/QXModalDialog.h"

#include <algorithm>
#include <cmath>

namespace {

enum : short { kUserCancelled = -128 };
enum : SInt32 { kHaltPriority = 200 };
// Meant to lie beyond the end of the travel, so that a calibration move runs until the stage can
// go no further.
enum : SInt32 { kFarAway = 4000000 };

SInt32 SyncType(bool wait)
{
    return wait ? CSerialCommand::kSynchronous : CSerialCommand::kAsynchronous;
}

// A progress step of the calibration: -128 when the user stopped it.
void Step(CProgress& progress, long value, short text)
{
    if (text)
        progress.SetIndMessage(short(gRB + 4), text);
    if (!progress.Update(value))
        Failure(kUserCancelled, 0);
}

} // namespace

CLudlXYStage::CLudlXYStage(long controller)
    : CStageDevice(UInt32('LXY0') + UInt32(controller))
    , itsController(controller)
{
    CBetterString name = ludl::Text(gRB, 1);
    if (gModule)
        gModule->AppendDeviceName(name, controller);
    Str255 pascal;
    name.GetPStr(pascal);
    SetName(pascal);
}

CLudlXYStage::~CLudlXYStage()
{
    // An exception leaving a destructor would end the program.
    try {
        SavePrefs();
    } catch (...) {
        // The record is lost, the stage goes all the same.
    }
}

void CLudlXYStage::InitialiseSerialComms()
{
    ludl::RegisterDevice(*this, itsController);
    try {
        // The order matters: LoadPrefs gives the controller its stored position before the
        // position is first read, and the version queries fill itsVersionText, which Servo needs
        // to choose its command. The first failure skips the remaining steps.
        LoadPrefs();
        ReportVersionInfo(1);
        ReportVersionInfo(2);
        SetVMoveSpeed(kMoveSpeed);
        SetSpeed(kMoveSpeed);
        Servo(true);
        UpdatePosition(true);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // The stage is set up as far as the controller answered; moves set their speed when they go.
    }
}

bool CLudlXYStage::CheckComms()
{
    return CheckCommsError() == 0;
}

short CLudlXYStage::CheckCommsError()
{
    try {
        CLudlCommand status;
        ludl::Ask(*this, status, "RDSTAT X\r");
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (const CException& failure) {
        return short(failure.error);
    }
    return 0;
}

void CLudlXYStage::GetMaxStageCoordinates(XYStagePoint* point)
{
    *point = itsMaximum;
}

double CLudlXYStage::GetMicronsPerUnit()
{
    return itsMicronsPerUnit;
}

void CLudlXYStage::SetMicronsPerUnit(double micronsPerUnit)
{
    itsMicronsPerUnit = micronsPerUnit;
}

void CLudlXYStage::SetSmoothMove(bool smooth)
{
    itsSmoothMove = smooth;
}

bool CLudlXYStage::StageInMotion()
{
    return itsXMoving || itsYMoving;
}

void CLudlXYStage::SetLinearMotionMode(unsigned char on)
{
    itsLinearMotion = on != 0;
    // The two modes take their speed from different commands, so the one for the new mode has to
    // go out before the next move.
    itsSpeedPending = true;
}

void CLudlXYStage::PostXY(const char* head, const char* between, long x, long y, SInt32 type)
{
    // With "MOVE X=", " Y=", 100 and -50 the text is "MOVE X=100 Y=-50" and a carriage return.
    CBetterString text(head);
    text += x;
    text += between;
    text += y;
    text += "\r";
    ludl::Sending how;
    how.type = type;
    ludl::Post(*this, text, how);
}

void CLudlXYStage::SetSpeedOnce()
{
    if (!itsSpeedPending)
        return;
    if (itsLinearMotion)
        SetVMoveSpeed(kMoveSpeed);
    else
        SetSpeed(kMoveSpeed);
    // Cleared after the command went through; when that fails, the flag stays set and the next
    // move tries again.
    itsSpeedPending = false;
}

void CLudlXYStage::MoveStageTo(XYStagePoint* point, long mode)
{
    MoveStageTo(point, mode, nullptr);
}

void CLudlXYStage::MoveStageTo(XYStagePoint* point, long mode, CProgress* progress)
{
    SetSpeedOnce();
    PostXY(itsLinearMotion ? "VMOVE X=" : "MOVE X=", " Y=", point->x, point->y, SInt32(mode));
    // Other modes return once the move is posted; the position then follows from the idle polls.
    if (mode != CSerialCommand::kSynchronous)
        return;
    WaitUntilMotorsStopped(progress);
    UpdatePosition(false);
}

void CLudlXYStage::MoveStageRel(XYStagePoint* distance, long mode)
{
    // Relative moves use the same command in both motion modes. The new position is not read here,
    // so itsPosition lags until the next position query.
    SetSpeedOnce();
    PostXY("MOVREL X=", " Y=", distance->x, distance->y, SInt32(mode));
    if (mode == CSerialCommand::kSynchronous)
        WaitUntilMotorsStopped(nullptr);
}

void CLudlXYStage::SetHere(XYStagePoint* point)
{
    PostXY("HERE X=", " Y=", point->x, point->y, CSerialCommand::kSynchronous);
    // Reached when the controller has taken the new coordinates; a failed command leaves the
    // stored position alone.
    SendNewPosition(point);
}

void CLudlXYStage::SetSpeed(long speed)
{
    PostXY("SPEED X=", " Y=", speed, speed, CSerialCommand::kSynchronous);
}

void CLudlXYStage::SetVMoveSpeed(long speed)
{
    PostXY("WRITE X97=", " X96=", speed, speed, CSerialCommand::kSynchronous);
}

void CLudlXYStage::Halt()
{
    ludl::Sending how;
    how.priority = kHaltPriority;
    ludl::Post(*this, "HALT\r", how);
}

void CLudlXYStage::Spin(long vx, long vy, long type)
{
    PostXY("SPIN X=", " Y=", vx, vy, SInt32(type));
}

void CLudlXYStage::Servo(bool on)
{
    CLudlCommand servo;
    servo.SetType(CSerialCommand::kSynchronous);
    if (!on)
        servo.SetCommandString("SERVO X- Y-\r");
    else if (itsVersionText == "EMOTD")
        servo.SetCommandString("SERVO X=1 Y=1 X+ Y+\r");
    else
        servo.SetCommandString("SERVO X=0 Y=0 X+ Y+\r");
    SendCommand(&servo);
}

void CLudlXYStage::WaitUntilMotorsStopped(CProgress* progress)
{
    const UInt32 start = TickCount();
    // Gives a move just posted time to begin, as a status read too early could show motors that
    // have not started yet. The pause counts towards the time limit, since the start was taken
    // before it.
    CThread::SleepTicks(kSettleTicks);
    const UInt32 deadline = start + kMoveTimeLimit;
    do {
        UpdateMotionStatus();
        CThread::Yield(0);
        // Passing the last value again leaves the bar where it is; the call is made to learn
        // whether the user stopped.
        if (progress && !progress->Update(progress->GetLastValue()))
            Failure(kUserCancelled, 0);
        if (SInt32(TickCount() - deadline) > 0)
            Failure(kErrSerialBusy, 0);
    } while (StageInMotion());
}

void CLudlXYStage::UpdatePosition(bool asynchronous)
{
    ludl::Sending how;
    how.type = SyncType(!asynchronous);
    how.id = kPositionID;
    how.timeout = kPositionTimeout;
    how.logErrors = false;
    ludl::Query(*this, "WHERE X Y\r", how);
}

void CLudlXYStage::UpdateMotionStatus()
{
    ludl::Sending how;
    // A failure leaves the motion flags as last read; the waits' own limits end a stage that no longer answers.
    how.id = kXStatusID;
    // The axes are asked one after the other under IDs of their own, by which ProviderChanged
    // tells which flag an answer belongs to.
    ludl::Query(*this, "RDSTAT X\r", how);
    how.id = kYStatusID;
    ludl::Query(*this, "RDSTAT Y\r", how);
}

void CLudlXYStage::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = dynamic_cast<CLudlCommand*>(provider);
    if (command && reason == kSerialCommandExecuted) {
        switch (command->GetID()) {
        case kPositionID: {
            XYStagePoint reported { SInt32(command->GetResult(1)), SInt32(command->GetResult(2)) };
            SendNewPosition(&reported);
            return;
        }
        case kXStatusID:
            // Bit 0 of the status word means the axis is moving: 5 sets the flag, 4 clears it.
            itsXMoving = (command->GetResult(1) & 1) != 0;
            return;
        case kYStatusID:
            itsYMoving = (command->GetResult(1) & 1) != 0;
            return;
        default:
            break;
        }
    }
    // Failed commands and those with other IDs are left to the base class.
    CSerialDevice::ProviderChanged(provider, reason, info);
}

void CLudlXYStage::SendNewPosition(XYStagePoint* point)
{
    if (point->x == itsPosition.x && point->y == itsPosition.y)
        return;
    // Stored before the broadcast, so that a dependant reading the stage's own position already
    // finds the new one. An unchanged position is not broadcast.
    itsPosition = *point;
    BroadcastChange(kStagePositionChanged, &itsPosition);
}

void CLudlXYStage::GetStagePosition(XYStagePoint* point)
{
    // The answer reaches itsPosition through ProviderChanged, and the copy below is taken from
    // there.
    UpdatePosition(false);
    *point = itsPosition;
}

void CLudlXYStage::SetVelocity(long x, long y, long wait)
{
    // Without smooth motion nothing is sent here: Idle turns the stored velocity into steps.
    if (!itsSmoothMove) {
        itsRequestedX = x;
        itsRequestedY = y;
        return;
    }
    const long vx = std::clamp(x, long(-kMostVelocity), long(kMostVelocity));
    const long vy = std::clamp(y, long(-kMostVelocity), long(kMostVelocity));
    // The comparison uses the limited speeds, so two different requests beyond the limit count as
    // the same and are sent once.
    if (vx != itsLastSpinX || vy != itsLastSpinY) {
        Spin(vx, vy, wait);
        // A waited-for full stop returns only when both axes report standing still.
        if (vx == 0 && vy == 0 && wait == 1) {
            const UInt32 start = TickCount();
            UpdateMotionStatus();
            while (StageInMotion()) {
                SetWatchCursor();
                if (SInt32(TickCount() - (start + kSpinStopLimit)) > 0)
                    Failure(kErrSerialBusy, 0);
                // An axis that still reports motion is given a new speed and a new stop, until the
                // flags clear or the limit is over. On that failure the last spin values keep
                // their old contents, so a repeated request to stop is sent again.
                Spin(1, 1, 1);
                Spin(0, 0, 1);
                UpdateMotionStatus();
            }
        }
        itsLastSpinX = vx;
        itsLastSpinY = vy;
        // Spinning counts as a change of speed: the next move sends the move speed first.
        itsSpeedPending = true;
    }
    UpdatePosition(false);
}

void CLudlXYStage::Idle()
{
    try {
        if (TickCount() - itsLastPositionPoll > kPositionPoll) {
            UpdatePosition(true);
            itsLastPositionPoll = TickCount();
        }
        if (itsSmoothMove)
            return;
        if (itsRequestedX == 0 && itsRequestedY == 0) {
            // Forgets the time mark, so that the standstill is not counted as travel when a
            // velocity is requested again.
            itsIntegrationTime = 0;
            return;
        }
        const UInt32 now = TickCount();
        // The first pass with a velocity just marks the time; there is no interval to multiply
        // yet.
        if (itsIntegrationTime == 0) {
            itsIntegrationTime = now;
            return;
        }
        const double dt = double(now - itsIntegrationTime);
        // Velocities are per second and time is in ticks of 1/60 second: 250 over 30 ticks gives a
        // step of 125. Fractions are cut towards zero for both directions.
        XYStagePoint step { SInt32(std::trunc(dt * double(itsRequestedX) / 60)),
            SInt32(std::trunc(dt * double(itsRequestedY) / 60)) };
        // The time mark stays, so a slow velocity gathers time: 10 per second gives nothing after
        // 3 ticks and a step of 1 after 6.
        if (step.x == 0 && step.y == 0)
            return;
        // Taken from before the move, so that the time the move itself needs counts towards the
        // next step.
        itsIntegrationTime = now;
        MoveStageRel(&step, CSerialCommand::kSynchronous);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // The next idle pass goes on.
    }
}

void CLudlXYStage::ReportVersionInfo(char axis)
{
    const CBetterString part = ludl::Text(short(gRB + 3), axis == 1 ? ludl::kXAxisWord : ludl::kYAxisWord);
    double version = 0;
    try {
        // The axis number, 1 for X and 2 for Y, is also the address of the part asked.
        CLudlLowLevelVersionCommand query { UInt8(axis) };
        SendCommand(&query);
        itsVersionText = query.GetVersionText();
        version = query.GetVersion();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // Version 0 is logged for an axis that did not answer; itsVersionText keeps what an
        // earlier answer left.
        version = 0;
    }
    ludl::LogVersion(*this, part, version, itsController);
}

void CLudlXYStage::LoadPrefs()
{
    // A record of another size is not this stage's: it stays uncalibrated.
    const std::optional<StageRecord> stored = StageRecord::Load(kRecordType, SInt16(gRB + itsController));
    if (!stored)
        return;
    // Stored before the controller is told its position, so the calibration is kept even when
    // SetHere fails.
    itsMaximum = stored->maximum;
    itsCalibrated = true;
    XYStagePoint here = stored->position;
    SetHere(&here);
}

void CLudlXYStage::SavePrefs()
{
    // An uncalibrated stage writes nothing, so it does not replace a stored record with an empty
    // maximum.
    if (itsCalibrated)
        StageRecord { itsPosition, itsMaximum }.Save(kRecordType, SInt16(gRB + itsController));
}

void CLudlXYStage::LogCalibrationLine(short item, const XYStagePoint* start)
{
    if (!gSessionLog)
        return;
    CBetterString line = ludl::Text(short(gRB + 5), item);
    if (start) {
        // The start is measured from the lower corner and so is negative or zero as a rule; the
        // log shows the way back, 30000 for -30000.
        line.Replace("%1", CBetterString(long(-start->x)));
        line.Replace("%2", CBetterString(long(-start->y)));
    }
    gSessionLog->AddMessage(line, ludl::kLogInfo);
}

void CLudlXYStage::CalibrateStage()
{
    CPlugLoader own(gModule);
    // Any answer but the first button ends here, before anything was sent to the stage.
    if (QXAlert(short(gRB + 1)) != 1)
        return;
    SetWatchCursor();
    CProgress progress(100, short(gRB + 4), 1, 0, 0);
    CalibrateWith(progress);
}

void CLudlXYStage::CalibrateWith(CProgress& progress)
{
    CPlugLoader own(gModule);
    // What a calibration that does not finish leaves as it was: nothing of it reaches the stage's record.
    const Boolean wasCalibrated = itsCalibrated;
    const XYStagePoint oldMaximum = itsMaximum;
    const Boolean linear = itsLinearMotion;
    // Puts the motion mode back on every way out, a disposed thread included.
    ScopeGuard restoreMode([&] { itsLinearMotion = linear; });
    try {
        RunCalibration(progress);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (const CException& failure) {
        // A failure of the halt must not take the place of the one that ended the calibration, nor
        // keep the lines below from running.
        try {
            Halt();
        } catch (const toolbox::ThreadDisposal&) {
            throw;
        } catch (...) {
            // The stage is stopped by the failure that ended the calibration, or does not answer at all.
        }
        itsCalibrated = wasCalibrated;
        itsMaximum = oldMaximum;
        // The stage manager hears that the calibration is over, as it heard that it began.
        BroadcastChange(kStageCalibrationFinished, nullptr);
        // A stop by the user is a normal end and stays here; other failures go on to the caller.
        if (failure.error != kUserCancelled)
            throw;
    }
}

void CLudlXYStage::RunCalibration(CProgress& progress)
{
    // Measures the travel from corner to corner and returns to the starting place. For a stage
    // 30000 from the lower end of a travel of 100000, the present place becomes 0, the lower
    // corner reads -30000 and becomes the new 0, the upper corner reads 100000, which is the
    // maximum, and the move back goes to 30000. Each Step also gives the user a chance to stop.
    Step(progress, 5, 5);
    BroadcastChange(kStageCalibrationStarting, nullptr);
    LogCalibrationLine(1);
    // The moves below go out as "MOVE"; the pending flag makes the first of them send the speed
    // for that mode.
    itsLinearMotion = false;
    itsSpeedPending = true;
    XYStagePoint origin { 0, 0 };
    SetHere(&origin);

    Step(progress, 10, 2);
    LogCalibrationLine(2);
    XYStagePoint lowerCorner { -kFarAway, -kFarAway };
    MoveStageTo(&lowerCorner, CSerialCommand::kSynchronous, &progress);
    UpdatePosition(false);
    // Copied before SetHere, which overwrites itsPosition with the new origin.
    const XYStagePoint start = itsPosition;
    SetHere(&origin);

    Step(progress, 40, 3);
    LogCalibrationLine(3);
    XYStagePoint upperCorner { kFarAway, kFarAway };
    MoveStageTo(&upperCorner, CSerialCommand::kSynchronous, &progress);
    UpdatePosition(false);
    const XYStagePoint maximum = itsPosition;

    Step(progress, 70, 4);
    LogCalibrationLine(4, &start);
    XYStagePoint back { -start.x, -start.y };
    MoveStageTo(&back, CSerialCommand::kSynchronous, &progress);

    Step(progress, 95, 6);
    // The maximum is taken over after the last step that can be cancelled; until then it is held
    // in a local variable and the old calibration stands.
    itsMaximum = maximum;
    itsCalibrated = true;
    BroadcastChange(kStageCalibrationFinished, nullptr);
    progress.Complete();
}
