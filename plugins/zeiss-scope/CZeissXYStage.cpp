/*
 * Runs a motorised XY stage over the serial line: sign-on, position polling, moves, speeds and
 * measurement of its travel. ProviderChanged joins an X and a Y answer into one point, and
 * SendNewPosition keeps and broadcasts it when it differs, so a method that needs the position
 * polls, waiting, and then reads the kept point. Moves and calibration watch the motor status
 * until the stage rests. Calibration redefines the stage's origin twice and records the shift,
 * from which GiveBackFrame restores the old coordinates after a stop or an error. Coordinates and
 * upper limit are loaded before sign-on and saved on destruction.
 */
#include "CZeissXYStage.h"

#include "CZeissCommand.h"
#include "CZeissHardware.h"
#include "ZeissLine.h"
#include "app/CSessionLog.h"
#include "controls/CProgress.h"
#include "foundation/CException.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/Preferences.h"
#include "foundation/ScopeGuard.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Events.h"
#include "toolbox/events/Threads.h"
#include "toolbox/storage/MacMemory.h"
#include "views/BusyCursors.h"
#include "views/CApplication.h"
#include "views/QXModalDialog.h"
#include "views/ToolboxUtilities.h"

#include <algorithm>

namespace {

enum : short { kNameItem = 5, kVersionLine = 4, kNoVersionLine = 5, kCalibrationTexts = 20 };
enum : short { kTitleItem = 1, kLowerText = 2, kUpperText = 3, kReturnText = 4, kStartText = 5, kDoneText = 6 };
enum : long { kSignOnAcceleration = 5, kSignOnVelocity = 50, kRecordFields = 4 };
enum : short { kPendingUpdates = 8 };
enum : long { kSettleTicks = 5 };

bool Same(const XYStagePoint& a, const XYStagePoint& b)
{
    return a.x == b.x && a.y == b.y;
}

CBetterString VersionText(CSerialDevice& device, const char* query, bool probe = false)
{
    CBetterString text = zeiss::AskText(device, query, CZeissCommand::kQuickTimeout, probe);
    text.StripFirst(4);
    text.Strip(3, ' ');
    return text;
}

// The controller's type: asked with the digit as the controller's reference gives it, and without it, as older
// firmware takes it, when that gets no good answer.
CBetterString ControllerText(CSerialDevice& device)
{
    try {
        return VersionText(device, "NPTv0\r");
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (const CException&) {
    }
    return VersionText(device, "NPTv\r", true);
}

} // namespace

// What a calibration run has changed so far, so that a stop or an error can give the stage its old frame back.
struct CZeissXYStage::Calibration {
    // Where calibration began, seen from the lower stops.
    XYStagePoint start = { 0, 0 };
    // Where the origin of the stage's present coordinates lies in those it had before the run.
    XYStagePoint shift = { 0, 0 };
    bool frameMoved = false;
    // Calibration starting has been told and its end not yet.
    bool announced = false;
};

CZeissXYStage::CZeissXYStage()
    : CStageDevice(kStageID)
{
    Str255 name;
    zeiss::Text(gRB, kNameItem).GetPStr(name);
    SetName(name);
}

CZeissXYStage::~CZeissXYStage()
{
    try {
        SavePrefs();
    } catch (...) {
        // The stored coordinates stay as they were.
    }
}

void CZeissXYStage::InitialiseSerialComms()
{
    zeiss::RegisterClassicDevice(*this);
    LoadPrefs();
    SignOn();
}

bool CZeissXYStage::CheckComms()
{
    try {
        // The check repeats the whole sign-on, so it also puts acceleration and maximum velocity
        // back to their starting values.
        SignOn();
        return true;
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        return false;
    }
}

void CZeissXYStage::SignOn()
{
    if (gSessionLog) {
        try {
            CBetterString line = zeiss::Text(short(gRB + 5), kVersionLine);
            line.Replace("%1", ControllerText(*this));
            line.Replace("%2", VersionText(*this, "NPTv1\r"));
            gSessionLog->AddMessage(line, CZeissHardware::kLogInfo);
        } catch (const toolbox::ThreadDisposal&) {
            throw;
        } catch (...) {
            // A stage the user has given no port was asked nothing.
            if (!HasNoPort())
                gSessionLog->AddMessage(zeiss::Text(short(gRB + 5), kNoVersionLine), CZeissHardware::kLogError);
            // Passed on, so the acceleration and velocity settings below are not sent to a
            // controller that gave no version.
            throw;
        }
    }
    SetAcceleration(kSignOnAcceleration);
    SetMaxVelocity(kSignOnVelocity);
}

void CZeissXYStage::SetAcceleration(long acceleration)
{
    SendSetting("NPXA", acceleration);
    SendSetting("NPYA", acceleration);
}

void CZeissXYStage::SetMaxVelocity(long velocity)
{
    // Settings like every upper-case word: the stage takes them without a reply.
    SendSetting("NPXV", velocity);
    SendSetting("NPYV", velocity);
}

void CZeissXYStage::SendSetting(const char* word, long value)
{
    // The value is appended as a plain number, unlike positions, which go through AddHexValue:
    // "NPXA" with 5 becomes "NPXA5" and a carriage return.
    CBetterString text = word;
    text += value;
    text += "\r";
    zeiss::Send(*this, text);
}

void CZeissXYStage::UpdatePosition(unsigned char async)
{
    // X must be asked before Y, because ProviderChanged completes a point on the Y answer with the
    // X answer that came before it.
    for (SInt32 id : { SInt32(kXPositionID), SInt32(kYPositionID) }) {
        auto* query = new CZeissCommand;
        query->SetCommandString(id == kXPositionID ? "NPXp\r" : "NPYp\r");
        query->SetID(id);
        query->SetReplyForm(CZeissCommand::kHexReply);
        query->SetLogErrors(false);
        query->SetAutoDelete(true);
        query->SetType(async ? CSerialCommand::kAsynchronous : CSerialCommand::kSynchronous);
        SendCommand(query);
    }
}

void CZeissXYStage::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = dynamic_cast<CZeissCommand*>(provider);
    if (!command || (reason != kSerialCommandExecuted && reason != kSerialCommandFailed)) {
        CStageDevice::ProviderChanged(provider, reason, info);
        return;
    }
    const bool answered = reason == kSerialCommandExecuted;
    if (command->GetID() == kXPositionID) {
        // A failed X query clears the flag, so the Y answer that follows is dropped instead of
        // being paired with an X from an earlier poll.
        itsAnswerXIn = answered;
        if (answered)
            itsAnswerX = SInt32(command->GetHexResult());
    } else if (command->GetID() == kYPositionID && answered && itsAnswerXIn) {
        // Only an X answer of the same poll completes the point.
        itsAnswerXIn = false;
        XYStagePoint point = { itsAnswerX, SInt32(command->GetHexResult()) };
        SendNewPosition(&point);
    }
}

