/*
 * Drives a two-axis stage through paired commands and keeps its last known position, travel and
 * scale. Moves, stops and position queries go out as one CLeicaCTRXYCommand for both axes;
 * position replies come back through ProviderChanged to SendNewPosition, which stores and
 * broadcasts a change. Idle keeps the position fresh by posting queries. The scale is read between
 * BeginScale and FinishScale, which tells listeners if it changed. Calibration finds the travel,
 * reads it and returns to the starting point, and a calibrated stage stores its position and
 * travel when destroyed.
 */
#include "CLeicaCTRXYStage.h"

#include "CLeicaCTRCommand.h"
#include "CLeicaCTRHardware.h"
#include "CLeicaCTRXYCommand.h"
#include "LeicaLine.h"
#include "controls/CProgress.h"
#include "foundation/CException.h"
#include "foundation/Failure.h"
#include "foundation/Preferences.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"
#include "toolbox/storage/MacMemory.h"
#include "views/BusyCursors.h"
#include "views/QXModalDialog.h"

#include <algorithm>
#include <cmath>

namespace {

// A command number is the unit plus the function: a move to a position is 72022 for X and 73022
// for Y.
constexpr long kX = 72000, kY = 73000;
constexpr long kStop = 21, kMoveTo = 22, kPosition = 23, kMoveBy = 24, kRun = 25, kFindTravel = 20;
enum : short { kStageNameItem = 4, kCalibrationTexts = 5 };
enum : short { kTitleItem = 1, kLowerText = 2, kUpperText = 3, kReturnText = 4, kStartText = 5, kDoneText = 6 };
enum : UInt32 { kPollInterval = 60 };
enum : Size { kRecordSize = 56 };

SInt32 Held(long value)
{
    // Larger values stop at the limit instead of wrapping: 3000000000 becomes 2147483647. The
    // range is the same on both sides of zero.
    return SInt32(std::clamp(value, -2147483647L, 2147483647L));
}

} // namespace

CLeicaCTRXYStage::CLeicaCTRXYStage()
    : CStageDevice('LCXY')
{
    Str255 name;
    leica::Text(gRB, kStageNameItem).GetPStr(name);
    SetName(name);
}

CLeicaCTRXYStage::~CLeicaCTRXYStage()
{
    // Without a calibration nothing is written, so a record stored earlier stays as it is.
    if (!itsCalibrated)
        return;
    Handle record = NewHandleClear(kRecordSize);
    if (!record)
        return;
    auto* bytes = reinterpret_cast<UInt8*>(*record);
    // The four values fill bytes 0 to 15, big-endian and in this order; the other 40 bytes of the
    // record stay zero. A change of the order changes the stored format.
    const SInt32 fields[] = { itsPosition.x, itsPosition.y, itsMaximum.x, itsMaximum.y };
    for (size_t n = 0; n < std::size(fields); ++n)
        toolbox::StoreBE32(bytes + 4 * n, UInt32(fields[n]));
    StoreManagerRecord(kRecord, gRB, record);
}

void CLeicaCTRXYStage::InitialiseSerialComms()
{
    leica::RegisterDevice(*this);
    ReadScale();
}

void CLeicaCTRXYStage::ReadScale()
{
    BeginScale();
    for (long question : kScaleQuestions)
        TakeScaleAnswer(question, leica::AskText(*this, leica::CommandText(question)));
    FinishScale();
}

void CLeicaCTRXYStage::BeginScale()
{
    // Must be taken before the first answer, since FinishScale compares against it to see whether
    // anything changed.
    itsScaleBefore = { itsMicronsPerUnit, itsMaximum };
}

void CLeicaCTRXYStage::TakeScaleAnswer(long question, const CBetterString& result)
{
    if (question == kResolutionQuestion) {
        CBetterString text = result;
        text.RemoveWhiteSpace(false);
        const double microns = double(text);
        // A resolution of 0 (or none) would make every distance nothing: the default stays.
        if (microns > 0 && std::isfinite(microns))
            itsMicronsPerUnit = microns;
        return;
    }
    // Anything that is neither the resolution nor the X travel lands in the Y travel, so only the
    // scale questions may be passed in.
    const SInt32 travel = Held(CLeicaCTRCommand::Number(CLeicaCTRCommand::Word(result, 1)));
    if (question == kTravelXQuestion)
        itsMaximum.x = travel;
    else
        itsMaximum.y = travel;
}

