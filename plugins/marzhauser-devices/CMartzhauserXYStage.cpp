/*
 * Drives a two-axis stage through serial commands and caches its last position, range and speeds.
 * Moves and calibration go out through Run as motion commands, while set-up, speeds and the halt
 * are send-only. Replies to position queries return through ProviderChanged into SendNewPosition,
 * the one place where the cached position changes and listeners are told. Set-up sends the units
 * before the stored position, because setpos is read in the units then in force. Calibration moves
 * the controller's origin, so an interrupted run has to shift it back.
 */
#include "CMartzhauserXYStage.h"

#include "CMartzhauserCommand.h"
#include "CMartzhauserModule.h"
#include "app/CSessionLog.h"
#include "controls/CProgress.h"
#include "foundation/Failure.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/devices/StageRecord.h"
#include "shared/entry/TaskTexts.h"
#include "shared/serial/CSendOnlySerialCommand.h"
#include "shared/serial/CSerialQueue.h"
#include "shared/serial/CSerialPortConfig.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"
#include "views/BusyCursors.h"
#include "views/QXModalDialog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

enum : UInt32 { kSignature = 'Mrtz' };
enum : short { kUserCancelled = -128, kLogInfo = 1024 };
enum : short { kFailureTexts = 1, kProgressTexts = 2, kLogTexts = 3 };
constexpr double kSpeedScale = 200.0;

// Takes the full number of the list, so callers add gRB themselves; item 1 of list gRB is the
// stage's name.
CBetterString Text(short list, short item)
{
    return CBetterString(ModuleText(gModule, list, item).c_str());
}

// The command text brings its own leading space and carriage return, so 1000, 2000 and " m\r" give
// "1000 2000 m\r".
CBetterString TwoNumbers(long x, long y, const char* command)
{
    CBetterString text;
    text += x;
    text += " ";
    text += y;
    text += command;
    return text;
}

// Turns a stop by the user into failure -128, which unwinds the calibration as an error would;
// CalibrateWith tells the two apart by that number.
void Step(CProgress& progress, long value, short text)
{
    progress.SetIndMessage(short(gRB + kProgressTexts), text);
    if (!progress.Update(value))
        Failure(kUserCancelled, 0);
}

template <class Action> void Quietly(Action action)
{
    try {
        action();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // The stage keeps what it last knew; the next poll or move tries again.
    }
}

// A number of a position reply: fractions truncated, 0 when there is none.
long Coordinate(const std::string& word)
{
    // The cast cuts toward zero, so -20.2 gives -20 and not -21.
    return long(std::strtod(word.c_str(), nullptr));
}

} // namespace

CMartzhauserXYStage::CMartzhauserXYStage()
    : CStageDevice('MZXY')
{
    Str255 name;
    Text(gRB, 1).GetPStr(name);
    SetName(name);
}

CMartzhauserXYStage::~CMartzhauserXYStage()
{
    // An exception leaving a destructor would end the program, so a failed save stops here.
    try {
        SavePrefs();
    } catch (...) {
        // The record is lost, the stage goes all the same.
    }
}

void CMartzhauserXYStage::InitialiseSerialComms()
{
    CPlugLoader own(gModule);
    // The line's defaults are the controller's: 9600 baud, 8 data bits, no parity, one stop bit, no handshake.
    RegisterWithServer(kSignature, Text(gRB, 1), 0, CSerialPortConfig());
    // A failed registration reaches the caller, but a failure from here on does not. The steps
    // share one guard: when InitStage or UpdateStageInfo fails, the record is not loaded and the
    // stage stays uncalibrated. LoadPrefs keeps its own failures to itself, so the first position
    // query still goes out after it.
    Quietly([this] {
        InitStage();
        UpdateStageInfo();
        LoadPrefs();
        UpdatePosition(true);
    });
}

bool CMartzhauserXYStage::CheckComms()
{
    // Tells whether identify has succeeded since this stage was made.
    return itsPresent;
}