void CZeissXYStage::SendNewPosition(XYStagePoint* point)
{
    if (Same(*point, itsPosition))
        return;
    itsPosition = *point;
    BroadcastChange(kStagePositionChanged, &itsPosition);
}

void CZeissXYStage::GetStagePosition(XYStagePoint* point)
{
    // Zero makes both queries wait, so their answers have passed through ProviderChanged before
    // the kept point is copied.
    UpdatePosition(0);
    *point = itsPosition;
}

void CZeissXYStage::Idle()
{
    const UInt32 now = TickCount();
    if (now - itsLastPoll <= kPollTicks || QueueCrowded())
        return;
    // Stamped before the queries are sent, so a line that keeps failing is asked once per interval
    // and not on every pass. A crowded queue leaves the stamp alone, and the poll goes out as soon
    // as there is room.
    itsLastPoll = now;
    try {
        UpdatePosition(1);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // The next pass asks again.
    }
}

void CZeissXYStage::GetMaxStageCoordinates(XYStagePoint* point)
{
    *point = itsMaximum;
}

double CZeissXYStage::GetMicronsPerUnit()
{
    // At a quarter of a micron per unit, 4000 units are one millimetre.
    return 0.25;
}

void CZeissXYStage::MoveStageTo(XYStagePoint* point, long mode)
{
    CBetterString text = "NPXT";
    CZeissCommand::AddHexValue(point->x, text);
    text += "\rNPYT";
    CZeissCommand::AddHexValue(point->y, text);
    text += "\r";
    zeiss::Sending how;
    how.type = SInt32(mode);
    zeiss::Send(*this, text, how);
    // Only mode 1 waits for the stage to arrive; with other modes the kept position follows
    // through later polls.
    if (mode != 1)
        return;
    if (WaitUntilStopped()) {
        // Once the motors were seen to run and stop, the target itself is taken as the new
        // position without asking the stage again.
        SendNewPosition(point);
        return;
    }
    // A short move may be over before the motors are first asked; only a stage still elsewhere did not move.
    UpdatePosition(0);
    if (!Same(itsPosition, *point))
        Failure(kErrSerialBusy, 0);
}