void CLeicaCTRXYStage::FinishScale()
{
    const ScaleRead& before = itsScaleBefore;
    if (before.micronsPerUnit == itsMicronsPerUnit && before.maximum.x == itsMaximum.x
        && before.maximum.y == itsMaximum.y)
        return;
    // The position itself has not moved. The notice goes out because the same units now stand for
    // another distance or another travel.
    XYStagePoint position = itsPosition;
    BroadcastChange(kStagePositionChanged, &position);
}

void CLeicaCTRXYStage::UpdateResolution()
{
    TakeScaleAnswer(kResolutionQuestion, leica::AskText(*this, leica::CommandText(kResolutionQuestion)));
}

void CLeicaCTRXYStage::GetStageDimensions()
{
    // Both numbers are in before itsMaximum is set, so a question that throws leaves the old pair
    // whole.
    const long x = leica::AskNumber(*this, leica::CommandText(kTravelXQuestion));
    const long y = leica::AskNumber(*this, leica::CommandText(kTravelYQuestion));
    itsMaximum = { Held(x), Held(y) };
}

void CLeicaCTRXYStage::GetMaxStageCoordinates(XYStagePoint* point)
{
    *point = itsMaximum;
}

double CLeicaCTRXYStage::GetMicronsPerUnit()
{
    return itsMicronsPerUnit;
}

void CLeicaCTRXYStage::SendPair(
    long function, const long* x, const long* y, SInt32 type, SInt32 timeout, SInt32 id, SInt32 priority)
{
    auto* command = new CLeicaCTRXYCommand;
    // A null pointer sends the axis command without an argument, as the position query and the
    // stop need. A pointer to 500 adds 500 as the argument, and a pointer to 0 is still an
    // argument.
    command->SetCommands(x ? leica::CommandText(kX + function, { *x }) : leica::CommandText(kX + function),
        y ? leica::CommandText(kY + function, { *y }) : leica::CommandText(kY + function));
    command->SetType(type);
    command->SetTimeout(timeout);
    command->SetID(id);
    command->SetPriority(priority);
    command->SetAutoDelete(true);
    SendCommand(command);
}

void CLeicaCTRXYStage::MoveStageTo(XYStagePoint* point, long mode)
{
    MoveStageTo(point, mode, nullptr);
}

void CLeicaCTRXYStage::MoveStageTo(XYStagePoint* point, long mode, CProgress*)
{
    const XYStagePoint target = *point;
    const long x = target.x, y = target.y;
    SendPair(kMoveTo, &x, &y, SInt32(mode), kMoveTimeout);
    // After a move that was waited for, the target is taken as the new position at once. Other
    // moves leave it to the position polls.
    if (mode == CSerialCommand::kSynchronous)
        SendNewPosition(target);
}

void CLeicaCTRXYStage::MoveStageRel(XYStagePoint* distance, long mode)
{
    const long x = distance->x, y = distance->y;
    SendPair(kMoveBy, &x, &y, SInt32(mode), kMoveTimeout);
}

void CLeicaCTRXYStage::SetVelocity(long x, long y, long type)
{
    // Makes Idle ask for the position at every pass while either axis runs.
    itsMovingAtSpeed = x != 0 || y != 0 ? 1 : 0;
    auto* command = new CLeicaCTRXYCommand;
    // An axis at speed 0 gets the stop command instead of a run at zero. Speeds 3 and 0 send 72025
    // with 300 for X and 73021 for Y.
    const auto axis = [](long unit, long speed) {
        return speed == 0 ? leica::CommandText(unit + kStop) : leica::CommandText(unit + kRun, { speed * 100 });
    };
    command->SetCommands(axis(kX, x), axis(kY, y));
    command->SetType(SInt32(type));
    command->SetTimeout(kSpeedTimeout);
    command->SetAutoDelete(true);
    SendCommand(command);
}

void CLeicaCTRXYStage::Halt()
{
    SendPair(kStop, nullptr, nullptr, CSerialCommand::kSynchronous, CLeicaCTRXYCommand::kXYTimeout, 0, kHaltPriority);
}

void CLeicaCTRXYStage::UpdatePosition(bool async)
{
    // The id sets this pair apart from moves and stops, whose replies ProviderChanged must not
    // read as a position.
    SendPair(kPosition, nullptr, nullptr, async ? CSerialCommand::kAsynchronous : CSerialCommand::kSynchronous,
        CLeicaCTRXYCommand::kXYTimeout, kPositionID);
}

