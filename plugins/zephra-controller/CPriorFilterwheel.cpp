/*
 * Runs one filter wheel: start-up asks the controller what is fitted and homes a wheel that is
 * there, and moves are checked against the position count learned then. A synchronous move waits
 * for the wheel and sets itsPosition itself. After an asynchronous one the position comes from the
 * poll that Idle sends about every two seconds, whose answer arrives in ProviderChanged.
 */
#include "CPriorFilterwheel.h"

#include "CPriorCommand.h"
#include "CPriorInfoCommand.h"
#include "CPriorStatusCommand.h"
#include "CZephraHardware.h"
#include "PriorLine.h"
#include "foundation/CSimpleTimer.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "plugin-host/CPlugLoader.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"

CPriorFilterwheel::CPriorFilterwheel(long wheel, long controller)
    : CFilterwheel(kFilterWheelDevice)
    , itsController(controller)
    , itsWheel(wheel)
{
    itsElementCount = kDefaultPositions;
    // Two IDs are set aside for each controller: wheel 2 of controller 1 gets 'PRW0' + 2 + 1,
    // which is 'PRW3'.
    SetID(UInt32('PRW0') + UInt32(2 * controller + wheel - 1));
    CBetterString name = prior::Text(short(gRB + prior::kWheelNames), short(wheel));
    if (gModule)
        gModule->AppendDeviceName(name, controller);
    Str255 pascal;
    name.GetPStr(pascal);
    SetName(pascal);
}

void CPriorFilterwheel::InitialiseSerialComms()
{
    {
        CPlugLoader own(gModule);
        prior::RegisterDevice(*this, itsController);
    }
    // Fails on a reply it cannot use, and then the wheel is not homed.
    UpdateWheelInfo();
    if (itsPresent)
        Home();
}

bool CPriorFilterwheel::CheckComms()
{
    return itsPresent;
}

void CPriorFilterwheel::UpdateWheelInfo()
{
    CPriorInfoCommand info;
    prior::Sending how;
    how.timeout = CSerialCommand::kDefaultTimeout;
    prior::Query(*this, &info, prior::Line("FILTER,", { itsWheel }), how);
    CBetterString key("FILTER_");
    key += itsWheel;
    const CBetterString type = info.GetValue(key);
    CBetterString line;
    if (type == "NONE") {
        line = prior::Text(short(gRB + prior::kLog), prior::kNoWheelLine);
        line.Replace("%1", CBetterString(itsWheel));
        prior::Log(line);
        return;
    }
    if (type.length() == 0)
        Failure(kErrSerialBadReply, 0);
    // Set before the count is checked, so a fitted wheel with an unusable count still passes
    // CheckComms.
    itsPresent = true;
    // A count no wheel has keeps the positions the wheel had.
    const std::optional<long> count = prior::IntegerOf(info.GetValue("FILTERS PER WHEEL"));
    if (!count || *count < 1 || *count > kMostPositions)
        Failure(kErrSerialBadReply, 0);
    itsElementCount = short(*count);
    line = prior::Text(short(gRB + prior::kLog), prior::kWheelLine);
    line.Replace("%1", CBetterString(itsWheel));
    line.Replace("%2", type);
    line.Replace("%3", CBetterString(long(itsElementCount)));
    prior::Log(line);
}

CBetterString CPriorFilterwheel::Command(const char* tail) const
{
    // For wheel 1 the tail ",H\r" gives "7,1,H\r"; the tail brings its own comma and the closing
    // CR.
    CBetterString text("7,");
    text += itsWheel;
    text += tail;
    return text;
}

void CPriorFilterwheel::Home()
{
    CPriorCommand home;
    prior::Query(*this, &home, Command(",H\r"), prior::Sending {});
}

void CPriorFilterwheel::SetFilterPosition(short position, long mode)
{
    itsBusy = true;
    // Clears the busy flag on each way out, including the failures below and the early return of
    // an asynchronous move.
    ScopeGuard idle([this] { itsBusy = false; });
    if (position < 1 || position > itsElementCount)
        Failure(kErrFilterDevice, 0);
    prior::Sending how;
    how.type = SInt32(mode);
    how.waitForIdle = true;
    CBetterString text = Command(",");
    text += long(position);
    text += "\r";
    prior::Post(*this, text, how);
    if (mode != CSerialCommand::kSynchronous)
        return;
    WaitUntilFilterStationary();
    // Cleared ahead of the guard so that a dependant asking GetDeviceBusy during the broadcast is
    // told the move is over.
    itsBusy = false;
    itsPosition = position;
    BroadcastChange(kFilterPositionChanged, &itsPosition);
}

short CPriorFilterwheel::GetFilterPosition()
{
    return itsPosition;
}

bool CPriorFilterwheel::GetDeviceBusy()
{
    return itsBusy;
}

bool CPriorFilterwheel::GetDeviceStatus()
{
    CPriorStatusCommand status;
    status.SetType(CSerialCommand::kSynchronous);
    SendCommand(&status);
    return status.IsFilterMoving();
}

void CPriorFilterwheel::WaitUntilFilterStationary()
{
    CSimpleTimer start(nullptr, 1);
    start.SetTimer(long(kStartWaitMilliseconds));
    // A wheel that has not started yet reads as stationary, so this loop first gives it up to 60
    // ms to be seen moving. A move too short to be seen just uses up that time.
    while (start.GetTimeRemaining() > 0 && !GetDeviceStatus()) { }
    const UInt32 deadline = TickCount() + kStationaryLimit;
    while (GetDeviceStatus()) {
        // The signed difference stays right when the tick counter wraps. A status that is no
        // number counts as moving, so unreadable answers also end here after 3600 ticks, one
        // minute.
        if (SInt32(TickCount() - deadline) > 0)
            Failure(kErrSerialBusy, 0);
        CThread::Yield(0);
    }
}

void CPriorFilterwheel::UpdateFilterPos(long type)
{
    auto* query = new CSerialCommand;
    // An asynchronous query outlives this call, so it is on the heap and deletes itself; it must
    // not be touched after it is handed over.
    query->SetAutoDelete(true);
    prior::Sending how;
    how.type = SInt32(type);
    how.id = kPositionID;
    how.timeout = kPositionTimeout;
    how.logErrors = false;
    prior::Query(*this, query, Command(",F\r"), how);
}

void CPriorFilterwheel::Idle()
{
    if (TickCount() - itsLastIdleTime <= kPollInterval)
        return;
    // Noted before the poll, so a failing poll also waits the full interval before the next try.
    itsLastIdleTime = TickCount();
    try {
        UpdateFilterPos(CSerialCommand::kAsynchronous);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // The last position stays until a poll is answered.
    }
}

void CPriorFilterwheel::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = dynamic_cast<CSerialCommand*>(provider);
    if (command && reason == kSerialCommandExecuted && command->GetID() == kPositionID) {
        const std::optional<long> reported = prior::IntegerOf(command->GetReplyString());
        // The range is checked before the number is narrowed to short. With itsPosition at 2, a
        // reply of 3 is stored and broadcast, and the next 3 changes nothing.
        if (reported && *reported >= 0 && *reported <= kMostPositions && short(*reported) != itsPosition) {
            itsPosition = short(*reported);
            BroadcastChange(kFilterPositionChanged, &itsPosition);
        }
    }
    CSerialDevice::ProviderChanged(provider, reason, info);
}
