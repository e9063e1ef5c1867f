/*
 * Turns wheel positions into single characters on the serial line and remembers the last one sent.
 * As the filter reports nothing back, the position given to callers is the one last sent, not one
 * measured, and it is 0 until a first send succeeds.
 */
#include "CCRIRGBFilterwheel.h"

#include "CCRI.h"
#include "CRILine.h"
#include "foundation/Failure.h"
#include "toolbox/events/Threads.h"

namespace {

// Indexed by position - 1: position 3 sends '7'.
constexpr UInt8 kPositionCharacters[] = { '4', '6', '7', '1' };

} // namespace

CCRIRGBFilterwheel::CCRIRGBFilterwheel()
    : CFilterwheel(kFilterWheelDevice)
{
    itsElementCount = kPositions;
    SetID('CRIr');
    Str255 name;
    cri::Text(gRB, cri::kRGBName).GetPStr(name);
    SetName(name);
}

void CCRIRGBFilterwheel::InitialiseSerialComms()
{
    cri::RegisterDevice(*this, cri::kRGBName, 1);
    try {
        SetFilterPosition(1, 0);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // The first choice of a filter tries again.
    }
}

void CCRIRGBFilterwheel::SetFilterPosition(short position, long)
{
    if (position < 1 || position > kPositions)
        Failure(cri::kErrFilterDevice, 0);
    // Sent first: if this throws, itsPosition keeps its old value and no change is broadcast.
    cri::SendByte(*this, kPositionCharacters[position - 1]);
    itsPosition = position;
    BroadcastChange(kFilterPositionChanged, &itsPosition);
}

short CCRIRGBFilterwheel::GetFilterPosition()
{
    return itsPosition;
}

bool CCRIRGBFilterwheel::GetDeviceBusy()
{
    return false;
}