void CLeicaCTRXYStage::GetStagePosition(XYStagePoint* point)
{
    // The query waits, and its reply has gone through ProviderChanged into itsPosition before the
    // copy below is made.
    UpdatePosition(false);
    *point = itsPosition;
}

void CLeicaCTRXYStage::SendNewPosition(XYStagePoint point)
{
    if (point.x == itsPosition.x && point.y == itsPosition.y)
        return;
    // Stored before the broadcast, so that a listener that looks at the stage finds the new
    // position.
    itsPosition = point;
    BroadcastChange(kStagePositionChanged, &point);
}

void CLeicaCTRXYStage::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = dynamic_cast<CLeicaCTRXYCommand*>(provider);
    if (reason != kSerialCommandExecuted) {
        CSerialDevice::ProviderChanged(provider, reason, info);
        return;
    }
    // Executed commands other than the position query end here; only other notices reach the base
    // class.
    if (!command || command->GetID() != kPositionID)
        return;
    // These are whole reply lines, in which the number is the second word. The result strings that
    // TakeScaleAnswer gets have it as the first.
    const long x = CLeicaCTRCommand::Number(CLeicaCTRCommand::Word(command->GetXReply(), 2));
    const long y = CLeicaCTRCommand::Number(CLeicaCTRCommand::Word(command->GetYReply(), 2));
    SendNewPosition({ Held(x), Held(y) });
}

void CLeicaCTRXYStage::Idle()
{
    if (TickCount() - itsLastPoll <= kPollInterval)
        return;
    // Leaves itsLastPoll alone, so the poll is tried again at the next pass rather than an
    // interval later.
    if (QueueCrowded())
        return;
    try {
        UpdatePosition(true);
        // Zero makes the next pass due at once, while a stage that is not run at a speed waits
        // more than 60 ticks. A query that throws skips this line and is therefore also repeated
        // at the next pass.
        itsLastPoll = itsMovingAtSpeed ? 0 : TickCount();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
    }
}

void CLeicaCTRXYStage::CalibrateStage()
{
    CPlugLoader own(gModule);
    if (QXAlert(gRB) != 1)
        return;
    SetWatchCursor();
    CProgress progress(100, short(gRB + kCalibrationTexts), kTitleItem, 1, 0);
    // A calibration that does not finish leaves the stage's travel and calibration as they were.
    const XYStagePoint maximum = itsMaximum;
    // Kept because RunCalibration overwrites the travel midway, before its last steps can still
    // fail or be cancelled.
    const Boolean calibrated = itsCalibrated;
    try {
        RunCalibration(progress);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (const CException& failure) {
        itsMaximum = maximum;
        itsCalibrated = calibrated;
        try {
            // The stage may still be on its way when the calibration breaks off. A failure of the
            // stop itself is swallowed so that the first failure is the one reported.
            Halt();
        } catch (const toolbox::ThreadDisposal&) {
            throw;
        } catch (...) {
        }
        // A cancel by the user ends quietly; any other failure goes on to the caller.
        if (failure.error != userCanceledErr)
            throw;
        return;
    }
    // Reached only after a complete run. From here on the destructor stores the record.
    itsCalibrated = true;
}

void CLeicaCTRXYStage::RunCalibration(CProgress& progress)
{
    const short texts = short(gRB + kCalibrationTexts);
    const auto step = [&progress, texts](long value, short text) {
        // A cancel is noticed only here, between the steps, and becomes an exception so that
        // CalibrateStage undoes the run.
        if (!progress.Update(value))
            Failure(userCanceledErr, 0);
        progress.SetIndMessage(texts, text);
    };
    step(5, kStartText);
    BroadcastChange(kStageCalibrationStarting, nullptr);
    // Waits for the stand, so that the starting point is where the stage is now and not where the
    // last poll saw it.
    UpdatePosition(false);
    XYStagePoint start = itsPosition;
    step(10, kLowerText);
    CLeicaCTRXYCommand find;
    find.SetCommands(leica::CommandText(kX + kFindTravel), leica::CommandText(kY + kFindTravel));
    // The command lives on the stack, so the send must wait: a posted one would outlive this
    // function.
    find.SetType(CSerialCommand::kSynchronous);
    SendCommand(&find);
    step(40, kUpperText);
    // Read after the search for the travel has finished, so that the answers are those of the new
    // search.
    GetStageDimensions();
    step(70, kReturnText);
    MoveStageTo(&start, CSerialCommand::kSynchronous, &progress);
    step(95, kDoneText);
    BroadcastChange(kStageCalibrationFinished, nullptr);
    progress.Complete();
}
