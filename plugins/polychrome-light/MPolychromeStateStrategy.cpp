/*
 * Makes wavelength states for one device, held as a bare pointer, so the device has to stay alive
 * as long as the strategy is used.
 */
#include "MPolychromeStateStrategy.h"

#include "MPolychromeState.h"
#include "foundation/FailureReporting.h"

MPolychromeStateStrategy::MPolychromeStateStrategy(CPolychromDevice* device)
    : itsDevice(device)
{
    QX_ASSERT(device);
    CBetterString deviceName;
    device->GetDeviceName(deviceName);
    SetName(deviceName);
}

MState* MPolychromeStateStrategy::MakeState()
{
    return new MPolychromeState(itsDevice);
}

bool MPolychromeStateStrategy::IsStateValidInContext() const
{
    return itsDevice->IsPresent();
}