void CMartzhauserXYStage::GetMaxStageCoordinates(XYStagePoint* point)
{
    *point = { SInt32(itsMaxX), SInt32(itsMaxY) };
}

double CMartzhauserXYStage::GetMicronsPerUnit()
{
    return 1.0;
}

bool CMartzhauserXYStage::StageInMotion()
{
    return false;
}

void CMartzhauserXYStage::Run(const CBetterString& text, long type, SInt32 timeout)
{
    auto* command = new CMartzhauserCommand;
    command->SetCommandString(text);
    command->SetType(SInt32(type));
    // Zero keeps the command's own kMotionTimeout; calibration passes a longer one.
    if (timeout)
        command->SetTimeout(timeout);
    // The command deletes itself, so it must not be touched after SendCommand.
    command->SetAutoDelete(true);
    SendCommand(command);
}

void CMartzhauserXYStage::StopSpinning(long type)
{
    // SetVelocity clears the remembered speeds once the stop is sent, so a second call finds zeros
    // and sends nothing.
    if (itsLastVX != 0.0 || itsLastVY != 0.0)
        SetVelocity(0, 0, type);
}

void CMartzhauserXYStage::MoveStageTo(XYStagePoint* point, long type)
{
    StopSpinning(type);
    Run(TwoNumbers(point->x, point->y, " m\r"), type);
    // A synchronous move that returned has ended without an error, so the target is taken as the
    // position without a query. Otherwise the idle polls report where the stage is.
    if (type == CSerialCommand::kSynchronous)
        SendNewPosition(point);
}

void CMartzhauserXYStage::MoveStageRel(XYStagePoint* distance, long type)
{
    StopSpinning(type);
    Run(TwoNumbers(distance->x, distance->y, " rmove\r"), type);
}

void CMartzhauserXYStage::SetHere(XYStagePoint* point)
{
    // Synchronous, so a failure leaves this function before the cached position changes.
    Run(TwoNumbers(point->x, point->y, " setpos\r"), CSerialCommand::kSynchronous);
    SendNewPosition(point);
}

void CMartzhauserXYStage::Halt()
{
    // Send-only, so no joystick switching or status polling surrounds the single control byte.
    auto* halt = new CSendOnlySerialCommand;
    halt->SetCommandString(CBetterString("\x03"));
    halt->SetType(CSerialCommand::kSynchronous);
    halt->SetPriority(kHaltPriority);
    halt->SetAutoDelete(true);
    SendCommand(halt);
}

void CMartzhauserXYStage::InitStage()
{
    // The command may live on the stack because a synchronous send is finished with it on return;
    // it must not be set to delete itself.
    CSendOnlySerialCommand init;
    init.SetCommandString("0 mode\r2 setdim\r1 1 setunit\r1 2 setunit\r");
    init.SetType(CSerialCommand::kSynchronous);
    init.SetTimeout(kPositionTimeout);
    SendCommand(&init);
}

void CMartzhauserXYStage::UpdateStageInfo()
{
    CSerialCommand identify;
    identify.SetCommandString("identify\r");
    identify.SetType(CSerialCommand::kSynchronous);
    SendCommand(&identify);
    // Set before the log is looked at, so presence does not depend on a session log being open.
    itsPresent = true;
    if (!gSessionLog)
        return;
    CPlugLoader own(gModule);
    CBetterString line = Text(short(gRB + kLogTexts), 1);
    CBetterString reply = identify.GetReplyString();
    reply.Strip(3, '\n');
    reply.Strip(3, ' ');
    line.Replace("%1", reply);
    gSessionLog->AddMessage(line, kLogInfo);
}

