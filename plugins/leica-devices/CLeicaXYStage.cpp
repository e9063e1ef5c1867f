/*
 * Moves the stage, follows its position and finds its range. Positions arrive as two separate
 * replies in ProviderChanged and are announced through SendNewPosition, which also takes the
 * target of a waited-for move. A constant speed is not sent to the stand but made from relative
 * steps taken in Idle. Calibration runs the stage to both ends while the user can cancel, and the
 * range found is written out by the destructor and sent back to the stand by LoadPrefs in a later
 * session.
 */
#include "CLeicaXYStage.h"

#include "CLeicaCommand.h"
#include "CLeicaHardware.h"
#include "LeicaLine.h"
#include "controls/CProgress.h"
#include "foundation/CException.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/serial/CSerialQueue.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"
#include "views/BusyCursors.h"
#include "views/QXModalDialog.h"
#include "views/ToolboxUtilities.h"

namespace {

enum : OSType { kStageRecord = 'LIsp' };
enum : short { kCalibrationTexts = 6 };
enum : short { kTitleItem = 1, kLowerText = 2, kUpperText = 3, kReturnText = 4, kStartText = 5, kDoneText = 6 };
enum : SInt32 { kLongMove = 7200, kCalibrationRun = 18000 };

CBetterString PairCommand(long number, long x, long y)
{
    CBetterString text = leica::Command(number, x);
    text += " ";
    text += y;
    return text;
}

} // namespace

CLeicaXYStage::CLeicaXYStage()
    : CStageDevice('LIXY')
{
    Str255 name = { 0 };
    leica::Text(gRB, leica::kStageNameItem).GetPStr(name);
    SetName(name);
}

CLeicaXYStage::~CLeicaXYStage()
{
    // Without a range from calibration or from the stored record nothing is written, so an
    // existing record is left alone. The order of the four fields must match LoadPrefs.
    if (itsCalibrated)
        leica::StoreFields(kStageRecord, kPrefsSize, { itsPosition.x, itsPosition.y, itsMaximum.x, itsMaximum.y });
}

void CLeicaXYStage::InitialiseSerialComms()
{
    {
        CPlugLoader own(gModule);
        leica::RegisterDevice(*this);
    }
    // Registration has to succeed, but a stand that does not answer or a missing record only
    // leaves the stage uncalibrated.
    try {
        leica::Sending how;
        how.type = CSerialCommand::kSynchronous;
        how.logErrors = false;
        how.id = 10035;
        leica::Send(*this, leica::Command(10035, 1), how);
        LoadPrefs();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
    }
}

void CLeicaXYStage::LoadPrefs()
{
    auto stored = leica::StoredFields(kStageRecord);
    if (!stored)
        Failure(fnfErr, 0);
    itsPosition = { SInt32((*stored)[0]), SInt32((*stored)[1]) };
    itsMaximum = { SInt32((*stored)[2]), SInt32((*stored)[3]) };
    leica::Sending how;
    how.type = CSerialCommand::kSynchronous;
    how.id = 10045;
    leica::Send(*this, leica::Command(10045, itsMaximum.x), how);
    how.id = 10046;
    leica::Send(*this, leica::Command(10046, itsMaximum.y), how);
    // Set last: if the stand refuses either limit, the stage does not count as calibrated and the
    // destructor stores nothing.
    itsCalibrated = true;
}

bool CLeicaXYStage::CheckComms()
{
    return CheckCommsError() == 0;
}

long CLeicaXYStage::CheckCommsError()
{
    return 0;
}

// Asks for x and y separately; the ids tell ProviderChanged which coordinate a reply carries.
void CLeicaXYStage::UpdatePosition(bool async)
{
    leica::Sending how;
    how.type = async ? CSerialCommand::kAsynchronous : CSerialCommand::kSynchronous;
    how.numberReply = true;
    how.id = kXID;
    leica::Send(*this, leica::Command(10016), how);
    how.id = kYID;
    leica::Send(*this, leica::Command(10017), how);
}

// Waits for both replies, so a failed question throws and leaves the caller's point untouched. A
// null point still refreshes the kept position.
void CLeicaXYStage::GetStagePosition(XYStagePoint* point)
{
    UpdatePosition(false);
    if (point)
        *point = itsPosition;
}

