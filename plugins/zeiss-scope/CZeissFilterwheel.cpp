/*
 * Follows the position of one turret by polling and moves it on request. Idle posts a query
 * through UpdateFilterPos, and ProviderChanged stores and broadcasts the answer if it is a new
 * position. SetFilterPosition sends the move; a synchronous one asks until the wheel has arrived
 * and broadcasts the result itself, any other posts a query. While itsMoving is set, poll answers
 * are ignored, so positions passed on the way are not reported. The shutter calls are moves
 * between positions 1 and 2.
 */
#include "CZeissFilterwheel.h"

#include "CZeissCommand.h"
#include "CZeissHardware.h"
#include "ZeissFilterDevice.h"
#include "ZeissLine.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"

namespace {

enum : short { kDefaultCount = 4 };

} // namespace

CZeissFilterwheel::CZeissFilterwheel(long component, int index)
    : CFilterwheel(kFilterWheelDevice)
    , itsComponent(component)
    , itsNextPoll(TickCount())
{
    zeiss::NameDevice(*this, 'ZIf0', component, short(gRB + 1), short(index));
    itsElementCount = kDefaultCount;
}

void CZeissFilterwheel::InitialiseSerialComms()
{
    zeiss::RegisterClassicDevice(*this);
    // The wheels of one stand are polled at staggered times.
    itsNextPoll = TickCount() + UInt32(itsComponent) * kStaggerTicks;
}

bool CZeissFilterwheel::CheckComms()
{
    // The last argument picks the question: 0 for presence, 1 for the current position, 2 for the
    // number of positions.
    if (!zeiss::ComponentPresent(*this, zeiss::ComponentQuestion("HPCr", itsComponent, 0)))
        return false;
    try {
        // The number of positions; a stand that counts none keeps the default, which nothing divides by zero.
        const long count = zeiss::AskNumber(*this, zeiss::ComponentQuestion("HPCr", itsComponent, 2));
        if (count > 0)
            itsElementCount = SInt16(count);
        return true;
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        return false;
    }
}

void CZeissFilterwheel::Idle()
{
    const UInt32 now = TickCount();
    // The difference is signed because the staggered start can lie ahead: component 3 starts 15
    // ticks late, and until then the result is negative and no poll is made.
    if (SInt32(now - itsNextPoll) <= SInt32(kPollTicks))
        return;
    try {
        if (gModule && gModule->GetOnline())
            UpdateFilterPos();
        itsNextPoll = TickCount();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
    }
}

void CZeissFilterwheel::UpdateFilterPos()
{
    zeiss::PostPoll(*this, zeiss::ComponentQuestion("HPCr", itsComponent, 1), kPositionID, CZeissCommand::kQuickTimeout,
        itsPollPending);
}

long CZeissFilterwheel::GetDeviceActualPosn()
{
    // Asked under its own ID, so that ProviderChanged does not take the answer for a poll.
    return zeiss::AskNumber(
        *this, zeiss::ComponentQuestion("HPCr", itsComponent, 1), CZeissCommand::kQuickTimeout, kReadID);
}

void CZeissFilterwheel::WaitUntilFilterAt(int position)
{
    const UInt32 start = TickCount();
    while (GetDeviceActualPosn() != position) {
        if (TickCount() - start > kMoveWaitTicks)
            Failure(kErrSerialBusy, 0);
        CThread::Yield(0);
    }
}

void CZeissFilterwheel::SetFilterPosition(short position, long type)
{
    {
        itsMoving = true;
        // Clears the flag on a failure or timeout too. The block ends before the broadcast below,
        // so a listener that asks then finds the device no longer busy.
        ScopeGuard still([this] { itsMoving = false; });
        zeiss::Sending how;
        how.type = SInt32(type);
        how.delay = 4;
        zeiss::Send(*this, zeiss::ComponentQuestion("HPCR", itsComponent, position), how);
        if (type == CSerialCommand::kSynchronous) {
            // Gives the wheel a quarter of a second before it is first asked where it is.
            CThread::SleepTicks(kSettleTicks);
            WaitUntilFilterAt(position);
        }
    }
    if (type == CSerialCommand::kSynchronous) {
        itsPosition = position;
        short reached = position;
        BroadcastChange(kFilterPositionChanged, &reached);
    } else {
        UpdateFilterPos();
    }
}

short CZeissFilterwheel::GetFilterPosition()
{
    return short(itsPosition);
}

bool CZeissFilterwheel::GetDeviceBusy()
{
    return itsMoving;
}

void CZeissFilterwheel::SetShutterState(ShutterState state, long type)
{
    SetFilterPosition(state == kShutterClosed ? 1 : 2, type);
}

ShutterState CZeissFilterwheel::GetShutterState()
{
    // Any position but 1 counts as open, including the 0 held before the first answer.
    return itsPosition == 1 ? kShutterClosed : kShutterOpen;
}

void CZeissFilterwheel::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = dynamic_cast<CZeissCommand*>(provider);
    const bool outcome = reason == kSerialCommandExecuted || reason == kSerialCommandFailed;
    if (command && outcome) {
        if (command->GetID() != kPositionID)
            return;
        // A failed poll is over as well; the last known position is kept.
        itsPollPending = false;
        if (reason != kSerialCommandExecuted)
            return;
        short position = short(command->GetResult());
        // Position 0 is never stored or broadcast.
        if (position == itsPosition || position == 0 || itsMoving)
            return;
        itsPosition = position;
        if (itsDeviceType == kFilterWheelDevice)
            BroadcastChange(kFilterPositionChanged, &position);
        else
            BroadcastChange(GetShutterState() == kShutterClosed ? kShutterSetClosed : kShutterSetOpen, nullptr);
        return;
    }
    CFilterwheel::ProviderChanged(provider, reason, info);
}
