/*
 * Drives an XY stage by serial text commands and keeps the last known position, travel and motion
 * flag for callers. Moves and queries go out through prior::Post or prior::Query. Replies to the
 * position and status questions come back to ProviderChanged, which updates itsPosition and
 * itsMoving. A synchronous move asks for the status repeatedly until a reply clears itsMoving.
 * UpdateStageInfo has to find a stage before UpdatePosition asks anything, so it comes first at
 * set-up. Calibration strings these calls together and turns the lower corner into the origin.
 */
#include "CPriorXYStage.h"

#include "CPriorCommand.h"
#include "CPriorInfoCommand.h"
#include "CPriorStatusCommand.h"
#include "CZephraHardware.h"
#include "PriorLine.h"
#include "controls/CProgress.h"
#include "foundation/CException.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/Preferences.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"
#include "toolbox/storage/MacMemory.h"
#include "views/BusyCursors.h"
#include "views/QXModalDialog.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

enum : short { kUserCancelled = -128 };
// A target meant to lie beyond any real travel, so that the stage runs until it can go no further.
// At the default 0.1 microns per unit it is 10 metres away.
enum : SInt32 { kFarAway = -100000000 };
// The calibration's texts (STR# base + 4): its title and steps.
enum : short { kCalibrationTitle = 1, kToCornerText = 2, kBackText = 4, kStartText = 5, kDoneText = 6 };
// The characters cut from the end of a travel text before its number is read: "100 mm" becomes
// "100".
enum : long { kTravelUnitLength = 3 };

SInt32 SyncType(bool wait)
{
    return wait ? CSerialCommand::kSynchronous : CSerialCommand::kAsynchronous;
}

// Raises kUserCancelled when the progress window reports a stop, which CalibrateWith later tells
// apart from a real failure. A text of 0 leaves the message as it is.
void Step(CProgress& progress, long value, short text)
{
    if (text)
        progress.SetIndMessage(short(gRB + prior::kCalibrationTexts), text);
    if (!progress.Update(value))
        Failure(kUserCancelled, 0);
}

// The value of the first key the controller gave.
CBetterString EitherValue(CPriorInfoCommand& info, const char* key, const char* otherKey)
{
    // An empty value counts as a missing key. When both are missing the result is empty too.
    CBetterString value = info.GetValue(key);
    return value.length() > 0 ? value : info.GetValue(otherKey);
}

} // namespace

// The controller's index is added to the last character of the device code, so controller 1
// becomes 'PXY1'.
CPriorXYStage::CPriorXYStage(long controller)
    : CStageDevice(UInt32('PXY0') + UInt32(controller))
    , itsController(controller)
{
    CBetterString name = prior::Text(gRB, 1);
    if (gModule)
        gModule->AppendDeviceName(name, controller);
    Str255 pascal;
    name.GetPStr(pascal);
    SetName(pascal);
}

CPriorXYStage::~CPriorXYStage()
{
    // A destructor may not let an exception out, as that would end the program, so everything
    // raised while saving stops here.
    try {
        SavePrefs();
    } catch (...) {
        // The record is lost, the stage goes all the same.
    }
}

void CPriorXYStage::InitialiseSerialComms()
{
    {
        CPlugLoader own(gModule);
        prior::RegisterDevice(*this, itsController);
    }
    // The order matters. UpdateStageInfo sets itsPresent, without which UpdatePosition returns at
    // once, and LoadPrefs writes the stored position into the controller before the position is
    // asked for.
    try {
        UpdateStageInfo();
        SetUnits(1);
        SetStep(1);
        LoadPrefs();
        UpdatePosition(true);
    } catch (const toolbox::ThreadDisposal&) {
        // The disposal of a thread has to travel on to the thread's own end; the catch-all below
        // would swallow it.
        throw;
    } catch (...) {
        // The stage is set up as far as the controller answered.
    }
}

std::optional<long> CPriorXYStage::MaximumOf(CBetterString travel, long resolution)
{
    if (travel.length() < kTravelUnitLength || resolution <= 0)
        return std::nullopt;
    travel.StripLast(kTravelUnitLength);
    const std::optional<long> length = prior::IntegerOf(travel);
    if (!length)
        return std::nullopt;
    // Travel times resolution times 1000: 100 at a resolution of 10 gives 1,000,000 units. The
    // product is formed in double so that it cannot overflow an integer before the range check.
    const double reach = double(*length) * double(resolution) * 1000;
    if (reach < 0 || reach > double(std::numeric_limits<SInt32>::max()))
        return std::nullopt;
    return long(reach);
}