void CLeicaXYStage::SendNewPosition(XYStagePoint point)
{
    if (point.x == itsPosition.x && point.y == itsPosition.y)
        return;
    itsPosition = point;
    BroadcastChange(kStagePositionChanged, &point);
}

void CLeicaXYStage::MoveStageTo(XYStagePoint* point, long type, CProgress*)
{
    if (!point)
        return;
    leica::Sending how;
    how.type = SInt32(type);
    how.id = kMoveID;
    how.timeout = kLongMove;
    leica::Send(*this, PairCommand(10002, point->x, point->y), how);
    // A move that was waited for has ended here, so its target becomes the position without
    // another question. After an asynchronous move the position follows with the polls.
    if (type == CSerialCommand::kSynchronous)
        SendNewPosition(*point);
}

void CLeicaXYStage::MoveStageTo(XYStagePoint* point, long type)
{
    MoveStageTo(point, type, nullptr);
}

// The kept position is not adjusted here; the next position poll brings it.
void CLeicaXYStage::MoveStageRel(XYStagePoint* distance, long type)
{
    if (!distance)
        return;
    leica::Sending how;
    how.type = SInt32(type);
    how.id = kMoveRelID;
    how.timeout = kLongMove;
    leica::Send(*this, PairCommand(10005, distance->x, distance->y), how);
}

// Takes units per second and only notes them; StepSpeed does the moving from the next idle on. The
// third argument is ignored.
void CLeicaXYStage::SetVelocity(long x, long y, long)
{
    itsSpeed = { SInt32(x), SInt32(y) };
}

void CLeicaXYStage::Halt()
{
    leica::Sending how;
    how.type = CSerialCommand::kSynchronous;
    how.priority = 200;
    how.id = kHaltID;
    leica::Send(*this, leica::Command(10010), how);
}

void CLeicaXYStage::GetMaxStageCoordinates(XYStagePoint* point)
{
    if (point)
        *point = itsMaximum;
}

double CLeicaXYStage::GetMicronsPerUnit()
{
    // A unit is a tenth of a micron, so 10000 units are one millimetre.
    return 0.1;
}

void CLeicaXYStage::Idle()
{
    try {
        const UInt32 now = TickCount();
        StepSpeed(now);
        if (now - itsLastPoll > kPollTicks && !QueueCrowded()) {
            UpdatePosition(true);
            // Noted after the poll, so a poll that throws is tried again at the next idle.
            itsLastPoll = now;
        }
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
    }
}

void CLeicaXYStage::StepSpeed(UInt32 now)
{
    if (itsSpeed.x == 0 && itsSpeed.y == 0) {
        // 0 means that no time is running, so the next speed set starts from its own first idle
        // and not from an old one.
        itsStepTime = 0;
        return;
    }
    // The first idle at a new speed just starts the clock, as there is no elapsed time to turn
    // into a distance yet.
    if (itsStepTime == 0) {
        itsStepTime = now;
        return;
    }
    // The step waits for its reply: behind queued commands, the position polls among them, it would hold the event
    // loop for all of them. It is taken at a later idle instead, the time accumulating, so the distance is the same.
    if (itsQueue && itsQueue->GetQueueSize() > 0)
        return;
    const long elapsed = long(now - itsStepTime);
    // Elapsed ticks times units per second, over 60 ticks a second: 20 ticks at a speed of 90 make
    // a step of 30 units.
    XYStagePoint step { SInt32(elapsed * itsSpeed.x / 60), SInt32(elapsed * itsSpeed.y / 60) };
    // itsStepTime is left alone here so that slow speeds add up: at a speed of 3, 10 ticks give 0
    // units, but 20 ticks give 1.
    if (step.x == 0 && step.y == 0)
        return;
    // Set before the move, so the time spent waiting for the reply counts towards the next step.
    itsStepTime = now;
    MoveStageRel(&step, CSerialCommand::kSynchronous);
}

