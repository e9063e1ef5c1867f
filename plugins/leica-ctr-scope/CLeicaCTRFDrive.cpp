/*
 * Moves the focus and follows its position, converting between tenths of a micrometre and motor
 * steps. Set-up loads the stored reference and reads the step size, on which the conversions rest.
 * Moves are posted and followed by a position query; the replies reach ProviderChanged, which
 * updates the raw position or the reference and broadcasts the position relative to the reference.
 * Idle repeats both queries, so movements made at the stand show up too.
 */
#include "CLeicaCTRFDrive.h"

#include "CLeicaCTRHardware.h"
#include "CLeicaCTRVersionCommand.h"
#include "LeicaLine.h"
#include "app/CSessionLog.h"
#include "foundation/Preferences.h"
#include "shared/devices/DeviceManagers.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/BigEndian.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"
#include "toolbox/storage/MacMemory.h"

#include <algorithm>
#include <cmath>

namespace {

enum : long { kFocusUnit = 71000 };
enum : long {
    kStop = 71021,
    kMoveTo = 71022,
    kMoveBy = 71024,
    kRun = 71025,
    kTakeReference = 71038,
    kStepSize = 71042
};
enum : SInt32 { kIdleInterval = 10 };
enum : Size { kRecordSize = 44 };

} // namespace

CLeicaCTRFDrive::CLeicaCTRFDrive()
{
    itsName = leica::Text(gRB, leica::kFocusNameItem);
    itsID = leica::kSignature;
}

CLeicaCTRFDrive::~CLeicaCTRFDrive()
{
    // The record is cleared and only its first four bytes are used, for the reference in
    // big-endian order. Once stored, the handle is no longer ours; it is disposed of here only
    // when storing fails.
    Handle record = NewHandleClear(kRecordSize);
    if (!record)
        return;
    toolbox::StoreBE32(reinterpret_cast<UInt8*>(*record), UInt32(SInt32(itsReference)));
    // Also as the program quits: a preference file that cannot be written (a full disk) keeps the reference stored
    // before, and the session log says so, instead of the failure escaping this destructor.
    if (TryUpdateOrAddPrefResource(kRecord, gRB, record, kUserPrefLevel) != noErr)
        DisposeHandle(record);
}

void CLeicaCTRFDrive::InitialiseSerialComms()
{
    // The line is the stand's: the serial page names it after the stand, not after this one of its devices.
    leica::RegisterDevice(*this);
    if (Handle record = GetPrefResource(kRecord, gRB, kUserPrefLevel)) {
        ManagerRecord keep(record);
        // A record too short for the four bytes is ignored and the reference stays as it was. The
        // cast through SInt32 restores a negative one.
        if (GetHandleSize(record) >= 4)
            itsReference = SInt32(toolbox::LoadBE32(reinterpret_cast<const UInt8*>(*record)));
    }
    SendCommand(new CLeicaCTRVersionCommand(kFocusUnit));
    UpdateResolution();
}

void CLeicaCTRFDrive::UpdateResolution()
{
    CBetterString text = leica::AskText(*this, leica::CommandText(kStepSize));
    text.RemoveWhiteSpace(false);
    double size = double(text);
    // Without a usable size the resolution keeps its default, so the conversions never divide by
    // zero.
    if (size == 0 || std::isnan(size) || !std::isfinite(size))
        return;
    // The model is asked only when the size is above 1, which spares other stands the extra
    // question.
    if (size > 1.0 && leica::AskText(*this, leica::CommandText(70001)).Contains("DMI6000"))
        size = kDMI6000StepSize;
    // The size is in micrometres a step, the resolution in steps a micrometre: the DMI6000 size of
    // 0.01521484375 gives about 65.73.
    itsResolution = 1.0 / size;
    CBetterString line = leica::Text(short(gRB + 4), leica::kStepSizeLine);
    line.Replace("%1", CBetterString(size));
    if (gSessionLog)
        gSessionLog->AddMessage(line, leica::kLogInfo);
}

// Rounded to the nearest step. At the default resolution, position 100 (10 micrometres) is 653.59,
// so 654 steps, and PositionOf turns 654 back into 100.
long CLeicaCTRFDrive::StepsOf(long position) const
{
    return std::lround(double(position) * itsResolution / 10.0);
}

long CLeicaCTRFDrive::PositionOf(long steps) const
{
    return std::lround(double(steps) * 10.0 / itsResolution);
}