void CPriorXYStage::UpdateStageInfo()
{
    CPlugLoader own(gModule);
    CPriorInfoCommand info;
    prior::Sending how;
    how.timeout = CSerialCommand::kDefaultTimeout;
    prior::Query(*this, &info, "STAGE\r", how);
    const CBetterString type = info.GetValue("STAGE");
    // A missing STAGE key is treated like the answer NONE. The method returns without a failure,
    // and the maximum and resolution stay untouched.
    if (type == "NONE" || type.length() == 0) {
        prior::Log(prior::Text(short(gRB + prior::kLog), prior::kNoStageLine));
        return;
    }
    // The stage's resolution and travel are taken whole or not at all: the defaults stay for a stage that
    // reports nothing usable.
    const std::optional<long> steps = prior::IntegerOf(EitherValue(info, "STEPS/MM", "MICROSTEPS/MICRON"));
    CBetterString xText = EitherValue(info, "X", "X_SIZE");
    CBetterString yText = EitherValue(info, "Y", "Y_SIZE");
    const std::optional<long> maxX = steps ? MaximumOf(xText, *steps) : std::nullopt;
    const std::optional<long> maxY = steps ? MaximumOf(yText, *steps) : std::nullopt;
    // Set before the travel is checked: a stage that reports unusable numbers still counts as
    // present and keeps the default resolution and maximum, although the failure is raised.
    itsPresent = true;
    if (!maxX || !maxY)
        Failure(kErrSerialBadReply, 0);
    // Both maxima exist only if the resolution was read and is positive, so the division is
    // defined. A resolution of 10 gives 0.1 microns per unit.
    itsMicronsPerUnit = 1.0 / double(*steps);
    itsMaximum = { SInt32(*maxX), SInt32(*maxY) };
    // MaximumOf worked on copies, so the unit is still in these texts and is cut off again for the
    // log.
    xText.StripLast(kTravelUnitLength);
    yText.StripLast(kTravelUnitLength);
    CBetterString line = prior::Text(short(gRB + prior::kLog), prior::kStageLine);
    line.Replace("%1", type);
    line.Replace("%2", xText);
    line.Replace("%3", yText);
    prior::Log(line);
}

bool CPriorXYStage::CheckComms()
{
    return itsPresent;
}

void CPriorXYStage::GetMaxStageCoordinates(XYStagePoint* point)
{
    *point = itsMaximum;
}

double CPriorXYStage::GetMicronsPerUnit()
{
    return itsMicronsPerUnit;
}

bool CPriorXYStage::StageInMotion()
{
    // Answers from the flag alone; it changes with a status reply or when a wait begins.
    return itsMoving;
}

void CPriorXYStage::MoveStageTo(XYStagePoint* point, long mode)
{
    MoveStageTo(point, mode, nullptr);
}

void CPriorXYStage::MoveStageTo(XYStagePoint* point, long mode, CProgress* progress)
{
    prior::Sending how;
    how.type = SInt32(mode);
    how.waitForIdle = true;
    prior::Post(*this, prior::Line("G,", { point->x, point->y }), how);
    if (mode != CSerialCommand::kSynchronous)
        return;
    WaitUntilMotorsStopped(progress);
    // The target itself is announced as the new position, without reading it back. A caller that
    // aims beyond the travel must ask for the real position afterwards.
    SendNewPosition(point);
}

void CPriorXYStage::MoveStageRel(XYStagePoint* distance, long mode)
{
    // The direction lies in the letter and the number is always a magnitude: a distance of (-50,
    // 20) gives L with 50 and F with 20. Both axes travel in one text.
    CBetterString text
        = distance->x < 0 ? prior::Line("L,", { -long(distance->x) }) : prior::Line("R,", { long(distance->x) });
    text += distance->y < 0 ? prior::Line("B,", { -long(distance->y) }) : prior::Line("F,", { long(distance->y) });
    prior::Sending how;
    how.type = SInt32(mode);
    how.waitForIdle = true;
    prior::Post(*this, text, how);
    if (mode == CSerialCommand::kSynchronous)
        WaitUntilMotorsStopped(nullptr);
}

void CPriorXYStage::SetVelocity(long x, long y, long mode)
{
    // Each axis is limited by itself, so (4000, -100) becomes (2500, -100) and the direction of
    // travel can change.
    const XYStagePoint velocity { SInt32(std::clamp(x, long(-kMostVelocity), long(kMostVelocity))),
        SInt32(std::clamp(y, long(-kMostVelocity), long(kMostVelocity))) };
    // A repeated velocity is not sent again. The remembered value is empty at first, so even an
    // initial (0, 0) goes out, and it is set only after Post returned, so a velocity whose sending
    // failed is tried again.
    if (!itsLastVelocity || itsLastVelocity->x != velocity.x || itsLastVelocity->y != velocity.y) {
        prior::Sending how;
        how.type = SInt32(mode);
        prior::Post(*this, prior::Line("VS,", { velocity.x, velocity.y }), how);
        itsLastVelocity = velocity;
    }
    UpdatePosition(false);
}