void CZeissXYStage::SetVelocity(long x, long y, long)
{
    // Each axis is sent only when its velocity changes. The new value is kept after sending, so an
    // exception leaves the old one and the next call tries again.
    if (x != itsVelocityX) {
        SendSetXVelocity(x);
        itsVelocityX = x;
    }
    if (y != itsVelocityY) {
        SendSetYVelocity(y);
        itsVelocityY = y;
    }
}

long CZeissXYStage::VelocityIndex(long velocity)
{
    // Plain division would turn a small velocity into 0 and the stage would not move, so anything
    // below one step still gives index 1 or -1. Larger values truncate towards zero, two and a
    // half steps giving 2, and are then held within the highest index either way.
    if (velocity >= 1 && velocity < kUnitsPerVelocityStep)
        return 1;
    if (velocity <= -1 && velocity > -kUnitsPerVelocityStep)
        return -1;
    return std::clamp(velocity / kUnitsPerVelocityStep, -long(kMaxVelocityIndex), long(kMaxVelocityIndex));
}

void CZeissXYStage::SendSetXVelocity(long velocity)
{
    SendSetting("NPXIV", VelocityIndex(velocity));
}

void CZeissXYStage::SendSetYVelocity(long velocity)
{
    SendSetting("NPYIV", VelocityIndex(velocity));
}

void CZeissXYStage::Halt()
{
    zeiss::Sending how;
    how.priority = kHaltPriority;
    zeiss::Send(*this, "NPXS\rNPYS\r", how);
}

void CZeissXYStage::DefineThisXToBe(long x)
{
    DefineAxis("NPXP", x);
}

void CZeissXYStage::DefineThisYToBe(long y)
{
    DefineAxis("NPYP", y);
}

void CZeissXYStage::DefineAxis(const char* word, long value)
{
    CBetterString text = word;
    CZeissCommand::AddHexValue(value, text);
    text += "\r";
    zeiss::Send(*this, text);
}

bool CZeissXYStage::GetMotorStatus()
{
    const long x = zeiss::AskNumber(*this, "NPXm1\r", CZeissCommand::kZeissTimeout);
    const long y = zeiss::AskNumber(*this, "NPYm1\r", CZeissCommand::kZeissTimeout);
    // Bit 0 of either answer means that its axis is moving; the other bits are ignored. Answers 2
    // and 1 combine to 3, so the stage is moving; 4 and 2 combine to 6, so it is at rest.
    return ((x | y) & 1) != 0;
}

