#include "CSutterDG4Filterwheel.h"

#include "CSutterDG4Command.h"
#include "SutterLine.h"
#include "foundation/Failure.h"
#include "toolbox/events/Threads.h"

CSutterDG4Filterwheel::CSutterDG4Filterwheel(short index)
    : CFilterwheel(kFilterWheelDevice)
{
    itsElementCount = kPositions;
    SetID(UInt32('STR4') + (index == 0 ? 0 : 1));
    sutter::SetName(*this, 0, sutter::kDG4Name);
}

void CSutterDG4Filterwheel::InitialiseSerialComms()
{
    sutter::RegisterDevice(*this, sutter::kDG4Signature, sutter::kDG4Line);
    try {
        SetFilterPosition(1, 0);
    } catch (const toolbox::ThreadDisposal&) {
        throw;
    } catch (...) {
        // A DG-4 that is not answering yet is moved by the first choice of a filter.
    }
}

void CSutterDG4Filterwheel::SetFilterPosition(short position, long)
{
    if (position < 1 || position > kPositions)
        Failure(sutter::kErrFilterDevice, 0);
    if (position == itsPosition)
        return;
    CSutterDG4Command command;
    sutter::Send(*this, command, UInt8(position - 1), kTimeout);
    itsPosition = position;
    BroadcastChange(kFilterPositionChanged, &itsPosition);
}

short CSutterDG4Filterwheel::GetFilterPosition()
{
    return itsPosition;
}