void CMartzhauserXYStage::UpdatePosition(bool async)
{
    Quietly([&] {
        auto* query = new CSerialCommand;
        query->SetCommandString("p\r");
        // ProviderChanged knows the reply by this ID, and Idle counts waiting polls by it.
        query->SetID(kPositionID);
        query->SetType(async ? CSerialCommand::kAsynchronous : CSerialCommand::kSynchronous);
        // The controller answers every position query: the poll unanswered tells the line is silent.
        query->SetProbe(async);
        query->SetTimeout(kPositionTimeout);
        // Polls repeat about every 20 ticks, so a silent line would otherwise fill the log.
        query->SetLogErrors(false);
        query->SetAutoDelete(true);
        SendCommand(query);
    });
}

void CMartzhauserXYStage::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = dynamic_cast<CSerialCommand*>(provider);
    if (command && reason == kSerialCommandExecuted) {
        if (command->GetID() == kPositionID) {
            // The reply "1500.7 -20.2" gives 1500 and -20. A carriage return left on the second
            // word does no harm, since strtod stops at it.
            const CBetterString& reply = command->GetReplyString();
            XYStagePoint reported { SInt32(Coordinate(std::string(reply.SubWord(1, 1, " \n").View()))),
                SInt32(Coordinate(std::string(reply.SubWord(2, 1, " \n").View()))) };
            SendNewPosition(&reported);
        }
        // Other executed commands end here too and are not passed to the base class.
        return;
    }
    CSerialDevice::ProviderChanged(provider, reason, info);
}

void CMartzhauserXYStage::SendNewPosition(XYStagePoint* point)
{
    if (point->x == itsX && point->y == itsY)
        return;
    // Stored before the broadcast, so a listener that calls GetPosition already gets the new
    // values. An unchanged position is not announced.
    itsX = point->x;
    itsY = point->y;
    BroadcastChange(kStagePositionChanged, point);
}

void CMartzhauserXYStage::GetStagePosition(XYStagePoint* point)
{
    // A failed query raises nothing, so the caller then gets the last known position.
    UpdatePosition(false);
    *point = GetPosition();
}

void CMartzhauserXYStage::SetVelocity(long vx, long vy, long type)
{
    // Scales by 200 and limits each axis: 300 gives 1.5, while 10000 gives 50 and is cut to 25.
    // The comparison below uses the limited values, so 10000 followed by 12000 sends nothing new.
    const double dx = std::clamp(double(vx) / kSpeedScale, -kMostSpeed, kMostSpeed);
    const double dy = std::clamp(double(vy) / kSpeedScale, -kMostSpeed, kMostSpeed);
    if (dx != itsLastVX || dy != itsLastVY) {
        CBetterString text;
        if (vx == 0 && vy == 0) {
            // Ending a speed motion also switches the joystick back on, as no motion command does
            // it here.
            text = "stopspeed\r1 j\r";
        } else {
            text += dx;
            text += " 1 speed\r";
            text += dy;
            text += " 2 speed\r";
        }
        auto* speed = new CSendOnlySerialCommand;
        speed->SetCommandString(text);
        speed->SetType(SInt32(type));
        speed->SetAutoDelete(true);
        SendCommand(speed);
        // Remembered after the send, so a speed that failed to go out is sent again on the next
        // call.
        itsLastVX = dx;
        itsLastVY = dy;
    }
    UpdatePosition(false);
}

void CMartzhauserXYStage::Idle()
{
    if (TickCount() - itsLastIdle <= kIdlePoll)
        return;
    // Noted before the queue is looked at, so a skipped poll also waits out the next interval. The
    // unsigned difference above survives a wrap of the tick counter.
    itsLastIdle = TickCount();
    // One poll on its way at a time: a quiet controller holds each for its time-out, and polls piling up behind it
    // would hold a move that waits its turn.
    CSerialQueue* queue = GetQueue();
    if (queue && queue->GetQueueSizeByID(kPositionID) > 0)
        return;
    UpdatePosition(true);
}

void CMartzhauserXYStage::LoadPrefs()
{
    Quietly([this] {
        const std::optional<StageRecord> stored = StageRecord::Load(kRecordType, gRB);
        if (!stored)
            return;
        // The range is taken first and then the stored position is written into the controller, so
        // its coordinates continue from the last session: a record with 10 and 20 sends "10 20
        // setpos".
        itsMaxX = stored->maximum.x;
        itsMaxY = stored->maximum.y;
        itsCalibrated = true;
        XYStagePoint here = stored->position;
        SetHere(&here);
    });
}