// Works in two stages, because a motor asked right after a command may not have started yet. It
// first looks for movement for up to kStartTicks and returns false if none is seen, leaving the
// caller to decide what that means. Then it waits for both axes to rest and returns true.
bool CZeissXYStage::WaitUntilStopped()
{
    const UInt32 start = TickCount();
    bool moving = GetMotorStatus();
    while (!moving && TickCount() - start < kStartTicks) {
        WaitBetweenLooks();
        moving = GetMotorStatus();
    }
    if (!moving)
        return false;
    while (GetMotorStatus()) {
        // Measured from the same start as the first stage, so kWaitTicks limits the whole wait.
        if (TickCount() - start >= kWaitTicks)
            FailWhereItStands();
        WaitBetweenLooks();
    }
    return true;
}

void CZeissXYStage::FailWhereItStands()
{
    // Reads the real place first, so that the kept position is not left at a point the stage has
    // since moved away from.
    UpdatePosition(0);
    Failure(kErrSerialBusy, 0);
}

void CZeissXYStage::WaitBetweenLooks()
{
    // Passing the last value leaves the bar where it is but still lets the user cancel. Without a
    // progress window only update events are handled, so windows redraw while other events stay
    // queued.
    if (itsProgress) {
        if (!itsProgress->Update(itsProgress->GetLastValue()))
            Failure(userCanceledErr, 0);
    } else if (gApplication) {
        gApplication->ProcessPendingEvents(updateMask, kPendingUpdates);
    }
    if (AbortInQueue())
        Failure(userCanceledErr, 0);
    CThread::SleepTicks(kStatusPollTicks);
}

void CZeissXYStage::DriveToStops(int direction)
{
    // Any direction but -1 drives towards the upper stops. The drive is by velocity because the
    // distance is not known; the stage coming to rest is taken as having reached them.
    const long velocity = direction == -1 ? -long(kStopDriveVelocity) : long(kStopDriveVelocity);
    SendSetXVelocity(velocity);
    SendSetYVelocity(velocity);
    // A stage already at its stops does not move at all.
    WaitUntilStopped();
}

void CZeissXYStage::CalibrateStage()
{
    CPlugLoader own(gModule);
    if (QXAlert(gRB) != 1)
        return;
    SetWatchCursor();
    CProgress progress(100, short(gRB + kCalibrationTexts), kTitleItem, 0, 0);
    itsProgress = &progress;
    // The pointer refers to a local object, so the guard clears it on every way out. Declared
    // after the progress object, it runs before that object is destroyed.
    ScopeGuard forget([this] { itsProgress = nullptr; });
    Calibration run;
    const auto recover = [this, &run] {
        itsProgress = nullptr;
        GiveBackFrame(run);
        // Told only if the start was announced and its end was not, so that listeners receive the
        // two in pairs.
        if (run.announced)
            BroadcastChange(kStageCalibrationFinished, nullptr);
    };
    try {
        RunCalibration(progress, run);
    } catch (const toolbox::ThreadDisposal&) {
        // A thread being disposed of leaves at once, without further commands to the stage.
        throw;
    } catch (const CException& failure) {
        recover();
        // A cancel by the user ends here quietly once the frame is restored; other errors go on to
        // the caller.
        if (failure.error != userCanceledErr)
            throw;
    } catch (...) {
        recover();
        throw;
    }
}