void CPriorXYStage::SetHere(XYStagePoint* point)
{
    prior::Sending how;
    how.waitForIdle = true;
    prior::Post(*this, prior::Line("PS,", { point->x, point->y }), how);
    // Nothing moves here; the same spot gets new coordinates, and dependents have to learn them at
    // once.
    SendNewPosition(point);
}

void CPriorXYStage::Halt()
{
    // Unlike the moves, this does not request waitForIdle: a stop has to go out while the stage is
    // still moving.
    prior::Sending how;
    how.priority = kHaltPriority;
    prior::Post(*this, "I\r", how);
}

void CPriorXYStage::SetSpeed(long code)
{
    // Codes 1, 2 and 4 give 5, 10 and 100; 3 and every other code give 50.
    const char* speed = code == 1 ? "5" : code == 2 ? "10" : code == 4 ? "100" : "50";
    CBetterString text("SMX ");
    text += speed;
    text += "\r";
    CPriorCommand command;
    prior::Query(*this, &command, text, prior::Sending {});
}

void CPriorXYStage::SetUnits(long units)
{
    CPriorCommand command;
    prior::Query(*this, &command, prior::Line("SS,", { units }), prior::Sending {});
}

void CPriorXYStage::SetStep(long step)
{
    CPriorCommand command;
    prior::Query(*this, &command, prior::Line("X,", { step, step }), prior::Sending {});
}

void CPriorXYStage::UpdatePosition(bool asynchronous)
{
    if (!itsPresent)
        return;
    // The id is how ProviderChanged recognises the reply. Errors are kept out of the log because
    // Idle repeats this query about once a second.
    prior::Sending how;
    how.type = SyncType(!asynchronous);
    how.id = kPositionID;
    how.timeout = kPositionTimeout;
    how.logErrors = false;
    // A failed query leaves the position as last read.
    prior::Quietly([&] { prior::Post(*this, "PS\r", how); });
}

void CPriorXYStage::UpdateMotionStatus()
{
    // A failed query leaves the motion flag as last read; the wait's own limit ends a stage that no longer answers.
    prior::AskStatus(*this);
}

void CPriorXYStage::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    // Status replies set the motion flag, replies with kPositionID set the position, and
    // everything else goes to the base class. Both kinds are told apart by id, not by type alone.
    if (reason == kSerialCommandExecuted) {
        if (auto* status = dynamic_cast<CPriorStatusCommand*>(provider)) {
            if (status->GetID() == CPriorStatusCommand::kStatusID) {
                itsMoving = status->IsXYMoving();
                return;
            }
        }
        auto* command = dynamic_cast<CSerialCommand*>(provider);
        if (command && command->GetID() == kPositionID) {
            const CBetterString& reply = command->GetReplyString();
            // The reply is split at the listed separators: "1200,-350" gives 1200 and -350. The
            // minus sign is not a separator and stays with its number.
            const std::optional<long> x = prior::IntegerOf(reply.SubWord(1, 1, " ,.?!:;"));
            const std::optional<long> y = prior::IntegerOf(reply.SubWord(2, 1, " ,.?!:;"));
            // A garbled reply leaves the position as it was.
            if (x && y) {
                XYStagePoint reported { SInt32(*x), SInt32(*y) };
                SendNewPosition(&reported);
            }
            return;
        }
    }
    CSerialDevice::ProviderChanged(provider, reason, info);
}

void CPriorXYStage::SendNewPosition(XYStagePoint* point)
{
    // An unchanged position is not broadcast, so the regular polling of a resting stage does not
    // disturb its dependents.
    if (point->x == itsPosition.x && point->y == itsPosition.y)
        return;
    itsPosition = *point;
    BroadcastChange(kStagePositionChanged, &itsPosition);
}

void CPriorXYStage::GetStagePosition(XYStagePoint* point)
{
    // Asks synchronously, so the caller gets a fresh position, or the last one read if the query
    // fails.
    UpdatePosition(false);
    *point = itsPosition;
}

void CPriorXYStage::WaitUntilMotorsStopped(CProgress* progress)
{
    const UInt32 start = TickCount();
    // A quarter of a second for the move to begin; a status asked too early could still show a
    // resting stage and end the wait. The time limit includes this pause.
    CThread::SleepTicks(kSettleTicks);
    const UInt32 deadline = start + kMoveTimeLimit;
    // Set by hand so that only a status reply can end the loop. A failed query leaves it true and
    // the loop asks again.
    itsMoving = true;
    do {
        UpdateMotionStatus();
        CThread::Yield(0);
        // Updating with the value already shown leaves the bar where it is and only picks up a
        // stop by the user.
        if (progress && !progress->Update(progress->GetLastValue()))
            Failure(kUserCancelled, 0);
        // The signed difference stays right when the tick counter wraps: with a deadline of 10 and
        // a count of 0xFFFFFFF0 it is -26, so the wait goes on.
        if (SInt32(TickCount() - deadline) > 0)
            Failure(kErrSerialBusy, 0);
    } while (itsMoving);
}

