/*
 * Makes a new MFilterState for its device on each request. The device is held by plain pointer and
 * must outlive the strategy.
 */
#include "MFilterStateStrategy.h"

#include "MFilterState.h"
#include "foundation/FailureReporting.h"

MFilterStateStrategy::MFilterStateStrategy(CFilterwheel* device)
    : itsDevice(device)
{
    QX_ASSERT(device);
    CBetterString deviceName;
    device->GetName(deviceName);
    SetName(deviceName);
}

MState* MFilterStateStrategy::MakeState()
{
    return new MFilterState(itsDevice);
}

bool MFilterStateStrategy::IsStateValidInContext() const
{
    return itsDevice->IsPresent();
}