void CZeissXYStage::RunCalibration(CProgress& progress, Calibration& run)
{
    const short texts = short(gRB + kCalibrationTexts);
    const auto step = [&progress, texts](long value, short text) {
        if (!progress.Update(value))
            Failure(userCanceledErr, 0);
        progress.SetIndMessage(texts, text);
    };
    step(5, kStartText);
    BroadcastChange(kStageCalibrationStarting, nullptr);
    run.announced = true;

    UpdatePosition(0);
    run.shift = itsPosition;
    // Set before the first redefinition is sent, so that a failure between the two axes is undone
    // as well.
    run.frameMoved = true;
    DefineThisXToBe(0);
    DefineThisYToBe(0);
    UpdatePosition(0);
    CThread::SleepTicks(kSettleTicks);

    step(10, kLowerText);
    DriveToStops(-1);
    UpdatePosition(0);
    run.start = { -itsPosition.x, -itsPosition.y };
    DefineThisXToBe(0);
    DefineThisYToBe(0);
    // Adds the second origin change to the first. A stage at (1000, 500) gives that as its first
    // shift; if the lower stops then read (-3000, -2000), start is (3000, 2000) and the shift
    // becomes (-2000, -1500), the stops' place in the old coordinates.
    run.shift = { run.shift.x - run.start.x, run.shift.y - run.start.y };
    UpdatePosition(0);

    step(40, kUpperText);
    DriveToStops(1);
    UpdatePosition(0);
    // With the origin at the lower stops, this reading is the full travel of each axis.
    const XYStagePoint upper = itsPosition;

    step(70, kReturnText);
    Halt();
    // The start point is already expressed in the new frame, so this waiting move returns the
    // stage to where the user left it.
    MoveStageTo(&run.start, 1);

    step(95, kDoneText);
    BroadcastChange(kStageCalibrationFinished, nullptr);
    // Cleared right after the broadcast, so an error from here on does not announce the end twice.
    run.announced = false;
    progress.Complete();
    // Stored only after the return move succeeded; a cancelled or failed run keeps the earlier
    // limit.
    itsMaximum = upper;
    itsCalibrated = true;
}

void CZeissXYStage::GiveBackFrame(const Calibration& run)
{
    // Each action is shielded by itself, so a halt that fails does not keep the coordinates from
    // being restored.
    const auto quietly = [](auto&& action) {
        try {
            action();
        } catch (const toolbox::ThreadDisposal&) {
            throw;
        } catch (...) {
            // The stage may be gone; what is known of its place is used all the same.
        }
    };
    quietly([this] { Halt(); });
    if (!run.frameMoved)
        return;
    quietly([this] { UpdatePosition(0); });
    // Even when the stage cannot be told, the kept coordinates are those of the frame before the run.
    XYStagePoint here = { itsPosition.x + run.shift.x, itsPosition.y + run.shift.y };
    SendNewPosition(&here);
    quietly([this, here] {
        DefineThisXToBe(here.x);
        DefineThisYToBe(here.y);
    });
}

void CZeissXYStage::LoadPrefs()
{
    Handle record = GetPrefResource(kRecordType, gRB, kUserPrefLevel);
    if (!record)
        return;
    ManagerRecord keep(record);
    // Four fields of four bytes need 16 bytes; a shorter record is ignored.
    if (GetHandleSize(record) < Size(kRecordFields * 4))
        return;
    const auto* bytes = reinterpret_cast<const UInt8*>(*record);
    const auto field = [bytes](int n) { return SInt32(toolbox::LoadBE32(bytes + 4 * n)); };
    try {
        // All four fields are copied out before anything is sent, because the pointer into the
        // unlocked handle may go stale if memory moves.
        itsPosition = { field(0), field(1) };
        itsMaximum = { field(2), field(3) };
        // Tells the stage that the place where it now stands has the stored coordinates.
        DefineThisXToBe(itsPosition.x);
        DefineThisYToBe(itsPosition.y);
        // Reached only if both definitions were sent without an exception.
        itsCalibrated = true;
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // Without the stage the coordinates are not its own yet: it stays as it was.
    }
}

void CZeissXYStage::SavePrefs()
{
    // Without a calibration nothing is written, so an earlier record stays in place.
    if (!StageCalibrated())
        return;
    Handle record = NewHandleClear(kRecordSize);
    if (!record)
        return;
    auto* bytes = reinterpret_cast<UInt8*>(*record);
    // LoadPrefs reads the fields by this order, position then maximum, each big-endian at offsets
    // 0, 4, 8 and 12; change both together. The rest of the record stays zero.
    const SInt32 fields[kRecordFields] = { itsPosition.x, itsPosition.y, itsMaximum.x, itsMaximum.y };
    for (int n = 0; n < kRecordFields; ++n)
        toolbox::StoreBE32(bytes + 4 * n, UInt32(fields[n]));
    StoreManagerRecord(kRecordType, gRB, record);
}