void CMartzhauserXYStage::SavePrefs()
{
    // An uncalibrated stage writes nothing, so the default range does not end up in a record.
    if (itsCalibrated)
        StageRecord { GetPosition(), { SInt32(itsMaxX), SInt32(itsMaxY) } }.Save(kRecordType, gRB);
}

void CMartzhauserXYStage::CalibrateStage()
{
    {
        CPlugLoader own(gModule);
        if (QXAlert(short(gRB + 1)) != 1)
            return;
    }
    // These two are not quiet: a controller that fails here ends the calibration before the
    // progress window opens.
    InitStage();
    UpdateStageInfo();
    SetWatchCursor();
    CPlugLoader own(gModule);
    CProgress progress(100, short(gRB + kProgressTexts), 1, 0, 0);
    CalibrateWith(progress);
}

void CMartzhauserXYStage::CalibrateWith(CProgress& progress)
{
    CPlugLoader own(gModule);
    const long oldMaxX = itsMaxX;
    const long oldMaxY = itsMaxY;
    // How far the calibration moved the controller's origin: undone when it does not finish.
    XYStagePoint shift { 0, 0 };
    try {
        RunCalibration(progress, shift);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (const CException& failure) {
        Quietly([this] { Halt(); });
        Quietly([&] {
            if (shift.x == 0 && shift.y == 0)
                return;
            UpdatePosition(false);
            // Old coordinates are the new ones plus the shift. If the lower end was at -49990 and
            // was made 0, a stage still standing there reads 0 and is set back to -49990.
            XYStagePoint old { SInt32(itsX + shift.x), SInt32(itsY + shift.y) };
            SetHere(&old);
        });
        itsMaxX = oldMaxX;
        itsMaxY = oldMaxY;
        // Listeners that heard the start also hear the end when the run was cut short.
        BroadcastChange(kStageCalibrationFinished, nullptr);
        if (failure.error != kUserCancelled)
            throw;
        return;
    }
    // Reached after a full run alone, since a stop by the user returns above and a failure is
    // raised again.
    itsCalibrated = true;
}

// Drives to the lower end and makes it the origin, drives to the upper end, where the position
// read is the travel, then returns to the start. From start 10 and lower end -49990, the way back
// goes to 50000.
void CMartzhauserXYStage::RunCalibration(CProgress& progress, XYStagePoint& shift)
{
    Step(progress, 5, 5);
    BroadcastChange(kStageCalibrationStarting, nullptr);
    UpdatePosition(false);
    const XYStagePoint start = GetPosition();

    Step(progress, 10, 2);
    Run("cal\r", CSerialCommand::kSynchronous, kCalibrationTimeout);
    UpdatePosition(false);
    const XYStagePoint lower = GetPosition();
    XYStagePoint origin { 0, 0 };
    SetHere(&origin);
    // Set once the new origin is in the controller, so a failed SetHere leaves nothing to undo.
    shift = lower;

    Step(progress, 50, 3);
    Run("rm\r", CSerialCommand::kSynchronous, kCalibrationTimeout);
    UpdatePosition(false);
    const XYStagePoint maximum = GetPosition();

    Step(progress, 80, 4);
    XYStagePoint back { start.x - lower.x, start.y - lower.y };
    // The travel is measured by now, so a failed return does not spoil the calibration.
    Quietly([&] { MoveStageTo(&back, CSerialCommand::kSynchronous); });

    // The last point where the user can stop; the new range is stored after it.
    Step(progress, 95, 6);
    itsMaxX = maximum.x;
    itsMaxY = maximum.y;
    shift = { 0, 0 };
    BroadcastChange(kStageCalibrationFinished, nullptr);
    progress.Complete();
}