void CPriorXYStage::Idle()
{
    // The unsigned difference also holds across a wrap of the counter. The query below is
    // asynchronous, so idle time is not spent waiting for the reply.
    if (TickCount() - itsLastIdleTime < kPositionPoll)
        return;
    itsLastIdleTime = TickCount();
    UpdatePosition(true);
}

void CPriorXYStage::LoadPrefs()
{
    try {
        Handle record = GetPrefResource(kRecordType, SInt16(gRB + itsController), kUserPrefLevel);
        if (!record)
            return;
        ManagerRecord keep(record);
        // A record of another size is not this stage's: it stays uncalibrated.
        if (GetHandleSize(record) != kRecordSize)
            return;
        SInt32 xy[2];
        // Only the first 8 bytes, x then y, are used.
        std::memcpy(xy, *record, sizeof xy);
        XYStagePoint here { xy[0], xy[1] };
        // Tells the controller that the stage stands where it stood when the record was saved. If
        // that fails, itsCalibrated is not set.
        SetHere(&here);
        itsCalibrated = true;
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // The stage starts uncalibrated.
    }
}

void CPriorXYStage::SavePrefs()
{
    if (!itsCalibrated)
        return;
    // The record is cleared to its full size, although only 8 bytes are filled, because LoadPrefs
    // refuses any other size.
    Handle record = NewHandleClear(kRecordSize);
    if (!record)
        return;
    const SInt32 xy[2] = { itsPosition.x, itsPosition.y };
    std::memcpy(*record, xy, sizeof xy);
    StoreManagerRecord(kRecordType, SInt16(gRB + itsController), record);
}

void CPriorXYStage::CalibrateStage()
{
    CPlugLoader own(gModule);
    if (QXAlert(short(gRB + 1)) != 1)
        return;
    // Runs before the progress window opens, so a stage with unusable data raises its failure
    // before anything moves.
    UpdateStageInfo();
    SetWatchCursor();
    CProgress progress(100, short(gRB + prior::kCalibrationTexts), 1, 0, 0);
    CalibrateWith(progress);
}

void CPriorXYStage::CalibrateWith(CProgress& progress)
{
    CPlugLoader own(gModule);
    const Boolean wasCalibrated = itsCalibrated;
    try {
        RunCalibration(progress);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (const CException& failure) {
        // Halt can fail as well. Its failure is dropped so that the one that ended the calibration
        // decides what happens next.
        try {
            Halt();
        } catch (const toolbox::ThreadDisposal&) {
            throw;
        } catch (...) {
            // The stage is stopped by the failure that ended the calibration, or does not answer at all.
        }
        itsCalibrated = wasCalibrated;
        // RunCalibration sends this message only when it gets to its end, so dependents told of
        // the start hear of the finish here.
        BroadcastChange(kStageCalibrationFinished, nullptr);
        if (failure.error != kUserCancelled)
            throw;
        return;
    }
    itsCalibrated = true;
}

void CPriorXYStage::RunCalibration(CProgress& progress)
{
    Step(progress, 5, kStartText);
    BroadcastChange(kStageCalibrationStarting, nullptr);
    UpdatePosition(false);
    // Still in the old coordinates, as is the corner read below; their difference is all that is
    // needed to return.
    const XYStagePoint start = itsPosition;

    Step(progress, 10, kToCornerText);
    XYStagePoint corner { kFarAway, kFarAway };
    MoveStageTo(&corner, CSerialCommand::kSynchronous, &progress);
    // The synchronous move left the far target in itsPosition. Without this query the corner would
    // be taken as -100000000 on both axes.
    UpdatePosition(false);
    const XYStagePoint reached = itsPosition;
    XYStagePoint origin { 0, 0 };
    SetHere(&origin);

    Step(progress, 53, kBackText);
    // The starting point seen from the new origin: a start of (5000, 3000) and a corner at
    // (-20000, -10000) give (25000, 13000).
    XYStagePoint back { start.x - reached.x, start.y - reached.y };
    MoveStageTo(&back, CSerialCommand::kSynchronous, &progress);
    Step(progress, 95, kDoneText);
    BroadcastChange(kStageCalibrationFinished, nullptr);
    progress.Complete();
}