long CLeicaCTRFDrive::SpeedOf(long velocity) const
{
    // At the default resolution, velocity 100 gives 100 * 65.359 * 4, cut to 26143; from 6418 up
    // the limit holds. The clamp comes before the conversion to long, so a huge velocity cannot
    // overflow it.
    const double speed = std::trunc(double(velocity) * itsResolution * 4.0);
    return long(std::clamp(speed, -double(kSpeedLimit), double(kSpeedLimit)));
}

void CLeicaCTRFDrive::Post(long number, std::initializer_list<long> parameters, unsigned char async, SInt32 timeout)
{
    leica::Sending how;
    how.type = async ? CSerialCommand::kAsynchronous : CSerialCommand::kSynchronous;
    how.timeout = timeout;
    leica::Send(*this, leica::CommandText(number, parameters), how);
}

long CLeicaCTRFDrive::GetZPosition()
{
    return itsRawPosition - itsReference;
}

long CLeicaCTRFDrive::GetAbsoluteZPosition()
{
    return itsRawPosition;
}

void CLeicaCTRFDrive::MoveToZPos(long position, unsigned char async)
{
    // The caller's position is relative to the reference, while the stand wants an absolute one.
    const long steps = StepsOf(position + itsReference);
    // The stand may never answer a move to where it stands: that one is over before it starts.
    if (steps != StepsOf(itsRawPosition))
        Post(kMoveTo, { steps }, async, kMoveToTimeout);
    UpdateZPosition(async);
}

void CLeicaCTRFDrive::MoveByZPos(long distance, unsigned char async)
{
    // The stand never completes a move by no steps.
    const long steps = StepsOf(distance);
    if (steps == 0)
        return;
    Post(kMoveBy, { steps }, async, kMoveByTimeout);
    UpdateZPosition(async);
}

void CLeicaCTRFDrive::ResetZPos(unsigned char async)
{
    CFocusDrive::ResetZPos(async);
    Post(kTakeReference, {}, async, CLeicaCTRCommand::kLeicaTimeout);
    // The reference is asked before the position, because the position reply is broadcast less the
    // reference held at that moment.
    UpdateFocusPosition(async);
    UpdateZPosition(async);
}

bool CLeicaCTRFDrive::SupportsVelocity()
{
    return true;
}

void CLeicaCTRFDrive::MoveWithVelocity(long velocity, unsigned char async)
{
    // Speed 0 goes out as the stop command, not as a run at no speed.
    if (velocity == 0)
        Post(kStop, {}, async, CLeicaCTRCommand::kLeicaTimeout);
    else
        Post(kRun, { SpeedOf(velocity) }, async, CLeicaCTRCommand::kLeicaTimeout);
}

void CLeicaCTRFDrive::UpdateZPosition(unsigned char async)
{
    // Every stand has its focus unit: the idle poll of its position tells whether the stand answers at all.
    leica::Query(*this, leica::CommandText(kPositionID), kPositionID, !async, kQueryTimeout, async != 0);
}

void CLeicaCTRFDrive::UpdateFocusPosition(unsigned char async)
{
    leica::Query(*this, leica::CommandText(kReferenceID), kReferenceID, !async, kQueryTimeout);
}

void CLeicaCTRFDrive::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    if (reason != kSerialCommandExecuted) {
        CSerialDevice::ProviderChanged(provider, reason, info);
        return;
    }
    auto* command = dynamic_cast<CLeicaCTRCommand*>(provider);
    if (!command)
        return;
    if (command->GetID() == kPositionID) {
        // Broadcast at each reply, even when the raw position is unchanged: a new reference alone
        // also changes the reported position and is not told by itself.
        itsRawPosition = PositionOf(command->GetResult());
        long reported = GetZPosition();
        BroadcastChange(kZPositionChanged, &reported);
    } else if (command->GetID() == kReferenceID) {
        itsReference = PositionOf(command->GetResult());
    }
}

void CLeicaCTRFDrive::Idle()
{
    // The unsigned difference stays right when the tick counter wraps round.
    if (TickCount() - itsLastIdleTime <= UInt32(kIdleInterval))
        return;
    if (QueueCrowded())
        return;
    try {
        UpdateFocusPosition(1);
        UpdateZPosition(1);
        // Set only after both queries are posted; a failure or a crowded queue leaves the poll due
        // at the next call.
        itsLastIdleTime = TickCount();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
    }
}
