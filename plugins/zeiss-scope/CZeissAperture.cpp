/*
 * Reads and sets a diaphragm's opening over the serial line. Polls are posted by
 * UpdateApertureValues, and their answers come back through ProviderChanged, which alone changes
 * the kept opening. SetAperture therefore waits by polling until that opening equals its target.
 * While it waits, itsSettled holds back the openings passed on the way, so that listeners hear
 * only of the one reached.
 */
#include "CZeissAperture.h"

#include "CZeissCommand.h"
#include "CZeissHardware.h"
#include "ZeissFilterDevice.h"
#include "ZeissLine.h"
#include "foundation/CSimpleTimer.h"
#include "foundation/CThread.h"
#include "foundation/Failure.h"
#include "foundation/ScopeGuard.h"
#include "shared/serial/SerialErrors.h"
#include "toolbox/base/Clock.h"
#include "toolbox/events/Threads.h"

#include <algorithm>

namespace {

enum : short { kDefaultCount = 255 };

} // namespace

CZeissAperture::CZeissAperture(long component, int index)
    : CFilterwheel(kApertureDevice)
    , itsComponent(component)
{
    zeiss::NameDevice(*this, 'ZIa0', component, short(gRB + 4), short(index));
    itsElementCount = kDefaultCount;
}

void CZeissAperture::InitialiseSerialComms()
{
    zeiss::RegisterClassicDevice(*this);
}

bool CZeissAperture::CheckComms()
{
    if (!zeiss::ComponentPresent(*this, zeiss::ComponentQuestion("HPCs", itsComponent, 0)))
        return false;
    try {
        UpdateMaxPosition();
        UpdateApertureValues();
        return true;
    } catch (const toolbox::ThreadDisposal&) {
        // Must pass through: swallowing it would keep a thread that is being disposed of running.
        throw;
    } catch (...) {
        return false;
    }
}

void CZeissAperture::UpdateMaxPosition()
{
    // A diaphragm with fewer than two steps would leave no range to show a percentage of: the default stays.
    const long maximum
        = zeiss::AskNumber(*this, zeiss::ComponentQuestion("HPCs", itsComponent, 2), CZeissCommand::kZeissTimeout);
    // A maximum of 100 gives 99, so openings 0 to 99 are sent as 1 to 100.
    if (maximum > 1)
        itsElementCount = SInt16(maximum - 1);
}

void CZeissAperture::UpdateApertureValues()
{
    zeiss::PostPoll(*this, zeiss::ComponentQuestion("HPCs", itsComponent, 1), kValueID, CZeissCommand::kZeissTimeout,
        itsPollPending);
}

void CZeissAperture::Idle()
{
    // The difference is unsigned, so it stays right when the tick count wraps.
    if (TickCount() - itsLastPoll <= kPollTicks)
        return;
    try {
        if (gModule && gModule->GetOnline())
            UpdateApertureValues();
        itsLastPoll = TickCount();
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
    }
}

void CZeissAperture::SetAperture(short opening, long)
{
    const short target = std::clamp<short>(opening, 0, itsElementCount);
    zeiss::Send(*this, zeiss::ComponentQuestion("HPCS", itsComponent, target + 1));
    CSimpleTimer timer(nullptr, 1);
    timer.SetTimer(long(kSettleMilliseconds));
    itsSettled = false;
    {
        // Restores the flag also when the wait fails, or later changes would not be broadcast.
        ScopeGuard settled([this] { itsSettled = true; });
        while (GetAperture() != target) {
            if (timer.GetTimeRemaining() <= 0)
                Failure(kErrSerialBusy, 0);
            UpdateApertureValues();
            CThread::Yield(0);
        }
    }
    short reached = target;
    BroadcastChange(kApertureChanged, &reached);
}

short CZeissAperture::GetAperture()
{
    return short(itsAperture);
}

void CZeissAperture::GetApertureDisplayValue(CBetterString& text)
{
    text = "";
    // With a largest opening of 99, 49 gives 4900 / 99 = 49; the floor of 1 avoids a division by
    // zero.
    text += long(GetAperture()) * 100 / long(std::max<SInt16>(itsElementCount, 1));
    text += "%";
}

void CZeissAperture::ProviderChanged(CCollaborator* provider, long reason, void* info)
{
    auto* command = dynamic_cast<CZeissCommand*>(provider);
    const bool outcome = reason == kSerialCommandExecuted || reason == kSerialCommandFailed;
    if (command && outcome) {
        // The outcome of a setting tells nothing of the opening reached and ends here.
        if (command->GetID() != kValueID)
            return;
        // Cleared for a failed poll too, or the poll would stay marked as pending.
        itsPollPending = false;
        if (reason != kSerialCommandExecuted)
            return;
        short opening = short(command->GetResult() - 1);
        if (opening == itsAperture)
            return;
        itsAperture = opening;
        if (itsSettled)
            BroadcastChange(kApertureChanged, &opening);
        return;
    }
    CFilterwheel::ProviderChanged(provider, reason, info);
}
