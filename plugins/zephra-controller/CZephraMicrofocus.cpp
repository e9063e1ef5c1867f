/*
 * Clamps a requested fine-focus position to the travel limits set at construction, turns its
 * distance from the lower limit into volts and writes them to the box, storing the position last.
 */
#include "CZephraMicrofocus.h"

#include "CZephraHardware.h"
#include "PriorLine.h"
#include "foundation/Failure.h"
#include "shared/devices/CZephra2Device.h"

#include <cmath>

namespace {

enum : UInt32 { kFocusDac = 1 };
enum : short { kFineFocusName = 4 };
constexpr double kMicronsPerMetre = 1000000.0;
constexpr double kMicronsPerVolt = 10.0;

} // namespace

CZephraMicrofocus::CZephraMicrofocus(CZephra2Device& device)
    : CMicrofocus(0)
    , itsDevice(device)
{
    itsMaxTravel = kTravelLimit;
    itsMinTravel = -kTravelLimit;
    Str255 name;
    prior::Text(gRB, kFineFocusName).GetPStr(name);
    SetName(name);
}

void CZephraMicrofocus::MFGoToPosition(double position, long)
{
    const double lowest = MFGetMinimumTravelLimit();
    const double highest = MFGetMaximumTravelLimit();
    // A NaN fails both comparisons below, so the clamp would let it through to the DAC.
    if (std::isnan(position))
        Failure(paramErr, 0);
    if (position <= lowest)
        position = lowest;
    else if (position >= highest)
        position = highest;
    // With the constructor's limits, position 0 gives 4.99 V and the upper limit 9.98 V.
    const double volts = (position - lowest) * kMicronsPerMetre / kMicronsPerVolt;
    if (const long result = itsDevice.WriteDAC(kFocusDac, volts); result != 0)
        Failure(result, 0);
    itsPosition = position;
}
