/*
 * Gives the filter devices their identity and their idle-time polling. Idle posts an asynchronous
 * PollState, which the derived class supplies, once the poll time has passed and the queue has
 * room.
 */
#include "CLeicaFilterDevice.h"

#include "CLeicaHardware.h"
#include "LeicaLine.h"
#include "plugin-host/CPlugLoader.h"
#include "toolbox/base/Clock.h"
#include "toolbox/base/RandomNumbers.h"
#include "toolbox/events/Threads.h"

CLeicaFilterDevice::CLeicaFilterDevice(FWDeviceType type, int index, UInt32 idBase, short nameList)
    : CFilterwheel(type)
    , itsIndex(index)
{
    // The index is added to the last character of the code: 'LMf0' with index 1 becomes 'LMf1'.
    SetID((unsigned long)(idBase + UInt32(index)));
    Str255 name = { 0 };
    leica::Text(nameList, short(index)).GetPStr(name);
    SetName(name);
}

void CLeicaFilterDevice::Register()
{
    CPlugLoader own(gModule);
    leica::RegisterDevice(*this);
}

UInt32 CLeicaFilterDevice::NextPoll(UInt32 now)
{
    return now + UInt32(kPollTicks + long(Random()) * kPollJitter / 32768);
}

void CLeicaFilterDevice::Idle()
{
    const UInt32 now = TickCount();
    // The signed difference keeps the comparison right when the tick counter wraps round.
    if (SInt32(now - itsNextPoll) <= 0 || !itsQueue || QueueCrowded())
        return;
    try {
        PollState(CSerialCommand::kAsynchronous);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
    }
    // Set after a failed poll too, so a failure is not retried at every idle.
    itsNextPoll = NextPoll(TickCount());
}

bool CLeicaFilterDevice::GetDeviceBusy()
{
    return false;
}