void CLeicaXYStage::CalibrateStage()
{
    // Stays in scope to the end because the alert and the progress texts both come from resources
    // numbered from gRB.
    CPlugLoader own(gModule);
    if (QXAlert(gRB) != 1)
        return;
    SetWatchCursor();
    CProgress progress(100, short(gRB + kCalibrationTexts), kTitleItem, 1, 0);
    try {
        RunCalibration(progress);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (const CException& failure) {
        // RunAndWatch can leave with its run still under way in the stand, so the stage is stopped
        // before the failure is judged.
        Halt();
        // A calibration the user stopped leaves the stage as it was: the range kept and stored stays.
        if (failure.error != userCanceledErr)
            throw;
    }
}

// The position reached at the upper end becomes the range. Members that are stored change only at
// the end, so a failure during either run keeps the old range.
void CLeicaXYStage::RunCalibration(CProgress& progress)
{
    const short texts = short(gRB + kCalibrationTexts);
    const auto step = [&progress](long value) {
        if (!progress.Update(value))
            Failure(userCanceledErr, 0);
    };
    step(5);
    progress.SetIndMessage(texts, kStartText);
    BroadcastChange(kStageCalibrationStarting, nullptr);
    UpdatePosition(false);
    // Copied now because the runs and the position polls overwrite itsPosition.
    XYStagePoint start = itsPosition;
    step(10);
    progress.SetIndMessage(texts, kLowerText);
    RunAndWatch(10011, progress);
    progress.SetIndMessage(texts, kUpperText);
    step(40);
    RunAndWatch(10038, progress);
    UpdatePosition(false);
    // Copied before the way back, which makes itsPosition the start point again.
    const XYStagePoint reached = itsPosition;

    // From here on even a cancel, which step throws as a failure, is caught and the new range is
    // kept.
    try {
        progress.SetIndMessage(texts, kReturnText);
        step(70);
        MoveStageTo(&start, CSerialCommand::kSynchronous, &progress);
        step(95);
        progress.SetIndMessage(texts, kDoneText);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // The range is known; the stage stays where the way back ended.
    }
    itsMaximum = reached;
    BroadcastChange(kStageCalibrationFinished, nullptr);
    progress.Update(100);
    itsCalibrated = true;
}

// Sends one long run and watches for its outcome, so that the user can cancel while the stage
// moves. ProviderChanged reports the end through the itsAwaited fields.
void CLeicaXYStage::RunAndWatch(long number, CProgress& progress)
{
    // Set before sending, so that an outcome arriving during Send is not missed.
    itsAwaitedID = SInt32(number);
    itsAwaitedDone = false;
    itsAwaitedError = 0;
    // Clears the id on every way out, a cancel included, so a late outcome of this run is not
    // taken for an awaited one.
    ScopeGuard forget([this] { itsAwaitedID = 0; });
    leica::Sending how;
    how.id = SInt32(number);
    how.timeout = kCalibrationRun;
    leica::Send(*this, leica::Command(number), how);
    while (!itsAwaitedDone) {
        // Updating with the last value leaves the bar where it is and serves only to ask whether
        // the user has cancelled.
        if (!progress.Update(progress.GetLastValue()) || AbortInQueue())
            Failure(userCanceledErr, 0);
        CThread::SleepTicks(1);
    }
    if (itsAwaitedError != noErr)
        Failure(itsAwaitedError, 0);
}

void CLeicaXYStage::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = dynamic_cast<CLeicaCommand*>(provider);
    const bool outcome = reason == kSerialCommandExecuted || reason == kSerialCommandFailed;
    // Tested first, because the general branches below would swallow the outcome and RunAndWatch
    // would go on waiting.
    if (command && outcome && itsAwaitedID != 0 && command->GetID() == itsAwaitedID) {
        itsAwaitedError = reason == kSerialCommandExecuted ? SInt16(noErr) : command->GetError();
        // A command can fail without an error number; it gets one here, or RunAndWatch would take
        // the run as completed.
        if (itsAwaitedError == noErr && reason != kSerialCommandExecuted)
            itsAwaitedError = kErrSerialNotExecuted;
        itsAwaitedDone = true;
        return;
    }
    if (command && reason == kSerialCommandExecuted) {
        // Each reply changes one coordinate and keeps the other, so a move from (0, 0) to (5, 7)
        // is announced as (5, 0) and then (5, 7).
        if (command->GetID() == kXID)
            SendNewPosition({ SInt32(command->GetResult()), itsPosition.y });
        else if (command->GetID() == kYID)
            SendNewPosition({ itsPosition.x, SInt32(command->GetResult()) });
        return;
    }
    if (command && reason == kSerialCommandFailed)
        return;
    CStageDevice::ProviderChanged(provider, reason, info);
}
